#include "devices/DeviceDict.h"

#include "foundation/i18n/LocalizedStringManager.h"

#include <QFile>

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

struct PlistDeleter
{
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

QString stringValue(plist_t node)
{
    char *raw = nullptr;
    plist_get_string_val(node, &raw);
    const QString text = QString::fromUtf8(raw);
    std::free(raw);
    return text;
}

// Codes are integers in the resource; a numeric text is accepted too, anything else is 0.
qint32 codeValue(plist_t node)
{
    if (!node)
        return 0;
    switch (plist_get_node_type(node)) {
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return static_cast<qint32>(static_cast<qint64>(v));
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return static_cast<qint32>(v);
    }
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return v ? 1 : 0;
    }
    case PLIST_STRING: {
        bool ok = false;
        const qint32 v = stringValue(node).trimmed().toInt(&ok);
        return ok ? v : 0;
    }
    default:
        return 0;
    }
}

QList<DeviceDictEntry> readTable(plist_t array)
{
    QList<DeviceDictEntry> entries;
    const uint32_t size = plist_array_get_size(array);
    for (uint32_t i = 0; i < size; ++i) {
        plist_t item = plist_array_get_item(array, i);
        if (plist_get_node_type(item) != PLIST_DICT)
            continue;
        DeviceDictEntry entry;
        plist_t name = plist_dict_get_item(item, "name");
        if (name && plist_get_node_type(name) == PLIST_STRING)
            entry.name = localizedString(stringValue(name));
        entry.value = codeValue(plist_dict_get_item(item, "value"));
        entries.append(entry);
    }
    return entries;
}

} // namespace

DeviceDict *DeviceDict::sharedInstance()
{
    static DeviceDict *instance = new DeviceDict;
    return instance;
}

DeviceDict::DeviceDict(const QString &plistPath)
{
    loadDict(plistPath);
}

void DeviceDict::loadDict(const QString &plistPath)
{
    QFile file(plistPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray xml = file.readAll();
    plist_t rootRaw = nullptr;
    plist_from_xml(xml.constData(), static_cast<uint32_t>(xml.size()), &rootRaw);
    const PlistPtr root(rootRaw);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return;

    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(root.get(), &iter);
    for (;;) {
        char *key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root.get(), iter, &key, &value);
        if (!key)
            break;
        const QString tableKey = QString::fromUtf8(key);
        std::free(key);
        if (value && plist_get_node_type(value) == PLIST_ARRAY)
            m_dicts.insert(tableKey, readTable(value));
    }
    std::free(iter);
}

std::optional<QList<DeviceDictEntry>> DeviceDict::getDictArray(const QString &key) const
{
    const auto it = m_dicts.constFind(key);
    if (it == m_dicts.constEnd())
        return std::nullopt;
    QList<DeviceDictEntry> sorted = *it;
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
