/*
 * Lays several readings side by side in one workbook. The entry function at the end creates the
 * sheets in order and gives reading k its own columns: two on the overview sheet, three on the
 * data sheet. On the overview sheet the readings fill the same fixed rows, and a quantity that
 * does not apply gets the not-available text, so one row compares the same thing across readings.
 * On the data sheet the records inside the filter are packed below two heading rows. Each reading
 * starts again at the top rows, so the book must not be a streamed one.
 */
#include "reports/xlsx/OverviewWorkbook.h"

#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/DeviceDict.h"
#include "devices/codecs/DurationText.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/PlainText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "reports/common/DisplayDates.h"
#include "reports/xlsx/ReadingFacts.h"
#include "reports/xlsx/ReportFormats.h"
#include "reports/xlsx/XlsxSheet.h"

using namespace Qt::StringLiterals;
namespace Values = ReportValues;
using ReportValues::SampleState;

namespace {

// "设备名称1:<serial><trip number>", heading of a reading on both sheets.
QString readingHeading(const Device &device, int position)
{
    // The config must be set; an absent serial simply adds nothing after the colon.
    const DeviceConfig &c = *device.config;
    return localizedString(u"设备名称"_s) + QString::number(position) + u":"_s + c.Serial.value_or(QString())
           + PlainText::shown(c.TravelNum.value_or(QString()));
}

// An alarm zone as the overview's five blocks list it. Which of its quantities a serial
// logger shows: the delay and the time never, the count and the state for limit 1 and
// humidity only.
struct OverviewZone
{
    QString label;
    // Null, like `delay`, for the ideal zone. Each block tests `limit` first, so the ideal zone's
    // `delay` and `zone` are not read and its `zone` value is only a filler.
    DeviceConfig::Decimal DeviceConfig::*limit;
    DeviceConfig::Integer DeviceConfig::*delay;
    AlarmZone zone;
    bool humidity;
    // Passed negated as the `usbOnly` argument of `shown`: false withholds the count and the state
    // from a serial logger.
    bool countForSerial;
};

// Writes one reading into columns 2k and 2k + 1: k = 2 takes columns 4 and 5 and is headed as
// reading 3. The device's config and statistics must both be set, since the constructor
// dereferences them.
class OverviewColumn
{
public:
    OverviewColumn(XlsxSheet &sheet, const ReportFormats &formats, const DisplayDates &dates, const Device &device, int k)
        : s(sheet)
        , f(formats)
        , dates(dates)
        , facts(device)
        , c(facts.config)
        , st(*device.statistics)
        , dict(*DeviceDict::sharedInstance())
        , label(lxw_col_t(2 * k))
        , value(lxw_col_t(2 * k + 1))
        , position(k + 1)
    {
    }

    // The row numbers are literals, so inserting a line means renumbering those below it,
    // including the heading rows in `zoneBlocks`.
    void write()
    {
        const bool usb = facts.usb;
        const QString na = Values::notAvailable();
        heading(2, readingHeading(facts.device, position));
        heading(3, localizedString(u"设备信息"_s));
        row(4, localizedString(u"设备型号"_s), facts.device.deviceName().value_or(QString()));
        row(5, localizedString(u"记录间隔"_s), DurationText::formatInterval(c.Interval));
        row(6, localizedString(u"温度单位"_s), Values::settingTemperatureUnit(c));
        row(7, localizedString(u"探头类型"_s), Values::probeText(facts.device));
        row(8, localizedString(u"启动模式"_s), usb ? dict.getStartType(Values::optionCode(c.StartMode)) : na);
        row(9, localizedString(u"重复启动"_s), usb ? dict.getDeviceSwitch(Values::optionCode(c.MultiBoot)) : na);
        row(10, localizedString(u"固件版本"_s), Values::firmwareText(c));
        row(11, localizedString(u"启动延时"_s), DurationText::formatDelay(c.StartDelay));
        row(12, localizedString(u"允许暂停"_s), usb ? dict.getDeviceSwitch(Values::optionCode(c.AllowPause)) : na);
        row(13, localizedString(u"时区"_s), usb ? Values::zoneText(c.TimeZone, c.TimeZoneMin) : na);
        // Only the lowest bit of the stop mode counts here: 3 & 1 is 1, 2 & 1 is 0. For a serial
        // logger the line is read from `AllowPause` instead.
        row(14, localizedString(u"按键停止"_s),
            usb ? dict.getDeviceSwitch(Values::optionCode(c.StopMode) & 1) : dict.getComDeviceSwitch(Values::optionCode(c.AllowPause)));
        row(15, localizedString(u"存储方式"_s), usb ? na : dict.getStorageMode(Values::optionCode(c.StorageMode)));
        row(16, localizedString(u"报警音"_s), usb ? na : dict.getAlarmTone(Values::optionCode(c.Alarmtone)));
        row(17, localizedString(u"提示音设置"_s), usb ? na : dict.getComDeviceSwitch(Values::optionCode(c.KeyTone)));
        row(18, localizedString(u"间隔缩短"_s), usb ? na : dict.getComDeviceSwitch(Values::optionCode(c.IntervalShortened)));
        heading(19, localizedString(u"行程描述"_s));
        row(20, localizedString(u"行程编码"_s), usb ? PlainText::shown(c.TravelNum.value_or(QString())) : na);
        row(21, localizedString(u"行程描述"_s), PlainText::shownLines(c.TravelDesc.value_or(QString())));
        heading(22, localizedString(u"概述"_s));
        row(23, localizedString(u"最大值"_s), statisticsFigure(st.MaxTemp, st.MaxHumi));
        row(24, localizedString(u"最小值"_s), statisticsFigure(st.MinTemp, st.MinHumi));
        row(25, localizedString(u"平均值"_s), statisticsFigure(st.AvgTemp, st.AvgHumi));
        row(26, localizedString(u"平均动力学温度 (MKT)"_s), Values::temperatureFigure(st.MeanKineticTemp, facts.rules, facts.unit));
        row(27, localizedString(u"停止模式（实际）"_s), usb ? dict.getStopModeActual(Values::optionCode(c.StopModeActual)) : na);
        const QString setStop = (Values::optionCode(c.StopMode) & 1) ? localizedString(u"按键停止"_s) : localizedString(u"软件停止"_s);
        row(28, localizedString(u"停止模式(设置)"_s), usb ? setStop : na);
        s.text(29, label, localizedString(u"当前条数"_s), f.body);
        // Counts the whole reading, not the filtered part, and so do the dates below. This is the
        // one value written as a number cell.
        s.number(29, value, double(facts.device.RecordList.size()), f.body);
        const DeviceDataRecordList &all = facts.device.RecordList;
        // The date is absent both for an empty list and for a record that carries none; the cell
        // then shows the not-available text.
        const std::optional<QDateTime> first = all.isEmpty() ? std::nullopt : all.first().date;
        const std::optional<QDateTime> last = all.isEmpty() ? std::nullopt : all.last().date;
        row(30, localizedString(u"首条记录时间"_s), first ? dates.text(first) : na);
        row(31, localizedString(u"末条记录时间"_s), last ? dates.text(last) : na);
        const std::optional<qint64> period = Values::periodSeconds(first, last);
        row(32, localizedString(u"记录周期"_s), period ? Values::daysDuration(*period) : na);
        const auto alarmTime = [&](const std::optional<DeviceDataRecord> &record) {
            const std::optional<QDateTime> when = Values::firstAlarmTime(record);
            return when ? dates.text(when) : na;
        };
        row(33, localizedString(u"首次报警(温度)"_s), alarmTime(st.tempAlarmRecord));
        row(34, localizedString(u"首次报警(湿度)"_s), alarmTime(st.humiAlarmRecord));
        zoneBlocks();
    }

private:
    void heading(lxw_row_t r, const QString &text) { s.merge(r, label, value, text, f.title); }
    void row(lxw_row_t r, const QString &name, const QString &text)
    {
        s.text(r, label, name, f.body);
        s.text(r, value, text, f.body);
    }

    // Joins temperature and second channel as "first/second", or gives the temperature alone when
    // the reading shows no humidity.
    QString statisticsFigure(const std::optional<float> &temperature, const std::optional<float> &humidity) const
    {
        const QString first = Values::temperatureFigure(temperature, facts.rules, facts.unit);
        if (!facts.humidityShown)
            return first;
        return first + u"/"_s + Values::secondFigure(humidity, facts.rules, facts.unit);
    }

    // Five blocks list the same eight zones. Each takes a heading row and eight zone rows, hence
    // headings nine rows apart (35, 44, 53, 62, 71) and a last row of 79. A ninth zone would land
    // on the next block's heading, so the heading rows must move whenever the list grows.
    void zoneBlocks()
    {
        const QList<OverviewZone> zones = {
            {localizedString(u"高于3:(温度)"_s), &DeviceConfig::TempAlarmHigh3, &DeviceConfig::TempAlarmHighDelay3, AlarmZone::TH3, false, false},
            {localizedString(u"高于2:(温度)"_s), &DeviceConfig::TempAlarmHigh2, &DeviceConfig::TempAlarmHighDelay2, AlarmZone::TH2, false, false},
            {localizedString(u"高于1:(温度)"_s), &DeviceConfig::TempAlarmHigh1, &DeviceConfig::TempAlarmHighDelay1, AlarmZone::TH1, false, true},
            {localizedString(u"理想区域"_s), nullptr, nullptr, AlarmZone::TH1, false, false},
            {localizedString(u"低于1:(温度)"_s), &DeviceConfig::TempAlarmLow1, &DeviceConfig::TempAlarmLowDelay1, AlarmZone::TL1, false, true},
            {localizedString(u"低于2:(温度)"_s), &DeviceConfig::TempAlarmLow2, &DeviceConfig::TempAlarmLowDelay2, AlarmZone::TL2, false, false},
            {localizedString(u"高于1:(湿度)"_s), &DeviceConfig::HumiAlarmHigh, &DeviceConfig::HumiAlarmHighDelay, AlarmZone::HH, true, true},
            {localizedString(u"低于1:(湿度)"_s), &DeviceConfig::HumiAlarmLow, &DeviceConfig::HumiAlarmLowDelay, AlarmZone::HL, true, true},
        };
        const QString na = Values::notAvailable();
        const QString unit = Values::settingTemperatureUnit(c);
        // Whether a quantity applies: the zone has a limit, that limit is in use and, with
        // `usbOnly`, the reading is from the USB family. The null test must come first, because
        // applying a null member pointer is undefined behaviour.
        const auto shown = [&](const OverviewZone &z, bool usbOnly) {
            return z.limit && c.isLimitInUse(c.*(z.limit)) && (facts.usb || !usbOnly);
        };
        const auto block = [&](lxw_row_t headingRow, const QString &title, const auto &quantity) {
            heading(headingRow, title);
            lxw_row_t r = headingRow;
            for (const OverviewZone &z : zones) {
                ++r;
                row(r, z.label, quantity(z));
            }
        };

        block(35, localizedString(u"报警音"_s), [&](const OverviewZone &z) {
            if (!shown(z, false))
                return na;
            // A humidity zone takes the unit of the second channel, which depends on whether that
            // channel holds a temperature.
            const QString limitUnit = z.humidity ? Values::secondChannelUnit(facts.rules.secondTemperature, unit) : unit;
            return Values::decimalWithUnit(*(c.*(z.limit)), limitUnit);
        });
        block(44, localizedString(u"报警延时"_s), [&](const OverviewZone &z) {
            // A serial logger gets the not-available text even for a limit in use. For the USB
            // family a limit without a delay counts as a delay of 0.
            return shown(z, true) ? Values::daysDuration(qint32((c.*(z.delay)).value_or(0))) : na;
        });
        block(53, localizedString(u"超限时长"_s), [&](const OverviewZone &z) {
            // The ideal zone has no limit to test, so its time comes straight from the temperature
            // statistics, for both families. In the other four blocks its row shows the
            // not-available text.
            if (!z.limit)
                return Values::daysDuration(qint32(st.TempNormal.value_or(0)));
            return shown(z, true) ? Values::daysDuration(qint32(st.zone(z.zone).Times.value_or(0))) : na;
        });
        block(62, localizedString(u"超限次数"_s), [&](const OverviewZone &z) {
            // For a serial logger, high 1 passes `usbOnly` as false and shows its count, while
            // high 2 passes true and shows the not-available text.
            return shown(z, !z.countForSerial) ? QString::number(qint32(st.zone(z.zone).Count.value_or(0))) : na;
        });
        block(71, localizedString(u"报警状态"_s), [&](const OverviewZone &z) {
            if (!shown(z, !z.countForSerial))
                return na;
            // Any state other than 1 reads as normal.
            return st.zone(z.zone).State == 1 ? localizedString(u"报警"_s) : localizedString(u"正常"_s);
        });
    }

    XlsxSheet &s;
    const ReportFormats &f;
    const DisplayDates &dates;
    // Must stay declared before `c`, which is bound to `facts.config`: members are initialised in
    // declaration order, whatever order the constructor lists them in.
    const ReadingFacts facts;
    const DeviceConfig &c;
    const DeviceStatistics &st;
    const DeviceDict &dict;
    const lxw_col_t label;
    const lxw_col_t value;
    const int position;
};

// Reading k takes columns 3k to 3k + 2, so k = 1 starts at column 3. Records begin at row 2; those
// of two readings on the same row share a position in their lists, not a time.
void writeDataColumns(XlsxSheet &s, const ReportFormats &f, const DisplayDates &dates, const Device &device, int k,
                      const std::optional<QDateTime> &filterStart, const std::optional<QDateTime> &filterEnd)
{
    const ReadingFacts facts(device);
    const lxw_col_t time = lxw_col_t(3 * k), temperature = time + 1, humidity = time + 2;
    s.merge(0, time, humidity, readingHeading(device, k + 1), f.title);
    s.text(1, time, localizedString(u"时间"_s), f.body);
    s.text(1, temperature, localizedString(u"温度"_s) + u"("_s + facts.unit + u")"_s, f.body);
    // The third column may hold a second temperature. Its heading is written even when the reading
    // shows no humidity and the cells below stay empty.
    if (facts.rules.secondTemperature)
        s.text(1, humidity, localizedString(u"温度"_s) + u"("_s + facts.unit + u")"_s, f.body);
    else
        s.text(1, humidity, localizedString(u"湿度"_s) + u"(%RH)"_s, f.body);

    // The value is dereferenced only in the `Reading` state, which must therefore imply that it is
    // set.
    const auto cellText = [](SampleState state, const std::optional<float> &v) {
        return state == SampleState::Reading ? Values::decimalLatin1(*v) : Values::sampleStateText(state).toUtf8();
    };
    lxw_row_t r = 1;
    for (const DeviceDataRecord &record : device.RecordList) {
        // A skipped record does not advance `r`, so the filter leaves no gaps. A record without a
        // date passes both bounds.
        if (record.date && filterStart && *record.date < *filterStart)
            continue;
        // Records are in time order: the first one past the end closes this reading.
        if (record.date && filterEnd && *record.date > *filterEnd)
            break;
        ++r;
        const QByteArray when = dates.text(record.date).toUtf8();
        s.utf8(r, time, when.constData(), f.body);
        const QByteArray t = cellText(Values::temperatureState(record, facts.rules), record.Temperature);
        s.utf8(r, temperature, t.constData(), f.body);
        if (facts.humidityShown) {
            const QByteArray h = cellText(Values::humidityState(record, facts.rules), record.Humidity);
            s.utf8(r, humidity, h.constData(), f.body);
        }
    }
}

} // namespace

void writeOverviewWorkbook(XlsxBook &book, const QList<const Device *> &readings, const QString &imgPath,
                           const std::optional<QDateTime> &filterStart, const std::optional<QDateTime> &filterEnd)
{
    XlsxSheet overview(book, book.addSheet(localizedString(u"概述"_s)));
    const ReportFormats formats = ReportFormats::titleAndBody(book);
    overview.protect();
    overview.setColumns(0, 5, 35);
    const DisplayDates dates;
    // Three readings give 5. An empty list would give -1, which the unsigned column type turns
    // into a very large number, so at least one reading is required.
    const lxw_col_t lastColumn = lxw_col_t(2 * readings.size() - 1);
    overview.merge(0, 0, lastColumn, localizedString(u"数据报告"_s), formats.title);
    overview.merge(1, 0, lastColumn, Values::creationLine(dates.text(QDateTime::currentDateTime())), formats.title);
    for (int k = 0; k < readings.size(); ++k)
        OverviewColumn(overview, formats, dates, *readings[k], k).write();

    XlsxSheet data(book, book.addSheet(localizedString(u"数据表"_s)));
    // The filter reaches only this sheet; the overview above describes the whole readings.
    for (int k = 0; k < readings.size(); ++k)
        writeDataColumns(data, formats, dates, *readings[k], k, filterStart, filterEnd);

    XlsxSheet graph(book, book.addSheet(localizedString(u"曲线"_s)));
    graph.insertPicture(imgPath);
}
