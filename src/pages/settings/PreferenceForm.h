#pragma once

#include <QString>

class QGridLayout;
class QLabel;
class QWidget;

// The look the preference tabs share: caption column on the left, controls beside it.
namespace PreferenceForm {

// A grid with the tabs' margins and spacing, set on `page`. Rows and columns from 0 hold
// the form; kFillColumn and kFillRow stay empty and take the free space.
QGridLayout *makeGrid(QWidget *page);
// A caption in the form's font and colour (translated by the page walk).
QLabel *caption(const QString &text, QWidget *parent);
// A secondary line (examples, notes) in the lighter text colour.
QLabel *note(QWidget *parent);

inline constexpr int kFillColumn = 3;
inline constexpr int kFillRow = 10;
inline constexpr int kFieldWidth = 240;
inline constexpr int kFieldHeight = 30;

} // namespace PreferenceForm
