// The floors' dialog: the least a Qt Widgets program does to show one empty dialog, and the same
// signal the program's windows give when they are up (ui/PanelWindow.cpp): the dialog enters the
// device's list, visible, once its first frame is finished.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPainter>
#include <QString>

#include "platform/windows/Windows.h"

class FloorDialog final : public QDialog {
  public:
    // Listed under title, as a window of className (a class the caller registered, or "Dialog");
    // text, when there is one, is drawn in the dialog in the windows' font, which is what a first
    // frame with text costs beyond an empty one (the font database is read on first use).
    FloorDialog(const wchar_t* className, const wchar_t* title, const QString& text = {})
        : className_(className), title_(title), text_(text) {
        resize(130, 122);
    }
    ~FloorDialog() override {
        if (listed_)
            DestroyWindow(listed_);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QDialog::paintEvent(event);
        if (!text_.isEmpty()) {
            QPainter painter(this);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(11);
            painter.setFont(font);
            painter.drawText(rect(), Qt::AlignCenter, text_);
        }
        if (painted_)
            return;
        painted_ = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
    }
    void customEvent(QEvent* event) override {
        if (event->type() == QEvent::User)
            listed_ = CreateWindowExW(0, className_, title_, WS_POPUP | WS_VISIBLE, 0, 0, 130, 122,
                                      nullptr, nullptr, nullptr, nullptr);
        QDialog::customEvent(event);
    }

  private:
    const wchar_t* className_;
    const wchar_t* title_;
    QString text_;
    bool painted_ = false;
    HWND listed_ = nullptr;
};
