#pragma once

#include "devices/records/DeviceDataRecord.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class DeviceConfig;
struct ModelDescriptor;

// The seven alarm zones, in the order the logger's statistics and the archives list them.
enum class AlarmZone { TH1, TH2, TH3, TL1, TL2, HH, HL };
inline constexpr std::array<AlarmZone, 7> kAlarmZones = {AlarmZone::TH1, AlarmZone::TH2, AlarmZone::TH3,
                                                         AlarmZone::TL1, AlarmZone::TL2, AlarmZone::HH,
                                                         AlarmZone::HL};

// Statistics of one recording: from the logger's own statistics, from the samples, or from
// an archive. Every value is absent until one of those sets it. 888.8 in a minimum, maximum,
// average or mean kinetic temperature means that there was no valid sample to compute from.
class DeviceStatistics
{
public:
    static constexpr float kNoValue = 888.8f;

    // The parameter set of the same recording; shared with the Device that reads it.
    std::shared_ptr<DeviceConfig> config;

    std::optional<QDateTime> StartTime;
    std::optional<QDateTime> StartRecordTime;
    std::optional<QDateTime> StopRecordTime;
    std::optional<DeviceDataRecord> Record1;
    std::optional<qint64> RecordCount;
    std::optional<float> MeanKineticTemp;
    std::optional<float> MeanKineticHumi;
    std::optional<qint64> ElapsedTime; // seconds
    std::optional<float> MaxTemp;
    std::optional<float> MinTemp;
    std::optional<float> AvgTemp;
    std::optional<qint64> PreShadowData;
    std::optional<float> MaxHumi;
    std::optional<float> MinHumi;
    std::optional<float> AvgHumi;
    std::optional<DeviceDataRecord> lastRecord;
    std::optional<DeviceDataRecord> tempAlarmRecord;
    std::optional<DeviceDataRecord> humiAlarmRecord;

    // Per zone: state (1 alarm raised, 0 not), time of the first excursion, seconds beyond
    // the limit, number of excursions.
    std::optional<qint64> TH1State;
    std::optional<QDateTime> TH1StartTime;
    std::optional<qint64> TH1Times;
    std::optional<qint64> TH1Count;
    std::optional<qint64> TH2State;
    std::optional<QDateTime> TH2StartTime;
    std::optional<qint64> TH2Times;
    std::optional<qint64> TH2Count;
    std::optional<qint64> TH3State;
    std::optional<QDateTime> TH3StartTime;
    std::optional<qint64> TH3Times;
    std::optional<qint64> TH3Count;
    std::optional<qint64> TL1State;
    std::optional<QDateTime> TL1StartTime;
    std::optional<qint64> TL1Times;
    std::optional<qint64> TL1Count;
    std::optional<qint64> TL2State;
    std::optional<QDateTime> TL2StartTime;
    std::optional<qint64> TL2Times;
    std::optional<qint64> TL2Count;
    std::optional<qint64> HHState;
    std::optional<QDateTime> HHStartTime;
    std::optional<qint64> HHTimes;
    std::optional<qint64> HHCount;
    std::optional<qint64> HLState;
    std::optional<QDateTime> HLStartTime;
    std::optional<qint64> HLTimes;
    std::optional<qint64> HLCount;

    std::optional<qint64> TempNormal; // seconds within all temperature limits
    std::optional<qint64> HumiNormal; // seconds within the humidity limits

    // The marked-record slots of the USB statistics block.
    std::optional<DeviceDataRecord> tagRecord1;
    std::optional<DeviceDataRecord> tagRecord2;
    std::optional<DeviceDataRecord> tagRecord3;
    std::optional<DeviceDataRecord> tagRecord4;
    std::optional<DeviceDataRecord> tagRecord5;
    std::optional<DeviceDataRecord> tagRecord6;
    std::optional<DeviceDataRecord> tagRecord7;
    std::optional<DeviceDataRecord> tagRecord8;
    std::optional<DeviceDataRecord> tagRecord9;
    std::optional<DeviceDataRecord> tagRecord10;
    // Not filled by anything here and not archived; the Device keeps the marked records.
    std::optional<DeviceDataRecordList> TagRecordList;

    // The four values of one zone, for code that walks all seven.
    struct Zone
    {
        std::optional<qint64> &State;
        std::optional<QDateTime> &StartTime;
        std::optional<qint64> &Times;
        std::optional<qint64> &Count;
    };
    struct ConstZone
    {
        const std::optional<qint64> &State;
        const std::optional<QDateTime> &StartTime;
        const std::optional<qint64> &Times;
        const std::optional<qint64> &Count;
    };
    Zone zone(AlarmZone which);
    ConstZone zone(AlarmZone which) const;
    static QString zoneName(AlarmZone which); // "TH1" ... "HL"

    // The ten slots in order, tagRecord1 first.
    std::array<std::optional<DeviceDataRecord> *, 10> tagRecordSlots();
    std::array<const std::optional<DeviceDataRecord> *, 10> tagRecordSlots() const;

    // True when any zone state is set and not zero.
    bool isAnyAlert() const;

    // Every time of the recording the statistics hold: start, start and stop of recording,
    // the zones' first excursions and the dates of the records they keep (first, last,
    // first-alarm and marked records, the marked-record list).
    void forEachRecordingTime(const std::function<void(std::optional<QDateTime> &)> &visit);

    // A deep copy: the parameter set, the records and the marked-record list are copies.
    DeviceStatistics copy() const;

    // --- The logger's own statistics ------------------------------------------------------

    // The 600-byte USB statistics block, general layout (a shorter buffer reads as if
    // zero-filled). The parameter set is read for `actualNumber` only; `config` is not set.
    // `model` is the logger's catalogue row: its layout flags say whether the block carries
    // the record count and whether firmware 1.3 has a layout of its own.
    static DeviceStatistics initWithBuf(QByteArrayView block, const DeviceConfig &deviceConfig,
                                        const ModelDescriptor *model);
    // The same block as firmware 1.3 lays it out on the models that have a 1.3 layout; other
    // models read the general layout.
    static DeviceStatistics initWithBuf13(QByteArrayView block, const DeviceConfig &deviceConfig,
                                          const ModelDescriptor *model);
    void fromBuf(QByteArrayView block, bool is13, const DeviceConfig &deviceConfig, const ModelDescriptor *model);
    // Whether a logger's firmware is version 1.3, which selects `initWithBuf13`.
    static bool isFirmware13(const DeviceConfig &deviceConfig);

    // Extremes, averages and mean kinetic values of a serial logger's additional-settings
    // reply. The logger keeps Celsius: for a Fahrenheit logger the temperatures (and, on a
    // logger whose second channel is a temperature probe, the second channel too) are
    // converted as its samples are.
    void fromComBuf(QByteArrayView reply, bool fahrenheit = false, bool secondChannelIsTemperature = false);

    // --- Statistics computed from samples --------------------------------------------------

    // Counts the valid samples beyond the two pairs of limits, notes the first excursion of
    // TH1, TL1, HH and HL while its start time is empty, picks the earliest alarm record of
    // each channel and computes the mean kinetic temperature; unless `onlyAlarm`, also
    // minimum, maximum and average per channel. The validity limit and the unit come from
    // `config`.
    void fromData(const DeviceDataRecordList &records, bool onlyAlarm, float tempH, float tempL, float humiH,
                  float humiL);

    // --- Archive -----------------------------------------------------------------------------

    static const QString &archiveClassName();
    // The archive's keys; the values by position of this table are what an archive holds.
    static const ArchiveKeyTable &archiveKeyTable();
    void toArchiveFields(ArchiveFields *fields) const;
    static DeviceStatistics fromArchiveFields(const ArchiveFields &fields);
    ArchiveObjectPtr toArchiveObject() const;
    static DeviceStatistics fromArchiveObject(const ArchiveObject &object);
    // Registers the class and its keys with ArchiveClassRegistry (idempotent); call before
    // unarchiving.
    static void registerArchiveClass();
};
