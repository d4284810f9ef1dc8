// The program's own message box: a centred text and one or two buttons, full screen.
#include "ui/PanelWindow.h"
#include "ui/WindowOpeners.h"

namespace ui {

namespace {

// The specs carry no text of their own: Build passes it to Add, already translated, hence
// Untranslated.
const ControlSpec kMessage{
    "message", ControlKind::CentredLabel, nullptr, Text::Untranslated, 20, 100, 200, 100,
    0x50010001};
const ControlSpec kFirstOfTwo{
    "first", ControlKind::PushButton, nullptr, Text::Untranslated, 55, 200, 60, 20};
const ControlSpec kSecond{
    "second", ControlKind::PushButton, nullptr, Text::Untranslated, 125, 200, 60, 20};
// Centred under the message: 90 plus half of 60 is 120, as is 20 plus half of 200. The pair above,
// spanning 55 to 185, has the same middle.
const ControlSpec kSingle{
    "first", ControlKind::PushButton, nullptr, Text::Untranslated, 90, 200, 60, 20};

class ConfirmBox final : public PanelWindow {
  public:
    // The texts arrive translated.
    ConfirmBox(std::wstring text, std::wstring first, std::wstring second)
        : PanelWindow(kToolsTemplate),
          text_(std::move(text)),
          firstLabel_(std::move(first)),
          secondLabel_(std::move(second)) {
        SetActivateFlags(kHideTaskBarSipAndStart);
    }

    // Stays 0 when the box ends without either button being tapped.
    int result = 0;

  protected:
    void Build() override {
        FullScreenSetUp(kHideTaskBarAndSip, true);
        Add(kMessage, text_);
        // An empty second label means a one-button box; second_ then stays null.
        if (secondLabel_.empty()) {
            first_ = Add(kSingle, firstLabel_);
        } else {
            first_ = Add(kFirstOfTwo, firstLabel_);
            second_ = Add(kSecond, secondLabel_);
        }
    }

    // The null check on control matters in a one-button box, where a null control would otherwise
    // equal the null second_ and count as the second answer.
    void Command(QWidget* control, WORD) override {
        if (control == first_) {
            result = 1;
            End(1);
        } else if (control && control == second_) {
            result = 2;
            End(2);
        }
    }

  private:
    std::wstring text_;
    std::wstring firstLabel_;
    std::wstring secondLabel_;
    QWidget* first_ = nullptr;
    QWidget* second_ = nullptr;
};

}  // namespace

// Blocks until the box closes, then returns 1 for the first button, 2 for the second, or 0 for
// neither.
int AskConfirm(const std::wstring& text, const std::wstring& firstLabel,
               const std::wstring& secondLabel) {
    ScreenDpi();
    std::wstring translated[3];
    {
        // The language object lives only in this block, so it is gone before the box starts to
        // run.
        LanguageFile language;
        translated[0] = language.Translate(text);
        translated[1] = language.Translate(firstLabel);
        // An empty label skips translation and stays empty, which is what Build tests to leave the
        // second button out.
        translated[2] = secondLabel.empty() ? std::wstring() : language.Translate(secondLabel);
    }
    ConfirmBox box(translated[0], translated[1], translated[2]);
    box.Run();
    return box.result;
}

}  // namespace ui
