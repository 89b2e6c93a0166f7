#pragma once

#include <QString>

class QLabel;
class QWidget;

// The look the two USB forms share.
namespace UsbFormLayout {

inline constexpr int kFieldHeight = 28;
inline constexpr int kFieldWidth = 180;

// A caption in the forms' font and colour (translated by the page walk).
QLabel *caption(const QString &text, QWidget *parent);
// Gives a field the forms' height and a fixed width.
void sizeField(QWidget *field, int width = kFieldWidth);

} // namespace UsbFormLayout
