/*
 * Fills number pop-ups and selects loaded values in them, adding a marked item when a value is not
 * offered. The mark sits in a data role of its own beside the value, which lets selectLoaded
 * remove earlier extras and isLoadedExtra recognise them.
 */
#include "pages/devicesetting/usb/LoadedOptions.h"

#include "toolkit/PopUpOptions.h"

#include <QComboBox>

#include <algorithm>
#include <limits>

namespace {

constexpr int kValueRole = Qt::UserRole;
constexpr int kExtraRole = Qt::UserRole + 2;

void dropExtras(QComboBox *popUp)
{
    // Runs from the end so that a removal does not shift the items still to be visited.
    for (int i = popUp->count() - 1; i >= 0; --i) {
        if (popUp->itemData(i, kExtraRole).toBool())
            popUp->removeItem(i);
    }
}

} // namespace

namespace LoadedOptions {

void fillNumbers(QComboBox *popUp, const QList<int> &values)
{
    QList<DeviceDictEntry> options;
    options.reserve(values.size());
    for (int value : values)
        options.append({QString::number(value), value});
    setDictOptionsWithArr(popUp, options);
}

QList<int> numbers(int from, int to, int step)
{
    QList<int> values;
    for (int value = from; value <= to; value += step)
        values.append(value);
    return values;
}

void selectLoaded(QComboBox *popUp, qint64 value)
{
    if (!popUp)
        return;
    dropExtras(popUp);
    if (popUp->count() == 0)
        return;
    // Item values are 32-bit, so a larger value is clamped to the nearest limit instead of
    // wrapping round.
    const qint32 code = qint32(std::clamp<qint64>(value, std::numeric_limits<qint32>::min(),
                                                  std::numeric_limits<qint32>::max()));
    bool carried = false;
    for (int i = 0; i < popUp->count() && !carried; ++i)
        carried = popUp->itemData(i, kValueRole).toInt() == code;
    if (!carried) {
        // Shown apart from the regular choices: the user sees that the logger holds a value
        // the form does not offer.
        popUp->addItem(QStringLiteral("[%1]").arg(code), code);
        // addItem appends, so the new item is the last one.
        popUp->setItemData(popUp->count() - 1, true, kExtraRole);
    }
    setSelectOption(popUp, code);
}

bool isLoadedExtra(const QComboBox *popUp, int index)
{
    return popUp && popUp->itemData(index, kExtraRole).toBool();
}

} // namespace LoadedOptions
