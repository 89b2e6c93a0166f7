/*
 * Makes everything a history cell shows from a HistoryRow: titles, widths, texts, icon names and
 * the warning flag, chosen by column identifier. text() is the entry for the text columns and
 * passes measured values on to temperatureText() and secondChannelText(). Both filter out marker
 * values before they format a number and append a unit. Rows with a recording use the logger's own
 * unit code, while cloud records rely on the few fields the platform sent.
 */
#include "pages/history/list/HistoryCells.h"

#include "cloud/RecordFolder.h"
#include "devices/DeviceDict.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/dates/RecordingClock.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "reports/common/ReportValues.h"

#include <QHash>

#include <cmath>

namespace {

const QString kCelsius = QStringLiteral("℃");

// Compares float with float on purpose: a stored 888.8f equals the literal 888.8f, whereas the
// double 888.8 would not match it. The mirrored negative counts as the same mark.
bool isExactly(float value, float mark)
{
    return value == mark || value == -mark;
}

// Values that stand for "no limit" or "no value" whatever the logger: tested on the stored
// value, never on a converted one.
enum class Mark { None, UnusedLimit, NoValue };

Mark markOf(float v)
{
    if (isExactly(v, 300.0f) || isExactly(v, 400.0f))
        return Mark::UnusedLimit;
    // Infinity and NaN are caught here as well, so they show as "N/A" and never reach the number
    // formatting.
    if (isExactly(v, 800.0f) || isExactly(v, 1000.0f) || isExactly(v, 888.8f) || !std::isfinite(v))
        return Mark::NoValue;
    return Mark::None;
}

bool secondChannelIsTemperature(const HistoryRow &row)
{
    // Either source is enough: one of the three sensor codes, or the text "Tem", which cloud
    // records can carry without a sensor code.
    if (row.sensorType && (*row.sensorType == 21 || *row.sensorType == 23 || *row.sensorType == 25))
        return true;
    return row.sensor2Type == QStringLiteral("Tem");
}

QString decimal(float v)
{
    return ReportValues::decimal(double(v));
}

// The common marks, then the local logger's range: a value at or beyond its unused-limit
// mark is no reading.
std::optional<QString> markedText(const HistoryRow &row, float v)
{
    switch (markOf(v)) {
    case Mark::UnusedLimit: return QString();
    case Mark::NoValue: return QStringLiteral("N/A");
    case Mark::None: break;
    }
    // The value is truncated before the comparison, so 300.7 counts as 300 and is blank when the
    // limit is 300. With a limit of 400, 350.0 is still a reading. Only the upper side is tested
    // here; cloud records skip the test because their protocol version is not known.
    if (row.hasLocalData && std::trunc(double(v)) >= HistoryCells::limitOf(row))
        return QString();
    return std::nullopt;
}

// The start as the recording's table and reports show its times: on the recording's one
// clock when it has one (in the hour skipped in spring the logger's time, not the hour after
// it), else in local time.
QDateTime shownStart(const HistoryRow &row)
{
    // Callers must have checked startTime, which is dereferenced without a test. A kept offset
    // that gives no clock falls through to the stored time.
    if (row.startClock) {
        if (const std::optional<RecordingClock> clock = RecordingClock::ofKeptOffset(*row.startClock))
            return clock->read(*row.startTime);
    }
    return *row.startTime;
}

} // namespace

namespace HistoryCells {

const QStringList &columnIdentifiers()
{
    // The order here is the column order of the table, and columnWidth() lists its widths by the
    // same positions. A column that is added or moved needs its width changed at the same place,
    // and a title in columnTitle().
    static const QStringList ids = {
        QStringLiteral("wherreId"), QStringLiteral("reportId"), QStringLiteral("sign"),  QStringLiteral("type"),  QStringLiteral("name"),    QStringLiteral("starttime"),
        QStringLiteral("savetime"), QStringLiteral("count"), QStringLiteral("tmax"), QStringLiteral("tmin"),
        QStringLiteral("hmax"),  QStringLiteral("hmin"),  QStringLiteral("mark1Id"), QStringLiteral("mark2Id"),
    };
    return ids;
}

QString columnTitle(const QString &identifier)
{
    static const QHash<QString, QString> titles = {
        {QStringLiteral("wherreId"), QStringLiteral("云端")},
        {QStringLiteral("reportId"), QStringLiteral("报告")},
        {QStringLiteral("sign"), QStringLiteral("签名")},
        {QStringLiteral("type"), QStringLiteral("设备型号")},
        {QStringLiteral("name"), QStringLiteral("数据名称")},
        {QStringLiteral("starttime"), QStringLiteral("开始时间")},
        {QStringLiteral("savetime"), QStringLiteral("保存时间")},
        {QStringLiteral("count"), QStringLiteral("记录数")},
        {QStringLiteral("tmax"), QStringLiteral("最高温度")},
        {QStringLiteral("tmin"), QStringLiteral("最低温度")},
        {QStringLiteral("hmax"), QStringLiteral("最高湿度")},
        {QStringLiteral("hmin"), QStringLiteral("最低湿度")},
        {QStringLiteral("mark1Id"), QStringLiteral("行程描述")},
        {QStringLiteral("mark2Id"), QStringLiteral("备注")},
    };
    return titles.value(identifier);
}

int columnWidth(int position)
{
    static const int widths[] = {60, 60, 80, 120, 300, 180, 220, 120, 100, 100, 100, 100, 80, 200};
    // Position 4, the name column, gives 300; a position outside the table gives 100.
    return position >= 0 && position < int(std::size(widths)) ? widths[position] : 100;
}

QString unitName(const HistoryRow &row)
{
    if (!row.hasLocalData)
        return QString();
    // A missing unit counts as code 0. The USB table is asked first, and the serial table when
    // that has no name.
    const qint32 code = row.tempUnit.value_or(0);
    const QString usb = DeviceDict::sharedInstance()->getTempUnits(code);
    return usb.isEmpty() ? DeviceDict::sharedInstance()->getComTempUnits(code) : usb;
}

double limitOf(const HistoryRow &row)
{
    return (row.protolVer >= 1 && row.protolVer <= 3) ? 400.0 : 300.0;
}

QString temperatureText(const HistoryRow &row, const std::optional<float> &value)
{
    if (!value)
        return QString();
    // The marks are tested before the unit is added, so a blank or "N/A" never carries one.
    if (const std::optional<QString> marked = markedText(row, *value))
        return *marked;
    // Stored extremes are in the logger's own unit already (serial loggers' Fahrenheit
    // figures are converted when read), so they are shown as they stand.
    return decimal(*value) + (row.hasLocalData ? unitName(row) : row.tempUnits);
}

QString secondChannelText(const HistoryRow &row, const std::optional<float> &value)
{
    if (!value)
        return QString();
    const bool temperature = secondChannelIsTemperature(row);
    // The availability flag decides when the record has one: flag 1 with value 0.0 is a real 0%
    // reading, flag 0 hides any value. Without the flag, exactly 0.0 is taken as no channel. A
    // second temperature is not tested this way, since 0 degrees is an ordinary reading.
    if (!row.hasLocalData && !temperature) {
        // A cloud record without a second channel reports it as 0.
        const bool noChannel = row.sensor2Available ? *row.sensor2Available == 0 : *value == 0.0f;
        if (noChannel)
            return QString();
    }
    if (const std::optional<QString> marked = markedText(row, *value))
        return *marked;
    if (!temperature)
        return decimal(*value) + QStringLiteral("%");
    // A cloud record's second temperature is labelled in Celsius, unlike the first channel, which
    // uses the record's unit text.
    return decimal(*value) + (row.hasLocalData ? unitName(row) : kCelsius);
}

QString text(const HistoryRow &row, const QString &id)
{
    if (id == QLatin1String("name")) {
        if (!row.partial)
            return row.logName;
        return row.logName + QStringLiteral(" (") + localizedString(QStringLiteral("未读完")) + QStringLiteral(")");
    }
    if (id == QLatin1String("type"))
        return row.deviceName;
    if (id == QLatin1String("count")) {
        // 120 of 500 records shows as "120/500", equal counts show one number, and nothing read
        // shows "0". isWarning() looks for this slash, so the format must keep it.
        if (row.readCount != row.recordCount && row.readCount > 0)
            return QStringLiteral("%1/%2").arg(row.readCount).arg(row.recordCount);
        return QString::number(row.readCount);
    }
    if (id == QLatin1String("tmax"))
        return temperatureText(row, row.maxTemp);
    if (id == QLatin1String("tmin"))
        return temperatureText(row, row.minTemp);
    if (id == QLatin1String("hmax"))
        return secondChannelText(row, row.maxHumi);
    if (id == QLatin1String("hmin"))
        return secondChannelText(row, row.minHumi);
    if (id == QLatin1String("mark1Id"))
        return row.travelDesc;
    if (id == QLatin1String("mark2Id"))
        return row.comment;
    // The test must come before shownStart(), which dereferences the optional.
    if (id == QLatin1String("starttime"))
        return row.startTime && row.startTime->isValid() ? format(shownStart(row)) : QString();
    if (id == QLatin1String("savetime"))
        return row.logTime.isValid() ? formatyyyyMMdd_HH_mm_ss(row.logTime) : QString();
    return QString();
}

QString readingNamed(const HistoryRow &row)
{
    QStringList logger;
    // Model and serial number are joined by a blank; a part that is empty or only blanks is
    // dropped, so no stray separator appears.
    for (const QString &part : {text(row, QStringLiteral("type")), row.sn}) {
        if (!part.trimmed().isEmpty())
            logger.append(part);
    }
    QStringList details;
    if (!logger.isEmpty())
        details.append(logger.join(u' '));
    const QString start = text(row, QStringLiteral("starttime"));
    if (!start.isEmpty())
        details.append(localizedString(columnTitle(QStringLiteral("starttime"))) + u' ' + start);
    const QString name = text(row, QStringLiteral("name"));
    if (details.isEmpty())
        return name;
    const QString described = details.join(QStringLiteral(", "));
    // A reading without a name is described by its details alone, without brackets.
    return name.isEmpty() ? described : name + QStringLiteral(" (") + described + u')';
}

QString iconName(const HistoryRow &row, const QString &identifier)
{
    if (identifier == QLatin1String("wherreId"))
        return row.pdfUrl.isEmpty() ? QStringLiteral("clound_uploading") : QStringLiteral("complete");
    if (identifier == QLatin1String("reportId")) {
        // Without an uploaded report there is nothing to open or fetch, so the cell stays empty,
        // as a click on it does nothing.
        if (row.pdfUrl.isEmpty())
            return QString();
        // A folder that cannot be made means the report is fetched from the cloud instead.
        return RecordFolder::canBeMade(RecordFolder::pathFor(row.logName)) ? QStringLiteral("folder_ui")
                                                                           : QStringLiteral("download_ui");
    }
    return QString();
}

bool isWarning(const HistoryRow &row, const QString &identifier)
{
    // The count is judged by its finished text, so the colour follows exactly the cases in which
    // text() shows two numbers.
    return (identifier == QLatin1String("count") && text(row, identifier).contains(QLatin1Char('/')))
           || (identifier == QLatin1String("name") && row.partial);
}

} // namespace HistoryCells
