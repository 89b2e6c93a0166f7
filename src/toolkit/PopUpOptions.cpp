/*
 * Fills combo boxes with name and value pairs and keeps the selection as a flag on the items,
 * apart from the combo box's current index. The fillers end in fill, which rebuilds the items and
 * turns on the current one. From then on signal handlers move the flag with the current item,
 * setSelectOption sets it by value and getSelectOption reads it back.
 */
#include "toolkit/PopUpOptions.h"

#include <QComboBox>

namespace {

// addItem stores its second argument under Qt::UserRole, so this must stay equal to it.
constexpr int kValueRole = Qt::UserRole;
constexpr int kOnRole = Qt::UserRole + 1;
constexpr char kTrackingProperty[] = "corvaneOptionTracking";

void markOnly(QComboBox *popUp, int index)
{
    for (int i = 0; i < popUp->count(); ++i)
        popUp->setItemData(i, i == index, kOnRole);
}

// The user's pick, and a current item changed by code, turn that item on.
void trackChoices(QComboBox *popUp)
{
    if (popUp->property(kTrackingProperty).toBool())
        return;
    popUp->setProperty(kTrackingProperty, true);
    // activated also fires when the user picks the item that is already current, which
    // currentIndexChanged does not report. After setSelectOption found no match, that pick is what
    // turns the item on.
    QObject::connect(popUp, &QComboBox::activated, popUp, [popUp](int index) { markOnly(popUp, index); });
    QObject::connect(popUp, &QComboBox::currentIndexChanged, popUp, [popUp](int index) { markOnly(popUp, index); });
}

void fill(QComboBox *popUp, const QList<DeviceDictEntry> &options)
{
    if (!popUp)
        return;
    trackChoices(popUp);
    // The first item added becomes current by itself; with signals blocked the handlers do not run
    // during the fill, and markOnly sets the flags once at the end.
    const QSignalBlocker blocker(popUp);
    popUp->clear();
    for (const DeviceDictEntry &option : options)
        popUp->addItem(option.name, option.value);
    markOnly(popUp, popUp->currentIndex());
}

} // namespace

void setDictOptions(QComboBox *popUp, const QString &tableKey)
{
    fill(popUp, DeviceDict::sharedInstance()->getDictArray(tableKey).value_or(QList<DeviceDictEntry>{}));
}

void setDictOptionsWithArr(QComboBox *popUp, const QList<DeviceDictEntry> &options)
{
    fill(popUp, options);
}

void setDictOptionsWithArr(QComboBox *popUp, const QVariantList &options)
{
    QList<DeviceDictEntry> entries;
    for (const QVariant &option : options) {
        const QVariantMap map = option.toMap();
        if (!map.contains(QStringLiteral("name")))
            continue;
        entries.append({map.value(QStringLiteral("name")).toString(), map.value(QStringLiteral("value")).toInt()});
    }
    fill(popUp, entries);
}

void setSelectOption(QComboBox *popUp, qint32 value)
{
    if (!popUp)
        return;
    trackChoices(popUp);
    int chosen = -1;
    for (int i = 0; i < popUp->count(); ++i) {
        const bool on = popUp->itemData(i, kValueRole).toInt() == value;
        popUp->setItemData(i, on, kOnRole);
        if (on)
            chosen = i;
    }
    if (chosen < 0)
        return;
    // A changed index runs the handler, which leaves just this item on, so the loop below must
    // come after. With item values 1, 2, 2 and value 2, chosen is 2; the handler turns item 1 off
    // and the loop turns it on again.
    popUp->setCurrentIndex(chosen);
    // Several items may carry the value: all of them stay on.
    for (int i = 0; i < popUp->count(); ++i)
        popUp->setItemData(i, popUp->itemData(i, kValueRole).toInt() == value, kOnRole);
}

qint32 getSelectOption(const QComboBox *popUp)
{
    if (!popUp)
        return 0;
    for (int i = 0; i < popUp->count(); ++i) {
        if (popUp->itemData(i, kOnRole).toBool())
            return popUp->itemData(i, kValueRole).toInt();
    }
    return 0;
}

QVariant getSelectOptionNumber(const QComboBox *popUp)
{
    return QVariant(getSelectOption(popUp));
}
