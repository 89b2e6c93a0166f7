/*
 * Draws three blocks of the summary page from the top down: the alarm table, the statistics and
 * the graph picture. They share one SummaryCursor whose y shrinks as lines are added, so each
 * block starts where the one before it stopped. The alarm table has a detailed form, chosen by
 * usbForm, and a shorter one with just the limit and the state of each zone. The table and the
 * statistics both dereference device.statistics, which must therefore be set beforehand.
 */
#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/ModelGroups.h"
#include "devices/MyTool.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "reports/common/ReportValues.h"
#include "reports/pdf/PdfSummaryBlocks.h"

#include <QImage>
#include <QImageReader>

#include <cmath>

using Colors = PdfCanvas::Colors;

namespace {

// What zoneRow() needs to print one alarm zone. The limit, delay and type are references into the
// DeviceConfig, so a row must not outlive that config.
struct ZoneRow
{
    QString label;
    const std::optional<double> &limit;
    const std::optional<qint64> &delay;
    const std::optional<qint64> &type;
    DeviceStatistics::ConstZone zone;
    bool upper;
    bool humidity;
};

// The value an unused limit holds in the alarm table: S of the protocol generation, but
// 300 for the bridged KQ loggers whatever their generation.
double switchedOffValue(const Device &device, const DeviceConfig &config)
{
    if (ModelGroups::isBridgedKqModel(device))
        return 300;
    return config.limitSentinel();
}

// Humidity rows are shown whenever the logger measures humidity and its humidity alarm is
// set, whether or not the temperature alarm is.
bool humidityAlarmSet(const DeviceConfig &config, double switchedOff)
{
    // One sign of use is enough: a nonzero alarm type, or either limit holding something other
    // than the switched-off value.
    return config.HumiAlarmType.value_or(0) != 0 || !ReportValues::isLimitSwitchedOff(config.HumiAlarmHigh, switchedOff)
           || !ReportValues::isLimitSwitchedOff(config.HumiAlarmLow, switchedOff);
}

// Draws the alarm block once for one cursor. It keeps references to the cursor, config and
// statistics, so it is meant to live no longer than the call that draws it.
class AlarmTable
{
public:
    explicit AlarmTable(SummaryCursor &c)
        : c(c)
        , config(c.config)
        , statistics(*c.device.statistics)
        , switchedOff(switchedOffValue(c.device, c.config))
    {
    }

    void draw()
    {
        heading();
        const bool temperatureAlarm = config.TempAlarmType.value_or(0) != 0;
        const bool humidity = MyTool::supportHumidity(c.device);
        // A set temperature alarm brings the humidity rows along even when the humidity alarm is
        // unused. Both humidity limits are then switched off, and zoneRow() prints their labels
        // alone.
        const bool humidityRows = humidity && (temperatureAlarm || humidityAlarmSet(config, switchedOff));
        if (!temperatureAlarm) {
            // This line takes the place of the temperature rows; humidity rows may still follow
            // below it.
            c.y -= 12;
            c.canvas.drawText(localizedString(QStringLiteral("无报警")), Colors::black(), 8, QPointF(70, c.y));
        }
        // With no rows to show, the block ends here and the page gets no icon beside its title
        // either.
        if (!temperatureAlarm && !humidityRows)
            return;

        // Beside the title: an alarm sign when any zone alarmed.
        const QImage icon(statistics.isAnyAlert() ? QStringLiteral(":/images/alarm-old.png")
                                                  : QStringLiteral(":/images/ok-old.png"));
        c.canvas.drawImage(icon, QRectF(60, 780, 35, 35));

        if (c.usbForm)
            usbRows(temperatureAlarm, humidityRows);
        else
            serialRows(temperatureAlarm, humidityRows);
    }

private:
    void heading()
    {
        const bool usb = c.usbForm;
        if (!c.context.spanishPortugueseLayout) {
            c.y -= 20;
            c.band(localizedString(QStringLiteral("报警")), 10);
            if (usb) {
                c.label(localizedString(QStringLiteral("报警延时")), 160, 10);
                c.label(localizedString(QStringLiteral("报警类型")), 240, 10);
                c.label(localizedString(QStringLiteral("超限时长")), 300, 10);
                c.label(localizedString(QStringLiteral("超限次数")), 400, 10);
                c.label(localizedString(QStringLiteral("报警状态")), 480, 10);
            }
        } else {
            // Longer titles: a taller band, the titles wrapped into boxes.
            c.y -= 27;
            c.band(localizedString(QStringLiteral("报警")), 10, 25, 5);
            if (usb) {
                const int y = c.y;
                c.canvas.drawText(localizedString(QStringLiteral("报警延时")), Colors::black(), 10, QPointF(160, y + 5));
                // The three boxes all reach from y - 55 to y + 25, so their upper edges line up
                // however many lines each title wraps into.
                c.canvas.drawTextInRect(localizedString(QStringLiteral("超限时长")), Colors::black(), 10,
                                        QRectF(260, y - 55, 100, 80));
                c.canvas.drawTextInRect(localizedString(QStringLiteral("超限次数")), Colors::black(), 10,
                                        QRectF(370, y - 55, 100, 80));
                c.canvas.drawTextInRect(localizedString(QStringLiteral("报警状态")), Colors::black(), 10,
                                        QRectF(470, y - 55, 80, 80));
            }
        }
        // Leaves the cursor on the line of the first row, which is why usbRows() does not step
        // down before drawing it.
        c.y -= 12;
    }

    // Pairs each zone with its label, its config fields and its measured result. The two flags at
    // the end say whether it is an upper limit, which decides the alarm colour, and whether it
    // belongs to the second channel, which decides the unit.
    ZoneRow row(AlarmZone which) const
    {
        switch (which) {
        case AlarmZone::TH3:
            return {localizedString(QStringLiteral("高于3:")), config.TempAlarmHigh3, config.TempAlarmHighDelay3,
                    config.TH3Type, statistics.zone(which), true, false};
        case AlarmZone::TH2:
            return {localizedString(QStringLiteral("高于2:")), config.TempAlarmHigh2, config.TempAlarmHighDelay2,
                    config.TH2Type, statistics.zone(which), true, false};
        case AlarmZone::TH1:
            return {localizedString(QStringLiteral("高于1:")), config.TempAlarmHigh1, config.TempAlarmHighDelay1,
                    config.TH1Type, statistics.zone(which), true, false};
        case AlarmZone::TL1:
            return {localizedString(QStringLiteral("低于1:")), config.TempAlarmLow1, config.TempAlarmLowDelay1,
                    config.TL1Type, statistics.zone(which), false, false};
        case AlarmZone::TL2:
            return {localizedString(QStringLiteral("低于2:")), config.TempAlarmLow2, config.TempAlarmLowDelay2,
                    config.TL2Type, statistics.zone(which), false, false};
        case AlarmZone::HH:
            return {localizedString(QStringLiteral("高于1:")), config.HumiAlarmHigh, config.HumiAlarmHighDelay,
                    config.HHType, statistics.zone(which), true, true};
        case AlarmZone::HL:
            break;
        }
        // The HL zone leaves the switch and is built here, so the function returns a row on every
        // path.
        return {localizedString(QStringLiteral("低于1:")), config.HumiAlarmLow, config.HumiAlarmLowDelay,
                config.HLType, statistics.zone(AlarmZone::HL), false, true};
    }

    QString limitUnit(bool humidity) const
    {
        return humidity ? ReportValues::secondChannelUnit(c.rules.secondTemperature, c.unit) : c.unit;
    }

    // Draws one zone at the current cursor height without moving it; usbRows() and serialRows() do
    // the stepping. The limit, and in the detailed form the delay, type, time and count, share one
    // colour with the state.
    void zoneRow(AlarmZone which)
    {
        const ZoneRow z = row(which);
        // An unused limit keeps its line in the table but shows just the label, so the rows below
        // stay in place.
        if (ReportValues::isLimitSwitchedOff(z.limit, switchedOff)) {
            c.label(z.label, 70);
            return;
        }
        // Only state 1 counts as an alarm; any other state prints the normal word in black. An
        // alarmed upper zone turns red and a lower one blue.
        const bool alarm = z.zone.State == 1;
        const QColor color = !alarm ? Colors::black() : z.upper ? Colors::red() : Colors::blue();
        const auto text = [&](const QString &t, qreal x) { c.canvas.drawText(t, color, 8, QPointF(x, c.y)); };
        text(z.label + QStringLiteral("  ") + ReportValues::decimalWithUnit(*z.limit, limitUnit(z.humidity)), 70);
        if (c.usbForm) {
            text(PdfCanvas::formatDelay(z.delay), 160);
            // A missing type is treated like 0 and prints the word for a single alarm; any nonzero
            // type prints the cumulative one.
            text(z.type.value_or(0) != 0 ? localizedString(QStringLiteral("累积")) : localizedString(QStringLiteral("单一")),
                 250);
            text(PdfCanvas::formatDelay(z.zone.Times), 300);
            text(QString::number(qint32(z.zone.Count.value_or(0))), 400);
        }
        text(alarm ? localizedString(QStringLiteral("报警")) : localizedString(QStringLiteral("正常")), 480);
    }

    // The line between the upper and lower zones, with the time spent inside the limits. The
    // caller passes timeX because that column is at 300 in the detailed form and at 250 in the
    // short one.
    void idealRow(bool humidity, qreal timeX)
    {
        const QColor gray = Colors::darkGray();
        c.canvas.drawText(localizedString(QStringLiteral("理想区域:")), gray, 8, QPointF(70, c.y));
        c.canvas.drawText(localizedString(QStringLiteral("不限")), gray, 8, QPointF(160, c.y));
        // The temperature time is always printed, but the humidity time needs hasHumidity(). The
        // row itself can appear without it, since it is chosen by supportHumidity().
        if (!humidity)
            c.canvas.drawText(PdfCanvas::formatDelay(statistics.TempNormal), gray, 8, QPointF(timeX, c.y));
        else if (c.device.hasHumidity())
            c.canvas.drawText(PdfCanvas::formatDelay(statistics.HumiNormal), gray, 8, QPointF(timeX, c.y));
    }

    void usbRows(bool temperatureAlarm, bool humidityRows)
    {
        bool first = true;
        // Steps down 12 points before each row except the first. Six temperature rows therefore
        // take 5 * 12 = 60 points, and three humidity rows after them another 36.
        const auto next = [&] {
            if (!first)
                c.y -= 12;
            first = false;
        };
        if (temperatureAlarm) {
            for (AlarmZone z : {AlarmZone::TH3, AlarmZone::TH2, AlarmZone::TH1}) {
                next();
                zoneRow(z);
            }
            next();
            idealRow(false, 300);
            for (AlarmZone z : {AlarmZone::TL1, AlarmZone::TL2}) {
                next();
                zoneRow(z);
            }
        } else {
            // Below "无报警".
            first = false;
        }
        if (humidityRows) {
            next();
            zoneRow(AlarmZone::HH);
            next();
            idealRow(true, 300);
            next();
            zoneRow(AlarmZone::HL);
        }
    }

    // The short form has one upper and one lower limit per channel, so the second and third
    // temperature zones are not shown. Both channels together lower the cursor by 2 + 24 + 36 = 62
    // points.
    void serialRows(bool temperatureAlarm, bool humidityRows)
    {
        if (temperatureAlarm) {
            c.y -= 2;
            zoneRow(AlarmZone::TH1);
            c.y -= 12;
            idealRow(false, 250);
            c.y -= 12;
            zoneRow(AlarmZone::TL1);
        }
        if (humidityRows) {
            c.y -= 12;
            zoneRow(AlarmZone::HH);
            c.y -= 12;
            idealRow(true, 250);
            c.y -= 12;
            zoneRow(AlarmZone::HL);
        }
    }

    // Held by reference, so the steps made in this table also move the cursor that
    // drawStatistics() continues from.
    SummaryCursor &c;
    const DeviceConfig &config;
    const DeviceStatistics &statistics;
    // Worked out once from the device and config, then compared with each limit to tell an unused
    // one from a real one.
    double switchedOff;
};

QString alarmRecordDate(const std::optional<DeviceDataRecord> &record)
{
    const std::optional<QDateTime> when = ReportValues::firstAlarmTime(record);
    return when ? format(*when) : ReportValues::notAvailable();
}

// The time from the first record to the last, taken in list order. The empty list is handled first
// because constFirst() and constLast() need an element; a period that cannot be worked out counts
// as zero.
QString recordingSpan(const DeviceDataRecordList &records)
{
    if (records.isEmpty())
        return ReportValues::daysDuration(0);
    return ReportValues::daysDuration(
        ReportValues::periodSeconds(records.constFirst().date, records.constLast().date).value_or(0));
}

void drawStatistics(SummaryCursor &c)
{
    const DeviceStatistics &st = *c.device.statistics;
    // The two checks serve different rows: the maximum and minimum show a second figure when
    // hasHumidity() holds, while the average and the first humidity alarm go by supportHumidity().
    const bool hasHumidity = c.device.hasHumidity();
    const bool supportsHumidity = MyTool::supportHumidity(c.device);
    const DeviceDataRecordList &records = c.input.records;

    // "temperature/humidity"; the second channel of a two-temperature logger is a
    // temperature in the same unit (its statistics are kept in that unit already).
    const auto pair = [&](const std::optional<float> &t, const std::optional<float> &h, bool withHumidity,
                          bool zeroIsNoValue) {
        const QString temperature = ReportValues::temperatureFigure(t, c.rules, c.unit);
        if (!withHumidity)
            return temperature;
        // Only the average passes zeroIsNoValue, so an average of exactly 0 prints as not
        // available while a minimum of 0 goes through the normal formatting. An empty optional
        // does not equal 0 and is left to secondFigure().
        const QString humidity = zeroIsNoValue && h == 0.0f ? ReportValues::notAvailable()
                                                             : ReportValues::secondFigure(h, c.rules, c.unit);
        return temperature + QStringLiteral("/") + humidity;
    };
    const auto row = [&](const QString &leftLabel, const QString &leftValue, const QString &rightLabel,
                         const QString &rightValue) {
        c.label(leftLabel, 70);
        c.value(leftValue, 220);
        c.label(rightLabel, 330);
        c.value(rightValue, 440);
    };

    c.y -= 20;
    c.band(c.input.isCaculate ? localizedString(QStringLiteral("统计信息(重新计算)"))
                              : localizedString(QStringLiteral("统计信息")));
    c.y -= 12;
    // Without records, or when the first one has no date, the time cell stays blank. The empty
    // test comes first because constFirst() must not be called on an empty list.
    row(localizedString(QStringLiteral("最大值:")), pair(st.MaxTemp, st.MaxHumi, hasHumidity, false),
        localizedString(QStringLiteral("首条记录时间:")),
        records.isEmpty() || !records.constFirst().date ? QString() : format(*records.constFirst().date));
    c.y -= 12;
    row(localizedString(QStringLiteral("最小值:")), pair(st.MinTemp, st.MinHumi, hasHumidity, false),
        localizedString(QStringLiteral("末条记录时间:")),
        records.isEmpty() || !records.constLast().date ? QString() : format(*records.constLast().date));
    c.y -= 12;
    row(localizedString(QStringLiteral("平均值:")), pair(st.AvgTemp, st.AvgHumi, supportsHumidity, true),
        localizedString(QStringLiteral("记录周期:")), recordingSpan(records));
    c.y -= 12;
    // The validity test has to stay on the left, since the right side dereferences the optional. A
    // figure of 201 is still shown; anything further from zero prints as not available.
    const bool mktShown = ReportValues::isFigureValid(st.MeanKineticTemp, c.rules.sentinel, c.rules.fahrenheit)
                          && std::abs(double(*st.MeanKineticTemp)) <= 201;
    // The total on the right counts the device's whole record list, while the next row counts the
    // records handed to this report; the two differ when the report covers a part.
    row(localizedString(QStringLiteral("平均动力学温度 (MKT)")),
        mktShown ? ReportValues::decimalWithUnit(*st.MeanKineticTemp, c.unit) : ReportValues::notAvailable(),
        localizedString(QStringLiteral("数据总数:")), QString::number(c.device.RecordList.size()));
    c.y -= 12;
    row(localizedString(QStringLiteral("首次报警(温度):")), alarmRecordDate(st.tempAlarmRecord),
        localizedString(QStringLiteral("当前条数:")), QString::number(records.size()));
    c.y -= 12;
    if (supportsHumidity) {
        c.label(localizedString(QStringLiteral("首次报警(湿度):")), 70);
        c.value(alarmRecordDate(st.humiAlarmRecord), 220);
    }
}

// Scaled to 480 points wide with its top edge on the cursor; a picture too tall for the
// room left above the footer is scaled down to fit it.
void drawGraph(SummaryCursor &c)
{
    if (c.input.imagePath.isEmpty())
        return;
    QImageReader reader(c.input.imagePath);
    // The device page writes PNG data under a ".jpg" name.
    reader.setDecideFormatFromContent(true);
    // A picture that cannot be read gives a null image, and the report goes on without a graph and
    // without an error.
    const QImage image = reader.read();
    if (image.isNull() || image.width() <= 0)
        return;
    qreal width = 480;
    // A 960 × 720 picture gets a height of 720 / (960 / 480) = 360 points.
    int h = int(image.height() / (image.width() / 480.0));
    // Stops four points above the footer's rule at 30. With the cursor at 334 the room is 300, so
    // a height of 360 shrinks to 300 and the width to 480 * 300 / 360 = 400, which keeps the
    // proportions.
    const int room = c.y - 34;
    if (h > room && room > 0) {
        width = 480.0 * room / h;
        h = room;
    }
    // A very wide, flat picture can round down to a height of 0 and is skipped.
    if (h <= 0)
        return;
    // The rectangle is given by its lower left corner, as y grows upwards on the page. A narrowed
    // picture stays aligned to the left at 60.
    c.canvas.drawImage(image, QRectF(60, c.y - h, width, h));
}

} // namespace

// The graph has to come last: it fits itself into the room the other two leave and does not move
// the cursor past itself.
void drawSummaryAlarmBlocks(SummaryCursor &c)
{
    AlarmTable(c).draw();
    drawStatistics(c);
    drawGraph(c);
}
