#pragma once

#include <QList>

class QComboBox;

// Number pop-ups of the USB forms and the selection of values loaded from a logger.
namespace LoadedOptions {

// Items titled with their value in decimal, each carrying it; the previous items go.
void fillNumbers(QComboBox *popUp, const QList<int> &values);
// from, from + step, ... up to and including to.
QList<int> numbers(int from, int to, int step = 1);

// Selects the item carrying value. A logger (or a template) may hold a value that no item
// carries (a start delay of 3725 s has 5 seconds, a code the option table does not know): a
// marked extra item with exactly that value is added and selected, so that saving writes
// back what was loaded rather than 0. Extra items of an earlier load go first. A pop-up
// without items (a list the model removed) stays empty.
void selectLoaded(QComboBox *popUp, qint64 value);
// Whether the item was added by selectLoaded.
bool isLoadedExtra(const QComboBox *popUp, int index);

} // namespace LoadedOptions
