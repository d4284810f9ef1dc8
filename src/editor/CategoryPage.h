// The page contract of the mode editor: what one category's page is, and what it reaches of
// the editor. A page is its controls as a table of rows, the fixed lists it fills once while
// the window is built, its fill from the mode document and its commands; the editor creates
// the controls, shows, hides and enables them as a whole, and calls the page at the right
// moments.
//
// Adding a page (this recipe is the only one; the other files point here):
//   1. Write src/editor/pages/<Name>Page.cpp (every file there is built): a class derived from
//      CategoryPage in an anonymous namespace, its Row enum with a static_assert that the
//      control table has one row per enumerator, and its factory, the specialisation
//      MakePage<Category::<Name>> of Categories.h.
//   2. Add its row to MXB_EDITOR_PAGES in Categories.h (category, name, Enable key, frame
//      height, fill steps): the row makes the enumerator, declares the factory and enters the
//      page in kCategories. A row whose page has no factory fails to link, and the table's
//      checks refuse to compile a fill step missing or given twice; FillEditorPages fills the
//      page at its step.
//   3. Outside the editor, as for any new key of a mode file: the first-run modes
//      (core/FirstRun.cpp) give the Enable key and the page's keys their values (ModeEditorTest
//      opens every page of a first-run mode with its Enable box checked, and lists the
//      selector's entries), and applying the category is apply's (apply/ApplyMode.cpp).
// Control names are the page's own words, unique in the whole editor (automation and the tests
// find controls by them; a test checks that no two are the same, and that every page's
// controls lie inside its frame). Tests of a page go into tests/editor/<Name>PageTest.cpp,
// listed in tests/CMakeLists.txt.
#pragma once

#include <QWidget>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/SettingsFile.h"
#include "ui/Conventions.h"
#include "ui/PanelWindow.h"

namespace editor {

// A mode the mode selector lists: its number (its file) and its name.
struct ListedMode {
    int number;
    std::wstring name;
};

// What a page reaches of the editor.
class EditorHost {
  public:
    // The window's helpers for its controls: show, enable, fill, select, check, set texts.
    virtual ui::PanelWindow& Window() = 0;
    // The mode document, the in-memory mode file: every edit goes into it at once, and the file
    // changes only when the user saves.
    virtual core::SettingsFile& Document() = 0;
    // The change flag, set by every command that stores a value (Store does it) and by the few
    // that store nothing but count as a change (choosing another notification).
    virtual void SetChanged() = 0;
    // The "abc" buttons: shows the input panel and puts the focus on the field, or hides it
    // again when any "abc" button showed it.
    virtual void ToggleInputPanel(QWidget* field) = 0;
    // The modes of the mode selector, in number order (the Calendar page's rule-mode list holds
    // the same names).
    virtual const std::vector<ListedMode>& Modes() const = 0;

    // The key's value in the mode document; "" when absent.
    std::wstring Value(std::wstring_view key);
    // The key's value set in the mode document, and the change flag with it.
    void Store(std::wstring_view key, std::wstring_view value);

    // A list whose entry's position is the stored value (a volume's "0" to "5"): the entry
    // that the key's number stands for is selected (an absent key reads as 0; a number no
    // entry stands for selects none, and stays stored until the user picks an entry).
    void SelectStoredPosition(QWidget* list, std::wstring_view key);
    // The chosen entry's position stored under the key; nothing while no entry is chosen.
    void StoreChosenPosition(QWidget* list, std::wstring_view key);

  protected:
    ~EditorHost() = default;
};

class CategoryPage {
  public:
    virtual ~CategoryPage() = default;

    // The page's controls in creation order: created hidden among the other pages' controls,
    // in category order, while the window is built.
    virtual std::span<const ui::ControlSpec> Layout() const = 0;
    // Rows created before every other control of the window (the Calendar page's rule-mode
    // list, made before the mode selector). They come first in Controls().
    virtual std::span<const ui::ControlSpec> FirstLayout() const { return {}; }

    // Once, while the window is built and the language file is open: the fixed lists and their
    // first selections, limits of fields.
    virtual void FillLists(EditorHost& host, const ui::LanguageFile& language) {
        (void)host;
        (void)language;
    }
    // Sets the controls from the mode document, when FillEditorPages reaches the page: after a
    // mode was loaded, before the page is shown. part is 0, except for the Phone page, filled in
    // two parts (0: ring tone and ring mode; 1: auto pick-up and SIM code). Filling stores
    // nothing and sets no change flag, unless the page's own rule says so.
    virtual void Fill(EditorHost& host, int part) = 0;
    // A person's action on one of the page's controls (or a WM_COMMAND naming it), with its
    // notification code; row is the control's position in Controls(). Lists react only to the
    // code their rule names (CBN_SELCHANGE, CBN_CLOSEUP), buttons and boxes to every one.
    virtual void Command(EditorHost& host, int row, WORD code) = 0;

    // Each time a page is shown, for every page, once all page controls are hidden.
    virtual void Hidden(EditorHost& host) { (void)host; }
    // The shown page, once its controls are shown and enabled by its Enable flag (enabled
    // unless the flag is 0): the exceptions to that rule.
    virtual void Shown(EditorHost& host, int flag) {
        (void)host;
        (void)flag;
    }

    // Set by the editor once it has made the page's controls: FirstLayout's rows, then
    // Layout's.
    void Attach(ui::ControlGroup controls) { controls_ = std::move(controls); }
    const ui::ControlGroup& Controls() const { return controls_; }

  protected:
    QWidget* Control(int row) const { return controls_[static_cast<std::size_t>(row)]; }

  private:
    ui::ControlGroup controls_;
};

}  // namespace editor
