/*
 * Turns the logger option tables of a property list into memory and answers lookups by table key
 * and code. The constructor runs loadDict once, which passes each array through readTable and
 * stores it under its key. After that getDictValue scans one table for a code, and getDictArray
 * hands out a sorted copy. The named getters at the end only fix the table key for getDictValue.
 */
#include "devices/DeviceDict.h"

#include "foundation/archive/PropertyListResource.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

namespace {

// Codes are integers in the resource; a numeric text is accepted too, anything else is 0.
qint32 codeValue(const QVariant &value)
{
    // The stored type decides the conversion. A missing value arrives as an invalid variant, takes
    // the default branch, fails to convert and becomes 0, so an entry without a code answers to
    // code 0.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QString: {
        bool ok = false;
        // Text is read as decimal once its outer blanks are gone: " 12 " gives 12, while "0x10" or
        // "1.5" fails and gives 0.
        const qint32 v = value.toString().trimmed().toInt(&ok);
        return ok ? v : 0;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // The cast drops the fraction, so 2.9 becomes 2.
        return static_cast<qint32>(value.toDouble());
    default: {
        bool ok = false;
        const qint64 v = value.toLongLong(&ok);
        return ok ? static_cast<qint32>(v) : 0;
    }
    }
}

QList<DeviceDictEntry> readTable(const QVariantList &array)
{
    QList<DeviceDictEntry> entries;
    for (const QVariant &item : array) {
        // An array member that is not a dictionary is dropped without ending the table, so the
        // entries after it still load.
        if (item.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap map = item.toMap();
        DeviceDictEntry entry;
        const QVariant name = map.value(QStringLiteral("name"));
        // A name that is absent or not text leaves the entry with an empty name. The entry is
        // still appended, and a lookup of its code then returns the same empty text as an unknown
        // code.
        if (name.typeId() == QMetaType::QString)
            entry.name = localizedString(name.toString());
        entry.value = codeValue(map.value(QStringLiteral("value")));
        entries.append(entry);
    }
    return entries;
}

} // namespace

DeviceDict *DeviceDict::sharedInstance()
{
    // Built on the first call, once even when threads race for it, and never deleted, so it stays
    // usable while other statics are destroyed at exit. The names keep the language in force at
    // that first call.
    static DeviceDict *instance = new DeviceDict;
    return instance;
}

DeviceDict::DeviceDict(const QString &plistPath)
{
    loadDict(plistPath);
}

void DeviceDict::loadDict(const QString &plistPath)
{
    const std::optional<QVariant> root = readPropertyList(plistPath);
    if (!root || root->typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap tables = root->toMap();
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        // Root values other than arrays create no table. An empty array does create one, so
        // getDictArray then returns an empty list instead of nothing.
        if (it.value().typeId() == QMetaType::QVariantList)
            m_dicts.insert(it.key(), readTable(it.value().toList()));
    }
}

std::optional<QList<DeviceDictEntry>> DeviceDict::getDictArray(const QString &key) const
{
    const auto it = m_dicts.constFind(key);
    if (it == m_dicts.constEnd())
        return std::nullopt;
    QList<DeviceDictEntry> sorted = *it;
    // Sorting works on the copy, because getDictValue depends on the resource order kept in
    // m_dicts. Stability keeps entries with equal codes in that order: codes 2, 0, 2 come out as
    // 0, then the two 2s as they stood.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const DeviceDictEntry &a, const DeviceDictEntry &b) { return a.value < b.value; });
    return sorted;
}

QString DeviceDict::getDictValue(const QString &key, qint32 value) const
{
    const auto it = m_dicts.constFind(key);
    if (it == m_dicts.constEnd())
        return QStringLiteral("");
    for (const DeviceDictEntry &entry : *it) {
        if (entry.value == value)
            return entry.name;
    }
    return QStringLiteral("");
}

QString DeviceDict::getStartType(qint32 v) const { return getDictValue(QStringLiteral("StartType"), v); }
QString DeviceDict::getTempUnits(qint32 v) const { return getDictValue(QStringLiteral("TempUnits"), v); }
QString DeviceDict::getStopModeActual(qint32 v) const { return getDictValue(QStringLiteral("StopModeActual"), v); }
QString DeviceDict::getDeviceStatus(qint32 v) const { return getDictValue(QStringLiteral("DeviceStatus"), v); }
QString DeviceDict::getComDeviceStatus(qint32 v) const { return getDictValue(QStringLiteral("ComDeviceStatus"), v); }
QString DeviceDict::getDeviceSwitch(qint32 v) const { return getDictValue(QStringLiteral("DeviceSwitch"), v); }
QString DeviceDict::getComDeviceSwitch(qint32 v) const { return getDictValue(QStringLiteral("ComDeviceSwitch"), v); }
QString DeviceDict::getStopMode(qint32 v) const { return getDictValue(QStringLiteral("StopMode"), v); }
QString DeviceDict::getSensorTypeHDQ6Pro(qint32 v) const { return getDictValue(QStringLiteral("SensorTypeHDQ6Pro"), v); }
QString DeviceDict::getProbeType(qint32 v) const { return getDictValue(QStringLiteral("ProbeType"), v); }
// The key does not follow the getter's name here; the same goes for COMTempUnit, StoreMode and
// StoreModeUSB below. The key has to match the property list, or every lookup returns empty text.
QString DeviceDict::getProbeTypeHDQ8A(qint32 v) const { return getDictValue(QStringLiteral("SensorTypeHDQ8A"), v); }
QString DeviceDict::getDateFormat(qint32 v) const { return getDictValue(QStringLiteral("DateFormat"), v); }
QString DeviceDict::getTimeFormat(qint32 v) const { return getDictValue(QStringLiteral("TimeFormat"), v); }
QString DeviceDict::getComTempUnits(qint32 v) const { return getDictValue(QStringLiteral("COMTempUnit"), v); }
QString DeviceDict::getAlarmTone(qint32 v) const { return getDictValue(QStringLiteral("AlarmTone"), v); }
QString DeviceDict::getStorageMode(qint32 v) const { return getDictValue(QStringLiteral("StoreMode"), v); }
QString DeviceDict::getStorageModeUSB(qint32 v) const { return getDictValue(QStringLiteral("StoreModeUSB"), v); }
QString DeviceDict::getSensorType(qint32 v) const { return getDictValue(QStringLiteral("SensorType"), v); }
QString DeviceDict::getBackLight(qint32 v) const { return getDictValue(QStringLiteral("BackLight"), v); }
QString DeviceDict::getLanguage(qint32 v) const { return getDictValue(QStringLiteral("Language"), v); }
QString DeviceDict::getStopByKey(qint32 v) const { return getDictValue(QStringLiteral("StopByKey"), v); }
