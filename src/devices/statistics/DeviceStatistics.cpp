/*
 * Gives uniform access to the statistics' seven alarm zones and ten marked-record slots, which are
 * stored as separate members. A table of member pointers, indexed by the zone's enum value, lets
 * the alert check and the walk over times loop instead of naming each member. The walk hands out
 * the stored times themselves, so a visitor can change them in place. Copying reuses the slot
 * arrays to pair source and target.
 */
#include "devices/statistics/DeviceStatistics.h"

#include "devices/DeviceConfig.h"

namespace {

struct ZoneMembers
{
    std::optional<qint64> DeviceStatistics::*State;
    std::optional<QDateTime> DeviceStatistics::*StartTime;
    std::optional<qint64> DeviceStatistics::*Times;
    std::optional<qint64> DeviceStatistics::*Count;
};

const ZoneMembers &membersOf(AlarmZone which)
{
    using S = DeviceStatistics;
    // Rows must stay in the order of AlarmZone, because the enum value is the index: TL1 has value
    // 3 and takes the fourth row. A new zone needs a row here, a name in zoneName() and an entry
    // in kAlarmZones.
    static const std::array<ZoneMembers, 7> members = {{
        {&S::TH1State, &S::TH1StartTime, &S::TH1Times, &S::TH1Count},
        {&S::TH2State, &S::TH2StartTime, &S::TH2Times, &S::TH2Count},
        {&S::TH3State, &S::TH3StartTime, &S::TH3Times, &S::TH3Count},
        {&S::TL1State, &S::TL1StartTime, &S::TL1Times, &S::TL1Count},
        {&S::TL2State, &S::TL2StartTime, &S::TL2Times, &S::TL2Count},
        {&S::HHState, &S::HHStartTime, &S::HHTimes, &S::HHCount},
        {&S::HLState, &S::HLStartTime, &S::HLTimes, &S::HLCount},
    }};
    return members[static_cast<size_t>(which)];
}

std::optional<DeviceDataRecord> copyOf(const std::optional<DeviceDataRecord> &record)
{
    return record ? std::optional<DeviceDataRecord>(record->copy()) : std::nullopt;
}

} // namespace

DeviceStatistics::Zone DeviceStatistics::zone(AlarmZone which)
{
    const ZoneMembers &m = membersOf(which);
    // The returned struct holds references into this object: assigning through it changes the
    // statistics, and it must not outlive them.
    return {this->*m.State, this->*m.StartTime, this->*m.Times, this->*m.Count};
}

DeviceStatistics::ConstZone DeviceStatistics::zone(AlarmZone which) const
{
    const ZoneMembers &m = membersOf(which);
    return {this->*m.State, this->*m.StartTime, this->*m.Times, this->*m.Count};
}

QString DeviceStatistics::zoneName(AlarmZone which)
{
    static const std::array<QString, 7> names = {
        QStringLiteral("TH1"), QStringLiteral("TH2"), QStringLiteral("TH3"), QStringLiteral("TL1"),
        QStringLiteral("TL2"), QStringLiteral("HH"),  QStringLiteral("HL"),
    };
    return names[static_cast<size_t>(which)];
}

std::array<std::optional<DeviceDataRecord> *, 10> DeviceStatistics::tagRecordSlots()
{
    return {&tagRecord1, &tagRecord2, &tagRecord3, &tagRecord4, &tagRecord5,
            &tagRecord6, &tagRecord7, &tagRecord8, &tagRecord9, &tagRecord10};
}

std::array<const std::optional<DeviceDataRecord> *, 10> DeviceStatistics::tagRecordSlots() const
{
    return {&tagRecord1, &tagRecord2, &tagRecord3, &tagRecord4, &tagRecord5,
            &tagRecord6, &tagRecord7, &tagRecord8, &tagRecord9, &tagRecord10};
}

bool DeviceStatistics::isAnyAlert() const
{
    for (AlarmZone which : kAlarmZones) {
        // The temporary zone struct ends with this statement, but its State refers to the member
        // itself, so the reference stays valid.
        const auto &state = zone(which).State;
        if (state.value_or(0) != 0)
            return true;
    }
    return false;
}

// The visitor is also called for absent times, so it must check before reading one. Records that
// are absent are skipped, though a present record may still pass an absent date.
void DeviceStatistics::forEachRecordingTime(const std::function<void(std::optional<QDateTime> &)> &visit)
{
    visit(StartTime);
    visit(StartRecordTime);
    visit(StopRecordTime);
    for (AlarmZone which : kAlarmZones)
        visit(zone(which).StartTime);
    const auto visitRecord = [&visit](std::optional<DeviceDataRecord> &record) {
        if (record)
            visit(record->date);
    };
    visitRecord(Record1);
    visitRecord(lastRecord);
    visitRecord(tempAlarmRecord);
    visitRecord(humiAlarmRecord);
    for (std::optional<DeviceDataRecord> *slot : tagRecordSlots())
        visitRecord(*slot);
    if (TagRecordList) {
        for (DeviceDataRecord &record : *TagRecordList)
            visit(record.date);
    }
}

DeviceStatistics DeviceStatistics::copy() const
{
    // Memberwise copying covers the plain values but leaves `config` pointing at the same
    // parameter set as the source. The lines below replace it, and the records, with copies of
    // their own.
    DeviceStatistics result = *this;
    result.config = config ? std::make_shared<DeviceConfig>(config->copy()) : nullptr;
    result.Record1 = copyOf(Record1);
    result.lastRecord = copyOf(lastRecord);
    result.tempAlarmRecord = copyOf(tempAlarmRecord);
    result.humiAlarmRecord = copyOf(humiAlarmRecord);
    auto sourceSlots = tagRecordSlots();
    auto targetSlots = result.tagRecordSlots();
    // Both arrays list the slots in the same order, so equal indexes mean the same slot; an absent
    // source slot leaves the target absent.
    for (size_t i = 0; i < sourceSlots.size(); ++i)
        *targetSlots[i] = copyOf(*sourceSlots[i]);
    DeviceDataRecordList tagged;
    if (TagRecordList) {
        tagged.reserve(TagRecordList->size());
        for (const DeviceDataRecord &record : *TagRecordList)
            tagged.append(record.copy());
    }
    // The copy always holds a list: an absent one in the source becomes an empty one here.
    result.TagRecordList = std::move(tagged);
    return result;
}
