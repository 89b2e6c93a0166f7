#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// One named option code of a logger parameter: the text shown and the code the logger keeps.
struct DeviceDictEntry
{
    QString name;
    qint32 value = 0;

    bool operator==(const DeviceDictEntry &) const = default;
};

// Names of the small integer codes that loggers keep for their parameters (start mode,
// units, switches, states ...), read once from the property list "DeviceProperty.plist".
// Names are translated at load for a non-Chinese interface. Read-only after construction,
// so lookups may run on any thread.
class DeviceDict
{
public:
    static DeviceDict *sharedInstance();

    // Loads the tables of the property list at plistPath; a missing or unreadable file
    // leaves every table empty.
    explicit DeviceDict(const QString &plistPath = QStringLiteral(":/DeviceProperty.plist"));

    // Table key → entries in resource order.
    const QHash<QString, QList<DeviceDictEntry>> &dicts() const { return m_dicts; }

    // The table's entries sorted by ascending value; nothing when the table does not exist.
    std::optional<QList<DeviceDictEntry>> getDictArray(const QString &key) const;
    // The name of the first entry (in resource order) whose value is the code; "" when none.
    QString getDictValue(const QString &key, qint32 value) const;

    QString getStartType(qint32 value) const;
    QString getTempUnits(qint32 value) const;
    QString getStopModeActual(qint32 value) const;
    QString getDeviceStatus(qint32 value) const;
    QString getComDeviceStatus(qint32 value) const;
    QString getDeviceSwitch(qint32 value) const;
    QString getComDeviceSwitch(qint32 value) const;
    QString getStopMode(qint32 value) const;
    QString getSensorTypeHDQ6Pro(qint32 value) const;
    QString getProbeType(qint32 value) const;
    QString getProbeTypeHDQ8A(qint32 value) const;
    QString getDateFormat(qint32 value) const;
    QString getTimeFormat(qint32 value) const;
    QString getComTempUnits(qint32 value) const;
    QString getAlarmTone(qint32 value) const;
    QString getStorageMode(qint32 value) const;
    QString getStorageModeUSB(qint32 value) const;
    QString getSensorType(qint32 value) const;
    QString getBackLight(qint32 value) const;
    QString getLanguage(qint32 value) const;
    QString getStopByKey(qint32 value) const;

private:
    void loadDict(const QString &plistPath);

    QHash<QString, QList<DeviceDictEntry>> m_dicts;
};
