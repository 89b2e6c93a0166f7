#pragma once

#include <QString>

class CaptionedRows;
class QLabel;
class QVPopUpButton;
class QVTextField;
class QWidget;

// The look both serial forms share: rows of a caption and its field, two pairs to a line
// where the form is wide enough, one where it is not, the field under its caption where
// even that does not fit; the form scrolls up and down.
namespace SerialFormLayout {

inline constexpr int kFieldHeight = 30;
inline constexpr int kFieldWidth = 180;
inline constexpr int kFieldMinimumWidth = 110;

// The rows of page, in a vertical scroll area filling it; fields are added in reading
// order (left pair, then right pair).
CaptionedRows *makeRows(QWidget *page);
// A caption in the forms' font and colour; the page walk translates it.
QLabel *caption(const QString &text, QWidget *parent);
// Gives a field the forms' height and width.
void sizeField(QWidget *field);
// A choice and a text field sized as above.
QVPopUpButton *popUpField(QWidget *parent);
QVTextField *textField(QWidget *parent);

} // namespace SerialFormLayout
