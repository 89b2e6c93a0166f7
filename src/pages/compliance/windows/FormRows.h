#pragma once

#include <QString>

class QFormLayout;
class QLabel;
class QWidget;

// The label-and-field rows of the compliance dialogs.
namespace FormRows {

// A form laid into `body` with the dialogs' margins and spacing.
QFormLayout *formIn(QWidget *body);
// The caption `text` in the rows' font and colour, translated here: the window's own
// translation has run before the rows are made.
QLabel *caption(const QString &text, QWidget *parent);
// Adds `field` (36 high) beside the caption `text`.
void addRow(QFormLayout *form, const QString &text, QWidget *field);

} // namespace FormRows
