/*
 * Works out how a graph's axes are labelled and what is shown for the record nearest a pressed
 * position. getAxis() chooses tick step, time pattern and units, and timeAxisLabel() applies that
 * pattern to an offset in seconds from the model's first date. markerAt() goes from an x position
 * to a place among the shown records and from there to the record itself, whose two channels are
 * put into words by valueText().
 */
#include "graph/GraphAxes.h"

#include "devices/DeviceConfig.h"
#include "devices/ModelGroups.h"
#include "devices/DeviceDict.h"
#include "devices/MyTool.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/dates/QVDateFormatManager.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QSettings>

#include <algorithm>
#include <cmath>

QString HumiAxisFormatter::stringForObjectValue(double value) const
{
    // The offset is added before rounding to one decimal: with an offset of 30.5 the axis value 20
    // reads 50.5, followed by the unit.
    return QString::number(double(float(value) + m_diffHumi), 'f', 1) + m_unit;
}

GraphAxes getAxis(const GraphModel &model)
{
    GraphAxes axes;
    const GraphModel::DevicePtr &device = model.device();
    axes.timeLabels = model.axisType() == GraphAxisType::Time;
    if (axes.timeLabels) {
        qint64 interval = 1;
        if (device && !device->RecordList.isEmpty()) {
            const auto &first = device->RecordList.first().date;
            const auto &last = device->RecordList.last().date;
            const qint64 t0 = first ? first->toSecsSinceEpoch() : 0;
            const qint64 t1 = last ? last->toSecsSinceEpoch() : 0;
            if (!first || !last)
                qWarning("Start or end time is nil");
            // Integer division drops the remainder: a span of 3600 seconds gives 720, one of 4
            // seconds gives 0. A missing end date counts as second 0 and can make the span
            // negative; the lower bound below catches that too.
            interval = (t1 - t0) / 5;
        }
        // A single record, records sharing one time, or a span under five seconds still
        // tick every second.
        axes.xMajorInterval = std::max<qint64>(interval, 1);
    } else {
        axes.xMajorInterval = 0;
    }
    const QVariant choice = QSettings().value(QStringLiteral("dateFormat"));
    const QString datePattern = choice.isValid() ? DeviceDict::sharedInstance()->getDateFormat(choice.toInt())
                                                 : QStringLiteral("yyyy-MM-dd");
    axes.timePattern = datePattern + QStringLiteral(" \n HH:mm:ss");

    const bool secondIsTemperature = device && GraphModel::secondChannelIsTemperature(*device);
    const GraphChannels channels = model.channels();
    const QString units = model.tempUnits();
    // A second channel that itself measures temperature keeps the temperature unit even when it is
    // drawn alone.
    const bool leftIsTemperature = channels != GraphChannels::Humidity || secondIsTemperature;
    axes.left = HumiAxisFormatter(0.0f, leftIsTemperature ? units : QStringLiteral("%"));
    const bool rightIsTemperature = channels == GraphChannels::Temperature || secondIsTemperature;
    // Only with both channels drawn do the right-hand labels add the model's offset; with one
    // channel they give the plot's own values.
    axes.right = HumiAxisFormatter(channels == GraphChannels::Both ? model.tempHumiDiff() : 0.0f,
                                   rightIsTemperature ? units : QStringLiteral("%"));
    return axes;
}

// The offset is rounded, not cut, to whole milliseconds: 59.9999999 seconds becomes 60000 and
// reads as the full minute, where cutting would give 59999 and the second before.
QString timeAxisLabel(const GraphModel &model, const GraphAxes &axes, double seconds)
{
    // On the clock of the first record (the formatter shows a recording's times as its
    // logger's clock showed them).
    const QDateTime when = model.minDate().addMSecs(qint64(std::llround(seconds * 1000.0)));
    return QVDateFormatManager::sharedFactory()->dateFormatterWithFormat(axes.timePattern)->stringFromDate(when);
}

namespace {


QString valueText(const Device &d, const DeviceDataRecord &rec, bool temperature, const QString &units)
{
    // Tested ahead of the value, so that a missing probe reads "--" and not as a pause or a fault.
    if (!temperature && rec.missingProbe && d.config && d.config->mode == ModelGroups::kHdq6ProMode)
        return QStringLiteral("--");
    const std::optional<float> &v = temperature ? rec.Temperature : rec.Humidity;
    if (!v) {
        const bool pause = MyTool::isZI4Dad(d) && rec.PauseFlagBit == 1;
        return localizedString(pause ? QStringLiteral("暂停") : QStringLiteral("故障"));
    }
    // The record holds a value but plotValue() gives none for it, so the text names a fault and
    // not a number absent from the plot.
    if (!GraphModel::plotValue(d, rec, temperature))
        return localizedString(QStringLiteral("故障"));
    const bool asTemperature = temperature || GraphModel::secondChannelIsTemperature(d);
    return QString::number(double(*v), 'f', 1) + (asTemperature ? units : QStringLiteral("%"));
}

} // namespace

std::optional<GraphMarkerHit> markerAt(const GraphModel &model, double x, double xRangeLocation, double xRangeLength)
{
    // With several loggers x alone would not say whose record is meant, and with none first()
    // below would have nothing to return.
    if (model.deviceList().size() != 1)
        return std::nullopt;
    // NaN needs the explicit test: every comparison with it is false, so it would slip through to
    // llround(), which gives no meaningful result for it.
    if (!std::isfinite(x) || x < 0.0 || x < xRangeLocation || x > xRangeLocation + xRangeLength)
        return std::nullopt;
    const Device &d = *model.deviceList().first();
    const std::vector<qsizetype> &shown = model.shownIndexes(d);
    if (shown.empty())
        return std::nullopt;

    qsizetype i = 0;
    if (model.axisType() == GraphAxisType::RecordNumber) {
        // On this axis x is the position itself. With four shown records 3.4 picks position 3,
        // while 3.6 rounds to 4 and is turned away by the range check below.
        i = qsizetype(std::llround(x));
    } else {
        // The record nearest in time, found by bisection: steps need not be even (pauses,
        // an interval of 0, records sharing a time).
        qsizetype lo = 0, hi = qsizetype(shown.size());
        // Ends with lo at the first position not before x; undated records (NaN) count as before.
        // For times 0, 10, 10, 40 and x = 12, mid 2 moves lo to 3, then mid 3 moves hi to 3. The
        // step below compares distances 2 and 28 and goes back to position 2.
        while (lo < hi) {
            const qsizetype mid = (lo + hi) / 2;
            const double xm = model.xOf(d, mid);
            if (std::isnan(xm) || xm < x)
                lo = mid + 1;
            else
                hi = mid;
        }
        i = lo;
        if (i > 0) {
            // Past the end the distance is infinite, so the last record wins if it has a time. A
            // tie goes to the earlier record: 25 between 10 and 40 picks 10.
            const double after = i < qsizetype(shown.size()) ? model.xOf(d, i) : INFINITY;
            const double before = model.xOf(d, i - 1);
            if (!std::isnan(before) && (std::isnan(after) || x - before <= after - x))
                i = i - 1;
        }
    }
    if (i < 0 || i >= qsizetype(shown.size()))
        return std::nullopt;
    // A small graph reads the logger itself, and a read brings new records into that logger
    // a turn before the page hands the graph the logger again: a press in that turn finds
    // positions the new list may not have.
    if (shown[size_t(i)] >= d.RecordList.size())
        return std::nullopt;

    const DeviceDataRecord &rec = d.RecordList.at(shown[size_t(i)]);
    const QString units = model.tempUnits();
    const QString temp = valueText(d, rec, true, units);
    const QString second = valueText(d, rec, false, units);
    const QString date = rec.date ? format(*rec.date) : QStringLiteral("--");
    GraphMarkerHit hit;
    // The index, also shown as the ID, counts the shown records from 0 and is not the place in
    // RecordList. x is the record's own position, so the marker sits on the record and not where
    // the press was.
    hit.index = i;
    hit.x = model.xOf(d, i);
    const QString id = QStringLiteral("ID %1\n").arg(i);
    switch (model.channels()) {
    case GraphChannels::Temperature: hit.text = id + temp + QStringLiteral("\n") + date; break;
    case GraphChannels::Humidity: hit.text = id + second + QStringLiteral("\n") + date; break;
    case GraphChannels::Both: hit.text = id + temp + QStringLiteral(" & ") + second + QStringLiteral("\n") + date; break;
    }
    return hit;
}
