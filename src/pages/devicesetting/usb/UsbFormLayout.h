#pragma once

#include <QString>

class QLabel;
class QWidget;

// The look the two USB forms share. Rows of a caption and its field stand side by side
// where the column is wide enough and the field goes under its caption where it is not;
// fields keep their preferred widths where there is room and narrow down to a minimum
// that still shows their values, so that no caption or field is cut in a small window, at
// a large scale factor or in a long translation.
namespace UsbFormLayout {

inline constexpr int kFieldHeight = 28;
inline constexpr int kFieldWidth = 180;
inline constexpr int kFieldMinimumWidth = 120;
// Where the form is wide, the captions take at least this width: the fields line up
// there whatever the language.
inline constexpr int kCaptionWidth = 168;
// The pop-ups of hours, minutes and seconds: two digits and the arrow at the least.
inline constexpr int kTimePartWidth = 70;
inline constexpr int kTimePartMinimumWidth = 56;

// A caption in the forms' font and colour (translated by the page walk).
QLabel *caption(const QString &text, QWidget *parent);
// Gives a field the forms' height and a width between `minimum` and `width`.
void sizeField(QWidget *field, int width = kFieldWidth, int minimum = kFieldMinimumWidth);

} // namespace UsbFormLayout
