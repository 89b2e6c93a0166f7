#pragma once

#include <QString>

class QGridLayout;
class QLabel;
class QWidget;

// The look the preference tabs share: caption column on the left, controls beside it.
namespace PreferenceForm {

// A grid with the tabs' margins and spacing, set on `page`.
QGridLayout *makeGrid(QWidget *page);
// A caption in the form's font and colour (translated by the page walk).
QLabel *caption(const QString &text, QWidget *parent);
// A secondary line (examples, notes) in the lighter text colour.
QLabel *note(QWidget *parent);

inline constexpr int kFieldWidth = 240;
inline constexpr int kFieldHeight = 30;

} // namespace PreferenceForm
