#pragma once

#include "devices/DeviceDict.h"

#include <QList>
#include <QString>
#include <QVariant>

class QComboBox;

// Choices of coded values shown by name on any pop-up (QComboBox): one item per option,
// titled with its name and carrying its value (Qt::UserRole). The selected option is the
// item in the "on" state: the item the user or the code last chose, or none after
// setSelectOption with a value no item carries (the title then stays as it was).
//
// Fills the pop-up from a table of the device property list, sorted by value; a key that
// names no table leaves it empty. The previous items and their states are dropped.
void setDictOptions(QComboBox *popUp, const QString &tableKey);
// The same from a list the caller builds, in the list's order.
void setDictOptionsWithArr(QComboBox *popUp, const QList<DeviceDictEntry> &options);
// Options given as maps {"name": text, "value": number}; entries without a name are skipped.
void setDictOptionsWithArr(QComboBox *popUp, const QVariantList &options);
// Turns on every item carrying value and off every other; the last match becomes the
// current item. No match: every item off, the current item stays.
void setSelectOption(QComboBox *popUp, qint32 value);
// The value of the first item in the on state; 0 when none is (as for a value 0).
qint32 getSelectOption(const QComboBox *popUp);
QVariant getSelectOptionNumber(const QComboBox *popUp);
