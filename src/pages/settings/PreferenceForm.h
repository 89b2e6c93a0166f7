#pragma once

#include <QString>

class QGridLayout;
class QLabel;
class QWidget;

// The look the preference tabs share: caption column on the left, controls beside it.
namespace PreferenceForm {

// A grid with the tabs' margins and spacing, set on `page`. Rows and columns from 0 hold
// the form: captions in column 0, fields in column 1, a field's note (example, address) in
// the row below it from column 1. kFillColumn and kFillRow stay empty and take the free
// space. Nothing stands beside a field, so the form fits the narrow centre column of the
// window at its minimum size with every text whole.
QGridLayout *makeGrid(QWidget *page);
// A caption in the form's font and colour (translated by the page walk).
QLabel *caption(const QString &text, QWidget *parent);
// A secondary line (examples, notes) in the lighter text colour.
QLabel *note(QWidget *parent);
// Gives a field (pop-up, text field) the form's height and a width from kFieldMinimumWidth
// up to kFieldWidth, as the column allows.
void sizeField(QWidget *field);

inline constexpr int kFillColumn = 3;
inline constexpr int kFillRow = 10;
inline constexpr int kFieldWidth = 240;
inline constexpr int kFieldMinimumWidth = 160;
inline constexpr int kFieldHeight = 30;

} // namespace PreferenceForm
