#pragma once

#include <QString>

class QGridLayout;
class QLabel;
class QVPopUpButton;
class QVTextField;
class QWidget;

// The look both serial forms share: rows of a caption and its field, in two column pairs.
namespace SerialFormLayout {

inline constexpr int kFieldHeight = 30;
inline constexpr int kFieldWidth = 180;
inline constexpr int kFieldMinimumWidth = 110;

// A grid with the forms' margins and spacing, set on page; its last row and column stretch.
QGridLayout *makeGrid(QWidget *page);
// A caption in the forms' font and colour; the page walk translates it.
QLabel *caption(const QString &text, QWidget *parent);
// Gives a field the forms' height and width.
void sizeField(QWidget *field);
// A choice and a text field sized as above.
QVPopUpButton *popUpField(QWidget *parent);
QVTextField *textField(QWidget *parent);
// A caption and its field in `row`, in the left (pair 0) or right (pair 1) column pair.
void addRow(QGridLayout *grid, int row, int pair, QWidget *caption, QWidget *field);

} // namespace SerialFormLayout
