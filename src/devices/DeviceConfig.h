#pragma once

#include "foundation/archive/ArchiveValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

struct ArchiveClass;
struct ModelDescriptor;
class ArchiveFields;
class ArchiveKeyTable;

// The parameter set of one logger, or of one stored reading of a logger.
//
// Every value is optional: absent means the logger, its model or its transport does not
// give it, never "zero". Integer settings are qint64, temperatures and humidities are
// decimals with one decimal place (temperatures in the logger's unit, humidities in %RH),
// durations are seconds (the serial start delay is a packed code, see serialStartDelaySeconds).
//
// A temperature or humidity limit that the logger does not use is held as the sentinel S
// (limitSentinel()), positive for upper and lower limits alike; a USB write sends unused
// lower limits as -S (forUsbWrite()).
//
// Decimals carry the value the logger's single-precision arithmetic produced, written as
// the shortest decimal that reproduces it (25.3, not 25.299999237); the codecs convert to
// single precision before doing logger arithmetic, so nothing is lost either way.
class DeviceConfig
{
public:
    using Integer = std::optional<qint64>;
    using Decimal = std::optional<double>;
    using Text = std::optional<QString>;
    using Date = std::optional<QDateTime>;

    // Size of the USB settings block.
    static constexpr qsizetype UsbBlockSize = 450;
    // Model code whose settings block uses its own layout.
    static constexpr qint64 ModeD008 = 0xD008;
    // Serial codes: 19 = Fahrenheit / switch on, 49 = switch off.
    static constexpr qint64 SerialFahrenheit = 19;

    // ---- Alarm-zone table (normal USB layout only; not copied, not archived) ----
    Integer tempset1, tempset2, tempset3, tempset4, tempset5, tempset6;
    Decimal tempvalue1, tempvalue2, tempvalue3, tempvalue4, tempvalue5, tempvalue6;
    Integer tempdelay1, tempdelay2, tempdelay3, tempdelay4, tempdelay5, tempdelay6;
    Integer humset1, humset2, humset3, humset4, humset5, humset6;
    Decimal humvalue1, humvalue2, humvalue3, humvalue4, humvalue5, humvalue6;
    Integer humdelay1, humdelay2, humdelay3, humdelay4, humdelay5, humdelay6;

    Integer availableTime;
    Integer lightDetection;
    Integer vibrationDetection;
    Integer parameterUnlocking;
    Integer FirmwareVerLowBit;
    Integer FirmwareVerHightBit;
    Integer deviceRecordingMode;
    Integer mode;               // USB model code, bytes 0-1 of the settings block
    Text Serial;
    Text TravelNum;
    Text TravelDesc;
    Integer Interval;           // seconds
    Integer StartDelay;         // USB: seconds; serial: packed code
    Date StartTime;
    Decimal TemperatureAlarmValue1;
    Date ConfigureTime;
    Integer DeviceStatus;
    Integer StartMode;
    Integer USBStop;
    Integer TempUnits;          // USB: 0 Celsius, 1 Fahrenheit; serial: 19 Fahrenheit
    Integer TProbeType;
    Integer DaylightSaving;
    Integer NewProbeType;
    Integer DailyExtremum6Pro;
    Integer StorageModeUSB;
    Integer HProbeType;
    Integer MultiBoot;
    Integer AllowPause;
    Integer TimeZone;           // hour code, see timeZoneOffsetSeconds()
    Integer TimeZoneMin;
    Integer TemporaryPDF;
    Integer PDFLanguage;
    Integer Capaticy;
    Integer StopModeActual;
    Integer StopMode;
    Decimal FirmwareVer;
    Text FirmwareVerDesc;
    Decimal CalibrationTemp;
    Decimal CalibrationHumi;
    Integer isPasswordEnable;
    Text Password;
    Integer isCSVEnable;
    Integer LoopWhenFull;
    Integer Power;
    Date deviceTime;            // the logger clock, as a local date of this computer
    Integer station;
    Integer oldStation;
    Integer numberAfterStop;
    Integer actualNumber;
    Integer backLightTimeShow;
    Integer dailyExtremum;
    Integer LedFlashing;
    Integer deviceProperties;
    quint32 protolVer = 0;      // USB protocol generation: 0, 2 or 3 (1 may be set elsewhere)
    quint32 comProtolVer = 0;   // serial protocol generation: 0 or 1
    Integer protolVerNum;
    Integer UpgradePassword;
    Integer TagSwitch;
    Text ConfigureCode;
    Date timingSettings;
    Integer timingWeekly;
    Text customizedProductModel;
    Text customizedURL;
    Text originPassWord;
    Text deviceName;            // the logger's own name, not the model name
    Integer TempAlarmType;
    Decimal TempAlarmHigh3;
    Decimal TempAlarmHigh2;
    Decimal TempAlarmHigh1;
    Decimal TempAlarmLow2;
    Decimal TempAlarmLow1;
    Integer TempAlarmHighDelay3;
    Integer TempAlarmHighDelay2;
    Integer TempAlarmHighDelay1;
    Integer TempAlarmLowDelay2;
    Integer TempAlarmLowDelay1;
    Integer TH3Type;
    Integer TH2Type;
    Integer TH1Type;
    Integer TL1Type;
    Integer TL2Type;
    Integer TL3Type;
    Integer HumiAlarmType;
    Decimal HumiAlarmHigh;
    Decimal HumiAlarmLow;
    Integer HumiAlarmHighDelay;
    Integer HumiAlarmLowDelay;
    Integer HHType;
    Integer HLType;
    Integer KeyTone;
    Integer Alarmtone;
    Integer WarningInterval;
    Integer TimeShow;           // display-on time in 15 s steps; 15 always on, 0 not applicable
    Integer IntervalShortened;
    Integer StorageMode;
    Integer sensor;
    bool isSave = false;
    Integer sensorType;
    // Decimal properties that an archive held as integers (e.g. an unused limit stored as
    // 300), one bit per archived decimal in archive order. They are archived again as
    // integers while they hold whole numbers, so the stored kind survives a round trip.
    quint32 archivedIntegerDecimals = 0;

    bool operator==(const DeviceConfig &other) const = default;

    // ---- Limits ----
    // The no-limit value S for a protocol generation: 400 for 1 to 3, 300 otherwise.
    static double limitSentinel(quint32 protolVer);
    double limitSentinel() const { return limitSentinel(protolVer); }
    // A limit is in use when it is present and strictly between -S and S.
    bool isLimitInUse(const Decimal &limit) const;

    // ---- Protocol generations ----
    // USB: 35 or less gives 0, 36 to 52 gives 2, 53 or more gives 3.
    static quint32 protolVerFromNumber(qint64 protolVerNum);
    // Serial: 1 from firmware 2.7 (compared as the logger's single-precision value), else 0.
    static quint32 comProtolVerFromFirmware(const Decimal &firmwareVer);

    // ---- Time zone ----
    // TimeZone 0..12 mean UTC+0..+12 plus TimeZoneMin minutes; 13..23 mean UTC-11..-1 minus
    // TimeZoneMin minutes. An absent minute part counts as 0; an absent hour gives nothing.
    static std::optional<qint64> timeZoneOffsetSeconds(const Integer &timeZone, const Integer &timeZoneMin);
    std::optional<qint64> timeZoneOffsetSeconds() const { return timeZoneOffsetSeconds(TimeZone, TimeZoneMin); }
    // "UTC +05:30" / "UTC -05:30"; empty when the hour part is absent.
    static QString timeZoneText(const Integer &timeZone, const Integer &timeZoneMin);
    QString timeZoneText() const { return timeZoneText(TimeZone, TimeZoneMin); }

    // ---- Durations held as codes ----
    // Serial start delay: high nibble whole hours, a non-zero low nibble half an hour more
    // (0x25 is 2.5 h, 0x20 is 2 h). Shown as "%d.%d H".
    static std::optional<qint64> serialStartDelaySeconds(const Integer &code);
    static QString serialStartDelayText(const Integer &code);
    // Display-on time: codes 1 to 14 are steps of 15 s; 15 is always on and 0 not applicable,
    // neither of which is a duration.
    static constexpr qint64 TimeShowAlwaysOn = 15;
    static std::optional<qint64> timeShowSeconds(const Integer &code);

    // ---- Copy ----
    // The copy that exports and recomputations work on: the identity, settings and limits,
    // without the logger clock, the record counts, the model code and the alarm-zone table
    // (those describe the connected logger's current state, not the recording's settings).
    DeviceConfig copy() const;

    // ---- USB settings block (450 bytes) ----
    // `model` is the connected logger's catalogue row (Device::descriptor()); its layout
    // flags choose the Pro form and the extra fields of the normal layout. Without a row the
    // plain form is used. The display name plays no part: a customised product keeps its
    // model's layout.
    // Readers accept any buffer; fields that lie outside it stay absent.
    static DeviceConfig initWithBuf(QByteArrayView buf, bool hasHumi, const ModelDescriptor *model);
    void fromBuf(QByteArrayView buf, bool hasHumi, const ModelDescriptor *model);
    void normalUSBWithBuf(QByteArrayView buf, bool hasHumi, const ModelDescriptor *model);
    void hDQ8AUSBWithBuf(QByteArrayView buf, bool hasHumi);
    // Encodes forUsbWrite(model), leaving the receiver as it is. Changes only the bytes and
    // bits of the layout's own fields; callers hand 450 bytes of zero.
    void toBuf(QByteArray &buf, const ModelDescriptor *model) const;
    // The parameter set as a USB writing sends it, and so as the logger holds it afterwards:
    // lower limits equal to S go as -S, and a model that writes the Pro form gets
    // TempAlarmType 2 and HumiAlarmType 1.
    DeviceConfig forUsbWrite(const ModelDescriptor *model) const;

    // ---- Serial settings buffers ----
    void fromComBuf(QByteArrayView buf, bool hasHumi);
    void fromComAdditionalBuf(QByteArrayView buf);
    // Fills bytes 0 .. comWriteLength()-1 of the settings write frame (no checksum).
    void toComBuf(QByteArray &buf, bool isSupportAddition) const;
    // Bytes of the settings write frame before its checksum: 24, or 29/30 with the
    // additional settings (30 when comProtolVer is 1).
    qsizetype comWriteLength(bool isSupportAddition) const;

    // ---- Keyed archive (class name "DeviceConfig"; also the whole of an "edct" template) ----
    // The archive's keys; the values by position of this table are what an archive holds.
    static const ArchiveKeyTable &archiveKeyTable();
    void toArchiveFields(ArchiveFields *fields) const;
    static DeviceConfig fromArchiveFields(const ArchiveFields &fields);
    ArchiveObjectPtr toArchiveObject() const;
    // Takes what it can from any object; keys missing or holding another kind stay absent.
    static DeviceConfig fromArchiveObject(const ArchiveObject &object);
    // The class and the kinds its keys may hold: any scalar or null, so that an archive
    // holding an unexpected kind under one key still opens (that property stays absent).
    static ArchiveClass archiveClass();
    // Registers archiveClass() with ArchiveClassRegistry; idempotent. Call before unarchiving.
    static void registerArchiveClass();
    static const QString &archiveClassName();
    // The archive's keys in the order they are written.
    static QStringList archiveKeys();

private:
    // The two layouts' writers encode exactly what they hold: toBuf applies the model rules.
    void normalUSBTobuf(QByteArray &buf, const ModelDescriptor *model) const;
    void hdq8AUSBTobuf(QByteArray &buf) const;
};
