#pragma once

#include <QString>

class QFormLayout;
class QWidget;

// The label-and-field rows of the compliance dialogs.
namespace FormRows {

// A form laid into `body` with the dialogs' margins and spacing.
QFormLayout *formIn(QWidget *body);
// Adds `field` (36 high) beside the caption `text`, translated here: the window's own
// translation has run before the rows are made.
void addRow(QFormLayout *form, const QString &text, QWidget *field);

} // namespace FormRows
