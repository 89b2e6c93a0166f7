#pragma once

#include "foundation/archive/ArchiveValue.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class ArchiveFields;
class ArchiveKeyTable;
class RecordingClock;

// One sample of a recording: its time, its values in tenths resolution and the event and
// fault bits the logger stored with it. Held by value; a data set holds up to a million of
// them, so the flag bits are kept as small optionals.
class DeviceDataRecord
{
public:
    // Which decoder made the record.
    enum Kind : int {
        UsbRecordKind = 0,     // 8-byte USB record (and records made any other way)
        CompactRecordKind = 1, // 4-byte record of the 0xD009 loggers
        ProRecordKind = 2,     // 4-byte record of the Pro models
    };

    std::optional<qint8> SignBit;
    std::optional<qint8> PauseBit;
    std::optional<qint8> StopBit;
    std::optional<qint8> SymbolBit;       // 1: the stored temperature magnitude is negative
    std::optional<qint8> PauseFlagBit;    // 1: a pause marker (or a placeholder of a paused interval)
    std::optional<int> numberOfPauseBit;  // on a pause marker: how many intervals it lasted
    std::optional<qint8> lightSymbolBit;
    std::optional<qint8> shakeSymbolBit;
    std::optional<qint8> faultSymbolBit;  // fault of the temperature probe
    std::optional<qint8> fault2SymbolBit; // fault of the second channel of Pro records
    std::optional<qint8> HumiSymbolBit;   // 1: the stored humidity magnitude is negative
    std::optional<QDateTime> date;
    std::optional<float> Temperature; // logger's unit, 0.1 resolution
    std::optional<float> Humidity;    // %RH (or a second temperature), 0.1 resolution
    std::optional<float> fakerTemperature; // stand-in the graph draws for a faulted sample
    std::optional<float> fakerHumidity;
    bool isLowBattery = false;
    bool isHumError = false;
    bool isTempError = false;
    bool isExTempError = false;
    // Set by the Pro decoder for the ±400 probe-missing value. Neither copied nor archived.
    bool missingProbe = false;
    int deviceType = UsbRecordKind;

    // An 8-byte USB record; nothing when its packed date is not a valid date and time. The
    // date is read on the clock of its own reading (a record alone, like the statistics'
    // slots), or on the recording's clock.
    static std::optional<DeviceDataRecord> initWithByte(const uchar *bytes);
    static std::optional<DeviceDataRecord> initWithByte(const uchar *bytes, const RecordingClock &clock);
    // Kind 1 and 2 always give a record (their time comes from the reader); any other kind
    // decodes an 8-byte USB record.
    static std::optional<DeviceDataRecord> initWithByte(const uchar *bytes, int deviceType);

    void fromByte(const uchar *bytes);        // 8 bytes
    void fromByte(const uchar *bytes, const RecordingClock &clock);
    void HDQ8AfromByte(const uchar *bytes);    // 4 bytes, kind 1
    void HDQ6ProAfromByte(const uchar *bytes); // 4 bytes, kind 2
    // Two big-endian signed words in tenths (temperature, humidity); 8888 leaves a value as
    // it was. Always reads four bytes.
    void fromComByte(const uchar *bytes, const std::optional<QDateTime> &sampleDate);

    // Everything except `missingProbe`, which stays with the decoded original.
    DeviceDataRecord copy() const;

    QString description() const;
    QString debugDescription() const { return description(); }

    static const QString &archiveClassName();
    // The archive's keys; the values by position of this table are what an archive holds.
    static const ArchiveKeyTable &archiveKeyTable();
    void toArchiveFields(ArchiveFields *fields) const;
    static DeviceDataRecord fromArchiveFields(const ArchiveFields &fields);
    ArchiveObjectPtr toArchiveObject() const;
    static DeviceDataRecord fromArchiveObject(const ArchiveObject &object);
    // Registers the class and its keys with ArchiveClassRegistry (idempotent); call before
    // unarchiving.
    static void registerArchiveClass();

private:
    // Everything of an 8-byte record but its date.
    void fromEightByteValues(const uchar *bytes);
};

using DeviceDataRecordList = QList<DeviceDataRecord>;
