// The Qt widget of each control kind, made to behave as the phone's control of that kind: multi-
// line check boxes wrap their text, centred labels and edit boxes centre, the group frame draws
// a frame and lets taps through to the controls inside it, drop-down lists drop down. Labels,
// buttons and check boxes take the panel colours; edit boxes, lists and trees keep the system's.
#pragma once

#include <QWidget>

#include "ui/Conventions.h"

namespace ui {

// The widget of a kind, with its text, at its pixel place.
QWidget* MakeControlWidget(const ControlSpec& layout, const QString& text, const QRect& pixels,
                           QWidget* parent);

// The palette of the panel (the dialog, labels, buttons, check boxes).
QPalette PanelPalette();

// The control's text as a person reads it on screen.
QString ControlText(const QWidget* control);
void SetControlText(QWidget* control, const QString& text);

}  // namespace ui
