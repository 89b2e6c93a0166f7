/*
 * Writes the alarm, statistics and record tables one below the other on a sheet. The row number
 * links them: each function takes the row where the previous part ended, moves down before it
 * writes, and returns the last row it used. The alarm and record tables are built by short-lived
 * writer objects, the statistics by a plain function. Rows are written strictly from top to
 * bottom, which a workbook in constant-memory mode depends on, so a new row has to go in at its
 * place in the sequence. The device's statistics must be present for the statistics table and for
 * an alarm table that has zones.
 */
#include "reports/xlsx/ReportTables.h"

#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/i18n/LocalizedStringManager.h"

using namespace Qt::StringLiterals;
namespace Values = ReportValues;
using ReportValues::SampleState;

namespace {

using namespace SheetColumn;

// One alarm zone with a limit, as the alarm table lists it.
struct LimitZone
{
    QString label;
    // These pointers to members name fields of DeviceConfig without naming an object. zoneRow
    // applies them to the configuration of the reading, so one method can write any zone.
    DeviceConfig::Decimal DeviceConfig::*limit;
    DeviceConfig::Integer DeviceConfig::*delay;
    DeviceConfig::Integer DeviceConfig::*type;
    AlarmZone zone;
    // Chooses the unit behind the limit: that of the second channel when true, otherwise the
    // temperature unit.
    bool humidity;
};

QString stateText(bool alarm)
{
    return alarm ? localizedString(u"报警"_s) : localizedString(u"正常"_s);
}

// Writes the alarm table in one call of write(). R is the last row used, and the row methods raise
// it before they write, so their order in write() is the order on the sheet.
class AlarmTableWriter
{
public:
    AlarmTableWriter(XlsxSheet &sheet, const ReportFormats &formats, const ReadingFacts &facts, lxw_row_t row)
        : s(sheet)
        , f(formats)
        , facts(facts)
        , c(facts.config)
        , R(row)
    {
    }

    lxw_row_t write()
    {
        ++R;
        // A missing or zero temperature alarm type replaces the whole table, humidity zones
        // included, with one "no alarm" line. Starting from row 10, row 11 stays blank, the line
        // goes on row 12 and 12 is returned.
        if (c.TempAlarmType.value_or(0) == 0) {
            ++R;
            s.text(R, A, localizedString(u"无报警"_s), f.body);
            return R;
        }
        const LimitZone high3{localizedString(u"高于3:"_s), &DeviceConfig::TempAlarmHigh3, &DeviceConfig::TempAlarmHighDelay3,
                              &DeviceConfig::TH3Type, AlarmZone::TH3, false};
        const LimitZone high2{localizedString(u"高于2:"_s), &DeviceConfig::TempAlarmHigh2, &DeviceConfig::TempAlarmHighDelay2,
                              &DeviceConfig::TH2Type, AlarmZone::TH2, false};
        const LimitZone high1{localizedString(u"高于1:"_s), &DeviceConfig::TempAlarmHigh1, &DeviceConfig::TempAlarmHighDelay1,
                              &DeviceConfig::TH1Type, AlarmZone::TH1, false};
        const LimitZone low1{localizedString(u"低于1:"_s), &DeviceConfig::TempAlarmLow1, &DeviceConfig::TempAlarmLowDelay1,
                             &DeviceConfig::TL1Type, AlarmZone::TL1, false};
        const LimitZone low2{localizedString(u"低于2:"_s), &DeviceConfig::TempAlarmLow2, &DeviceConfig::TempAlarmLowDelay2,
                             &DeviceConfig::TL2Type, AlarmZone::TL2, false};
        const LimitZone humiHigh{localizedString(u"高于1:"_s), &DeviceConfig::HumiAlarmHigh, &DeviceConfig::HumiAlarmHighDelay,
                                 &DeviceConfig::HHType, AlarmZone::HH, true};
        const LimitZone humiLow{localizedString(u"低于1:"_s), &DeviceConfig::HumiAlarmLow, &DeviceConfig::HumiAlarmLowDelay,
                                &DeviceConfig::HLType, AlarmZone::HL, true};
        // Taken only after the "no alarm" return, so a reading without alarms gets through this
        // table without statistics.
        const auto &stats = *facts.device.statistics;

        // USB loggers list three high and two low zones with delay, time, count and state. Other
        // devices list one zone on each side and fill only the limit and the state, which stays in
        // column E so that both layouts line up.
        if (facts.usb) {
            s.text(R, A, localizedString(u"报警"_s), f.section);
            s.text(R, B, localizedString(u"报警延时"_s), f.section);
            s.text(R, C, localizedString(u"超限时长"_s), f.section);
            s.text(R, D, localizedString(u"超限次数"_s), f.section);
            s.text(R, E, localizedString(u"报警状态"_s), f.section);
            zoneRow(high3);
            zoneRow(high2);
            zoneRow(high1);
            // The ideal range sits between the high and the low zones, so the table runs from the
            // highest limit down to the lowest.
            idealRow(stats.TempNormal, true);
            zoneRow(low1);
            zoneRow(low2);
        } else {
            s.text(R, A, localizedString(u"报警"_s), f.section);
            s.text(R, E, localizedString(u"报警状态"_s), f.section);
            zoneRow(high1);
            idealRow(stats.TempNormal, true);
            zoneRow(low1);
        }
        if (facts.humidityShown) {
            zoneRow(humiHigh);
            // The time in range is shown only when the device has a humidity channel of its own
            // accord, even though the row itself depends on humidityShown.
            idealRow(stats.HumiNormal, facts.device.hasHumidity());
            zoneRow(humiLow);
        }
        return R;
    }

private:
    void zoneRow(const LimitZone &z)
    {
        ++R;
        const DeviceConfig::Decimal &limit = c.*(z.limit);
        // A switched-off zone keeps its row but shows the label alone, with no state. The limit is
        // dereferenced further down, so a limit without a value has to end here.
        if (Values::isLimitSwitchedOff(limit, facts.rules.sentinel)) {
            s.text(R, A, z.label, f.body);
            return;
        }
        const DeviceStatistics::ConstZone values = std::as_const(*facts.device.statistics).zone(z.zone);
        // Only state 1 is an alarm. The alarm format then covers the whole row, and it is the same
        // one for high and low zones.
        const bool alarm = values.State == 1;
        lxw_format *format = alarm ? f.high : f.body;
        const QString unit = z.humidity ? Values::secondChannelUnit(facts.rules.secondTemperature, facts.unit) : facts.unit;
        s.text(R, A, z.label + u"  "_s + Values::decimalWithUnit(*limit, unit), format);
        if (facts.usb) {
            // A missing or zero type reads as "single", any other value as "cumulative". The word
            // follows the delay in brackets, and a missing delay counts as 0.
            const QString kind = (c.*(z.type)).value_or(0) == 0 ? localizedString(u"单一"_s) : localizedString(u"累积"_s);
            s.text(R, B, u"%1(%2)"_s.arg(Values::daysDuration(qint32((c.*(z.delay)).value_or(0))), kind), format);
            s.text(R, C, Values::daysDuration(qint32(values.Times.value_or(0))), format);
            s.text(R, D, QString::number(qint32(values.Count.value_or(0))), format);
        }
        s.text(R, E, stateText(alarm), format);
    }

    // Writes the row for the range between the limits. It has no limit and no alarm state, so
    // column B says "unlimited" and column E stays empty. A missing time is shown as a duration of
    // 0.
    void idealRow(const std::optional<qint64> &normal, bool showTime)
    {
        ++R;
        s.text(R, A, localizedString(u"理想区域:"_s), f.body);
        s.text(R, B, localizedString(u"不限"_s), f.body);
        if (facts.usb && showTime)
            s.text(R, C, Values::daysDuration(qint32(normal.value_or(0))), f.body);
    }

    XlsxSheet &s;
    const ReportFormats &f;
    const ReadingFacts &facts;
    const DeviceConfig &c;
    lxw_row_t R;
};

// The temperature figure, followed by the humidity (or second temperature) figure where
// the reading has that channel. The statistics hold the second channel in the unit of its
// samples already, so it is shown as it stands.
QString statisticsFigure(const ReadingFacts &facts, const std::optional<float> &temperature,
                         const std::optional<float> &humidity)
{
    const QString first = Values::temperatureFigure(temperature, facts.rules, facts.unit);
    if (!facts.humidityShown)
        return first;
    // Both figures share one cell, parted by a slash, with the temperature first.
    return first + u"/"_s + Values::secondFigure(humidity, facts.rules, facts.unit);
}

} // namespace

lxw_row_t writeAlarmTable(XlsxSheet &sheet, const ReportFormats &formats, const ReadingFacts &facts, lxw_row_t row)
{
    return AlarmTableWriter(sheet, formats, facts, row).write();
}

// Fills label and value pairs in columns A and B on the left and D and E on the right. Starting
// from row 20, the title goes on row 21 and the five rows of figures on 22 to 26. A shown second
// channel adds row 27, so the returned row is 26 or 27.
lxw_row_t writeStatistics(XlsxSheet &s, const ReportFormats &f, const ReadingFacts &facts, const DisplayDates &dates,
                          bool recomputed, const DeviceDataRecordList &list, lxw_row_t R)
{
    const DeviceStatistics &st = *facts.device.statistics;
    // Captures R by reference, so a pair lands on whatever row R has reached when it is called.
    const auto pair = [&](lxw_col_t col, const QString &label, const QString &value) {
        s.text(R, col, label, f.body);
        s.text(R, col + 1, value, f.body);
    };

    ++R;
    s.merge(R, A, E, recomputed ? localizedString(u"统计信息(重新计算)"_s) : localizedString(u"统计信息"_s), f.section);
    ++R;
    pair(A, localizedString(u"最大值"_s), statisticsFigure(facts, st.MaxTemp, st.MaxHumi));
    pair(D, localizedString(u"首条记录时间"_s), dates.text(list.first().date));
    ++R;
    pair(A, localizedString(u"最小值"_s), statisticsFigure(facts, st.MinTemp, st.MinHumi));
    pair(D, localizedString(u"末条记录时间"_s), dates.text(list.last().date));
    ++R;
    pair(A, localizedString(u"平均值"_s), statisticsFigure(facts, st.AvgTemp, st.AvgHumi));
    // The period runs between the first and last records by position, without a search for the
    // earliest or latest date. If it cannot be worked out, the label stays and its value is blank.
    const std::optional<qint64> period = Values::periodSeconds(list.first().date, list.last().date);
    pair(D, localizedString(u"记录周期"_s), period ? Values::daysDuration(*period) : QString());
    ++R;
    pair(A, localizedString(u"平均动力学温度 (MKT)"_s), Values::temperatureFigure(st.MeanKineticTemp, facts.rules, facts.unit));
    s.text(R, D, localizedString(u"数据总数"_s), f.body);
    // Counts all records of the reading, while the count one row below covers only the records
    // passed in. The two differ when just a part is exported.
    s.number(R, E, double(facts.device.RecordList.size()), f.body);
    ++R;
    // A channel that never alarmed shows the "not available" text instead of a blank cell.
    const auto alarmTime = [&dates](const std::optional<DeviceDataRecord> &record) {
        const std::optional<QDateTime> when = Values::firstAlarmTime(record);
        return when ? dates.text(when) : Values::notAvailable();
    };
    pair(A, localizedString(u"首次报警(温度)"_s), alarmTime(st.tempAlarmRecord));
    s.text(R, D, localizedString(u"当前条数"_s), f.body);
    s.number(R, E, double(list.size()), f.body);
    if (facts.humidityShown) {
        ++R;
        pair(A, localizedString(u"首次报警(湿度)"_s), alarmTime(st.humiAlarmRecord));
    }
    return R;
}

namespace {

// Writes the record table. Whatever is the same for all records (colour limits, the lookup of
// marked records, the state texts) is prepared once in the constructor, which keeps the loop over
// a long list short.
class RecordTableWriter
{
public:
    RecordTableWriter(XlsxSheet &sheet, const ReportFormats &formats, const ReadingFacts &facts, const DisplayDates &dates)
        : s(sheet)
        , f(formats)
        , facts(facts)
        , dates(dates)
        , limits(Values::ColourLimits::forConfig(facts.config))
        , marks(facts.device.TagRecordList)
    {
        // Translates the states that replace a figure and keeps them as UTF-8, ready for the
        // cells. Reading is left out because valueCell writes the value itself then. A new state
        // needs an entry here, or its cells would be blank.
        for (SampleState state : {SampleState::NoValue, SampleState::LowBattery, SampleState::NoProbe,
                                  SampleState::Paused, SampleState::Fault})
            stateTexts[int(state)] = Values::sampleStateText(state).toUtf8();
    }

    lxw_row_t write(const DeviceDataRecordList &list, lxw_row_t R)
    {
        ++R;
        s.text(R, A, localizedString(u"序号"_s), f.body);
        s.text(R, B, localizedString(u"时间"_s), f.body);
        s.text(R, C, localizedString(u"温度"_s) + facts.unit, f.body);
        // Column D is headed as a temperature when the second channel is one, else as humidity
        // when that is shown. With neither it gets no heading.
        if (facts.rules.secondTemperature)
            s.text(R, D, localizedString(u"温度"_s) + facts.unit, f.body);
        else if (facts.humidityShown)
            s.text(R, D, localizedString(u"湿度"_s) + u"%RH"_s, f.body);

        const bool temperature = facts.device.hasTemperature();
        const bool humidity = facts.device.hasHumidity();
        // Raised before use, so the first record is number 1. It is a double because number cells
        // take one.
        double n = 0;
        for (const DeviceDataRecord &record : list) {
            ++R;
            s.number(R, A, ++n, f.body);
            const QByteArray when = dates.text(record.date).toUtf8();
            s.utf8(R, B, when.constData(), f.body);
            // The mark belongs to the record, so it colours the cells of both channels.
            const bool marked = marks.contains(record);
            if (temperature)
                valueCell(R, C, record.Temperature, Values::temperatureState(record, facts.rules),
                          limits.temperatureHigh, limits.temperatureLow, marked);
            if (humidity)
                valueCell(R, D, record.Humidity, Values::humidityState(record, facts.rules), limits.humidityHigh,
                          limits.humidityLow, marked);
        }
        return R;
    }

private:
    // Writes one value or the text of its state. A mark wins over the alarm colours, and these win
    // over the plain body format. The value is dereferenced for a Reading, so that state must come
    // only with a value present.
    void valueCell(lxw_row_t row, lxw_col_t col, const std::optional<float> &value, SampleState state, float high,
                   float low, bool marked)
    {
        lxw_format *format = marked ? f.mark : f.body;
        // Only readings take the alarm colours: a "no value" mark is not below any limit.
        if (state != SampleState::Reading) {
            s.utf8(row, col, stateTexts[int(state)].constData(), format);
            return;
        }
        if (!marked) {
            // A value in neither band keeps the body format.
            const Values::Band band = Values::bandOf(*value, high, low);
            if (band == Values::Band::Above)
                format = f.high;
            else if (band == Values::Band::Below)
                format = f.low;
        }
        const QByteArray text = Values::decimalLatin1(*value);
        s.utf8(row, col, text.constData(), format);
    }

    XlsxSheet &s;
    const ReportFormats &f;
    const ReadingFacts &facts;
    const DisplayDates &dates;
    Values::ColourLimits limits;
    Values::MarkedRecords marks;
    // Indexed by the state's number. The size assumes that no state has a higher number than
    // Fault.
    QByteArray stateTexts[int(SampleState::Fault) + 1];
};

} // namespace

lxw_row_t writeRecordTable(XlsxSheet &sheet, const ReportFormats &formats, const ReadingFacts &facts,
                           const DisplayDates &dates, const DeviceDataRecordList &list, lxw_row_t row)
{
    return RecordTableWriter(sheet, formats, facts, dates).write(list, row);
}
