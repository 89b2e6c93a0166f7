/*
 * Turns the records of the chosen loggers into the series of a graph. The filter setters only
 * store their bounds; rebuild() then picks the shown record positions of each logger and derives
 * the earliest date, the offset between the two channels and the marks to show. getPlotLine()
 * works from that state, so it has to run after rebuild(). plotValue() decides throughout what
 * counts as a reading; a missing one becomes the none value, which leaves a gap that a separate
 * fault series bridges. The shown lists are keyed by device address, so replacing the device list
 * empties them until the next rebuild().
 */
#include "graph/GraphModel.h"

#include "devices/DeviceConfig.h"
#include "devices/DeviceSnapshot.h"
#include "devices/ModelGroups.h"
#include "devices/MyTool.h"
#include "devices/records/SampleMarkers.h"
#include "devices/statistics/DeviceStatistics.h"
#include "graph/GraphPalette.h"
#include "graph/MarkedRecordLabels.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <algorithm>

namespace {

// These two stand in for a missing filter bound. They apply to dated records even without a
// filter, so a record dated before the first, or more than 1000000000 seconds after now, is not
// shown.
constexpr qint64 kOpenStartSeconds = -100000000; // 1966-10-31 14:13:20 UTC
constexpr qint64 kOpenEndAfterNowSeconds = 1000000000;

// Lets shownIndexes() return a reference for a logger that has no entry, where a local vector
// would leave it dangling.
const std::vector<qsizetype> &noIndexes()
{
    static const std::vector<qsizetype> empty;
    return empty;
}

double nan()
{
    return GraphSeries::none();
}

// The limit on the scale of the drawn curve. The shift is subtracted in float, as channelValues()
// in getPlotLine() does for the readings, so a reading equal to its limit stays equal after the
// shift. A limit that is off gives the none value.
double limitOrNone(const Device &device, const std::optional<double> &limit, float shift = 0.0f)
{
    if (!GraphModel::isLimitOn(device, limit))
        return nan();
    return double(float(*limit) - shift);
}

GraphLineStyle lineStyle(double width, const QColor &color, QList<double> dash = {}, bool fill = false)
{
    GraphLineStyle style;
    style.width = width;
    style.color = color;
    style.dash = std::move(dash);
    style.fillBelow = fill;
    return style;
}

} // namespace

// Only the stored bounds change here; the shown lists keep their content until rebuild().
void GraphModel::setDevice(DevicePtr device)
{
    m_device = std::move(device);
    // A new logger always starts unfiltered.
    m_startTime.reset();
    m_endTime.reset();
}

void GraphModel::setDeviceList(QList<DevicePtr> devices)
{
    // The loops over the list dereference each entry without a test, so nulls must not get in.
    devices.removeAll(nullptr);
    m_deviceList = std::move(devices);
    // The keys are addresses of the former devices, which may be gone or reused once the list lets
    // go of them.
    m_shown.clear();
}

QString GraphModel::identifierOf(const Device &device) const
{
    if (device.identifier && !device.identifier->isEmpty())
        return *device.identifier;
    // The fallback is the position in the list, matched by address, so a logger without an
    // identifier is named differently when the list is reordered.
    for (qsizetype i = 0; i < m_deviceList.size(); ++i) {
        if (m_deviceList.at(i).get() == &device)
            return QString::number(i);
    }
    return QStringLiteral("?");
}

bool GraphModel::secondChannelIsTemperature(const Device &device)
{
    return device.isDoubleTemp() || (device.config && device.config->NewProbeType == 7);
}

bool GraphModel::isLimitOn(const Device &device, const std::optional<double> &limit)
{
    return device.config && device.config->isLimitInUse(limit);
}

// The one gate for readings: the averages, the fault tests, the curves and the marks all ask it.
// The value comes back as recorded, without the channel offset, which callers subtract themselves.
std::optional<float> GraphModel::plotValue(const Device &device, const DeviceDataRecord &record, bool temperature)
{
    const std::optional<float> &value = temperature ? record.Temperature : record.Humidity;
    if (!value)
        return std::nullopt;
    const bool fahrenheit = device.config && (device.config->TempUnits == 1 || device.config->TempUnits == 19);
    if (SampleMarkers::isNoValue(*value, temperature && fahrenheit))
        return std::nullopt;
    // The Pro layout writes ±400 where a probe is missing.
    if (SampleMarkers::isNoProbe(*value)
        && (record.missingProbe || (device.config && device.config->mode == ModelGroups::kHdq6ProMode) || MyTool::isHDQ6GPro(device)))
        return std::nullopt;
    return value;
}

// The reference points into m_shown and must not be kept across rebuild(), setDeviceList() or
// takeSnapshots(), which clear it. A logger not yet rebuilt yields an empty list.
const std::vector<qsizetype> &GraphModel::shownIndexes(const Device &device) const
{
    const auto it = m_shown.constFind(&device);
    return it == m_shown.constEnd() ? noIndexes() : *it;
}

void GraphModel::filterData(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end)
{
    setFilter(start, end);
    rebuild();
}

// Without `force`, an absent filter means there is nothing to undo and the rebuild is spared. With
// it the rebuild always runs, because the channel choice may just have gone back to both, and the
// offset between the channels depends on that choice.
void GraphModel::cancelFilter(bool force)
{
    if (force && m_deviceList.size() == 1 && MyTool::supportHumidity(*m_deviceList.first()))
        m_channels = GraphChannels::Both;
    if (!force && !m_startTime && !m_endTime)
        return;
    clearFilter();
    rebuild();
}

// Takes effect at the next rebuild(). Clearing m_allMarks makes that rebuild test the marks one by
// one, even when both bounds are empty.
void GraphModel::setFilter(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end)
{
    m_startTime = start;
    m_endTime = end;
    m_allMarks = false;
}

// The counterpart of setFilter(): the next rebuild() takes over the marks of the first logger
// untested, including those without a date.
void GraphModel::clearFilter()
{
    m_startTime.reset();
    m_endTime.reset();
    m_allMarks = true;
}

void GraphModel::rebuild()
{
    rebuildShown(m_startTime, m_endTime, m_allMarks);
}

// Swaps each logger for the result of readerSnapshot(). The hash hands out one snapshot per
// logger, so when m_device is also in the list, both still refer to the same object afterwards.
// rebuild() has to follow, as the shown lists are emptied.
void GraphModel::takeSnapshots()
{
    QHash<const Device *, DevicePtr> taken;
    const auto snapshotOf = [&taken](const DevicePtr &device) -> DevicePtr {
        if (!device)
            return nullptr;
        // A reference into the hash: it is null the first time a logger is met, and filling it
        // below is what later lookups find.
        DevicePtr &snapshot = taken[device.get()];
        if (!snapshot)
            snapshot = readerSnapshot(*device);
        return snapshot;
    };
    for (DevicePtr &device : m_deviceList)
        device = snapshotOf(device);
    m_device = snapshotOf(m_device);
    m_shown.clear();
}

// One pass over the records collects the shown positions, the earliest date, the fault flags and
// the sums for the averages. The offset and the marks come after it, since the offset needs the
// finished sums. Both bounds are inclusive and compared in whole seconds.
void GraphModel::rebuildShown(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end,
                              bool allMarks)
{
    const qint64 from = start ? start->toSecsSinceEpoch() : kOpenStartSeconds;
    const qint64 to = end ? end->toSecsSinceEpoch()
                          : QDateTime::currentSecsSinceEpoch() + kOpenEndAfterNowSeconds;
    const bool unbounded = !start && !end;

    m_epoch = LocalEpoch();
    m_shown.clear();
    // Starts at the current time and is only ever lowered, so it stays there when no shown list
    // begins with an earlier dated record.
    m_minDate = QDateTime::currentDateTimeUtc();
    // Both flags are cleared by the first usable reading of any logger, so they stay true when
    // nothing is shown.
    m_isAllFaultTemp = true;
    m_isAllFaultHumi = true;
    // Averages over the values that count: a marker or a gap must not pull the second
    // channel's offset away from the curves.
    double temperatureSum = 0.0, humiditySum = 0.0;
    qint64 temperatureCount = 0, humidityCount = 0;

    for (const DevicePtr &device : std::as_const(m_deviceList)) {
        std::vector<qsizetype> shown;
        shown.reserve(size_t(device->RecordList.size()));
        for (qsizetype i = 0; i < device->RecordList.size(); ++i) {
            const DeviceDataRecord &record = device->RecordList.at(i);
            if (record.date) {
                const qint64 seconds = m_epoch.secs(*record.date);
                if (seconds < from || seconds > to)
                    continue;
            } else if (!unbounded) {
                // A record without a date cannot be tested against a bound, so it is kept only
                // when neither bound is set.
                continue;
            }
            shown.push_back(i);
            if (const auto t = plotValue(*device, record, true)) {
                temperatureSum += double(*t);
                ++temperatureCount;
                m_isAllFaultTemp = false;
            }
            if (const auto h = plotValue(*device, record, false)) {
                humiditySum += double(*h);
                ++humidityCount;
                m_isAllFaultHumi = false;
            }
        }
        if (!shown.empty()) {
            // Only the first shown record of each logger is compared, which finds the earliest
            // date as long as the records run in time order.
            const DeviceDataRecord &first = device->RecordList.at(shown.front());
            if (first.date && *first.date < m_minDate)
                m_minDate = *first.date;
        }
        m_shown.insert(device.get(), std::move(shown));
    }

    m_tempHumiDiff = 0.0f;
    // Moves the second curve so that its average lies 5 below that of the first. With averages of
    // 20 and 60 the offset is 60 - 20 + 5 = 45, and a reading of 60 is drawn at 15. If either
    // channel has no reading the offset stays 0.
    if (m_channels == GraphChannels::Both && temperatureCount > 0 && humidityCount > 0)
        m_tempHumiDiff = float(humiditySum / double(humidityCount) - temperatureSum / double(temperatureCount) + 5.0);

    m_filterTagData.clear();
    if (m_deviceList.isEmpty())
        return;
    // Marks are taken from the first logger alone; getPlotLine() draws them only when it is the
    // sole one.
    const Device &first = *m_deviceList.first();
    if (allMarks) {
        m_filterTagData = first.TagRecordList;
        return;
    }
    if (first.RecordList.isEmpty() || !first.RecordList.first().date)
        return;
    // The first record of the whole list, not of the shown part: a mark made before the recording
    // began is dropped even if it lies within the bounds.
    const QDateTime firstDate = *first.RecordList.first().date;
    for (const DeviceDataRecord &tag : first.TagRecordList) {
        if (!tag.date)
            continue;
        const qint64 seconds = m_epoch.secs(*tag.date);
        if (seconds >= from && seconds <= to && *tag.date >= firstDate)
            m_filterTagData.append(tag);
    }
}

// Looks at the shown records only, so the answer changes with the filter.
bool GraphModel::hasFaultData(const Device &device, bool temperature) const
{
    // A pause of the pause-capable model is a gap of its own kind; a fault after it is
    // still a fault.
    const bool pauseCapable = MyTool::isZI4Dad(device);
    for (qsizetype i : shownIndexes(device)) {
        const DeviceDataRecord &record = device.RecordList.at(i);
        if (plotValue(device, record, temperature))
            continue;
        if (pauseCapable && record.PauseFlagBit == 1)
            continue;
        return true;
    }
    return false;
}

// Searches the whole record list, whatever the filter shows, and is false for any logger that
// isZI4Dad() does not accept.
bool GraphModel::hasPauseFaultData(const Device &device, bool)
{
    if (!MyTool::isZI4Dad(device))
        return false;
    return std::any_of(device.RecordList.cbegin(), device.RecordList.cend(),
                       [](const DeviceDataRecord &r) { return r.PauseFlagBit == 1; });
}

double GraphModel::xOf(const Device &device, qsizetype shownPosition) const
{
    // On this axis the position is its own x, returned without a range check or a look at the
    // record.
    if (m_axisType == GraphAxisType::RecordNumber)
        return double(shownPosition);
    const std::vector<qsizetype> &shown = shownIndexes(device);
    if (shownPosition < 0 || size_t(shownPosition) >= shown.size())
        return nan();
    // The logger may have been read again since: positions past its list have no place.
    if (shown[size_t(shownPosition)] >= device.RecordList.size())
        return nan();
    const DeviceDataRecord &record = device.RecordList.at(shown[size_t(shownPosition)]);
    if (!record.date)
        return nan();
    return double(secondsAfterMinDate(*record.date));
}

qint64 GraphModel::secondsAfterMinDate(const QDateTime &date) const
{
    // As QDateTime::secsTo() counts: nothing between invalid dates, whole seconds cut
    // towards zero.
    if (!date.isValid() || !m_minDate.isValid())
        return 0;
    // A date 1.5 s after m_minDate gives 1, and one 1.5 s before it gives -1.
    return (m_epoch.msecs(date) - m_epoch.msecs(m_minDate)) / 1000;
}

namespace {

// Straight segments across every run of records without a value, in one pass: a run inside
// the curve joins the values on both sides, a run at the start is drawn flat from the first
// shown record, a run at the end flat to the last. Each segment is two points followed by
// a break, so neighbouring runs are each bridged.
void appendFaultSegments(GraphSeries &series, const std::vector<double> &xs, const std::vector<double> &ys)
{
    // xs and ys must be equally long. For ys of none, 5, none, none, 8 the first run gives a flat
    // segment at 5 from xs[0] to xs[1], and the second a slope from 5 at xs[1] to 8 at xs[4].
    const size_t n = ys.size();
    size_t k = 0;
    while (k < n) {
        if (!GraphSeries::isNone(ys[k])) {
            ++k;
            continue;
        }
        const size_t runStart = k;
        while (k < n && GraphSeries::isNone(ys[k]))
            ++k;
        const bool hasLeft = runStart > 0;
        const bool hasRight = k < n;
        // With no value on either side there is no height to draw at; faultSeries() handles that
        // case before calling.
        if (!hasLeft && !hasRight)
            break;
        // k now stands on the first value after the run, or at n when the run reaches the end.
        const size_t left = hasLeft ? runStart - 1 : 0;
        const size_t right = hasRight ? k : n - 1;
        const double yLeft = hasLeft ? ys[left] : ys[right];
        const double yRight = hasRight ? ys[right] : ys[left];
        series.x.push_back(xs[left]);
        series.y.push_back(yLeft);
        series.x.push_back(xs[right]);
        series.y.push_back(yRight);
        series.x.push_back(GraphSeries::none());
        series.y.push_back(GraphSeries::none());
    }
}

} // namespace

// Goes through the loggers in list order and appends, for each channel drawn, the curve, its fault
// and pause bridges, then the alarm points and limit lines; the mark bars come last. Chips are
// added in the same order, and a null markMArray leaves them out. rebuild() must have run since
// the records last changed, as the shown positions are used here as indexes into RecordList.
QList<GraphSeries> GraphModel::getPlotLine(QList<GraphChip> *markMArray) const
{
    QList<GraphSeries> plots;
    const auto chip = [markMArray](const QString &name, const QColor &color) {
        if (markMArray)
            markMArray->append({localizedString(name), color});
    };
    const bool single = m_deviceList.size() == 1;
    const bool several = m_deviceList.size() > 1;
    const bool showTemp = m_channels == GraphChannels::Temperature || m_channels == GraphChannels::Both;
    const bool showHumi = m_channels == GraphChannels::Humidity || m_channels == GraphChannels::Both;
    // A channel shown alone keeps its own values; the offset applies only when both share the
    // plot.
    const float shift = m_channels == GraphChannels::Both ? m_tempHumiDiff : 0.0f;
    const QColor faultColor = GraphPalette::hex(QStringLiteral("C0C0C0"));
    const GraphLineStyle alarmHigh = lineStyle(2.0, Qt::red);
    const GraphLineStyle alarmLow = lineStyle(2.0, Qt::blue);
    const GraphLineStyle fault = lineStyle(2.0, faultColor, {10, 6});

    for (qsizetype index = 0; index < m_deviceList.size(); ++index) {
        const Device &d = *m_deviceList.at(index);
        const QString id = identifierOf(d);
        const std::vector<qsizetype> &shown = shownIndexes(d);
        const size_t n = shown.size();
        // xOf() for every shown record, without looking the logger up again for each.
        std::vector<double> xs(n);
        for (size_t k = 0; k < n; ++k) {
            if (m_axisType == GraphAxisType::RecordNumber) {
                xs[k] = double(k);
                continue;
            }
            const std::optional<QDateTime> &date = d.RecordList.at(shown[k]).date;
            xs[k] = date ? double(secondsAfterMinDate(*date)) : nan();
        }
        // The result stays parallel to the shown list: a missing reading takes its place as none
        // instead of being skipped, so ys[k] always belongs to xs[k].
        const auto channelValues = [&](bool temperature, float minus) {
            std::vector<double> ys(n);
            for (size_t k = 0; k < n; ++k) {
                const auto v = plotValue(d, d.RecordList.at(shown[k]), temperature);
                ys[k] = v ? double(*v - minus) : nan();
            }
            return ys;
        };
        // Expects ys as drawn, with any shift already subtracted.
        const auto faultSeries = [&](const QString &identifier, const std::vector<double> &ys, bool temperature) {
            GraphSeries s;
            s.identifier = identifier;
            s.style = fault;
            // all_of() is also true for an empty list, hence the extra test of n.
            const bool allMissing = std::all_of(ys.cbegin(), ys.cend(), GraphSeries::isNone);
            if (allMissing && n > 0) {
                // Nothing to bridge from: a dashed line across the whole curve at the middle
                // of the first logger's limits.
                const Device &first = *m_deviceList.first();
                const auto &high = temperature ? first.config->TempAlarmHigh1 : first.config->HumiAlarmHigh;
                const auto &low = temperature ? first.config->TempAlarmLow1 : first.config->HumiAlarmLow;
                // Limits of 80 and 40 with a shift of 45 give 60 - 45 = 15, on the scale of the
                // shifted curve. If either limit is missing the height is none.
                const double mid = high && low ? (float(*high) + float(*low)) / 2.0f - (temperature ? 0.0f : shift)
                                               : nan();
                s.x = xs;
                s.y.assign(n, mid);
            } else {
                appendFaultSegments(s, xs, ys);
            }
            return s;
        };
        // Keeps the readings strictly past the limit and leaves gaps elsewhere, parallel to xs:
        // with an upper limit of 30, readings of 29, 30 and 31 keep only 31. The limit must carry
        // the same shift as ys.
        const auto beyond = [&](const std::vector<double> &ys, double limit, bool high) {
            std::vector<double> out(n, nan());
            if (GraphSeries::isNone(limit))
                return out;
            for (size_t k = 0; k < n; ++k) {
                if (!GraphSeries::isNone(ys[k]) && (high ? float(ys[k]) > float(limit) : float(ys[k]) < float(limit)))
                    out[k] = ys[k];
            }
            return out;
        };
        const QColor tempColor = several ? GraphPalette::color(int(index)) : QColor(Qt::black);
        const QColor humiColor = several ? GraphPalette::color(int(index)) : GraphPalette::hex(QStringLiteral("16B44B"));
        // May be null. It decides only whether an alarm chip appears; the alarm points themselves
        // come from comparing the readings.
        const DeviceStatistics *stats = d.statistics.get();

        if (showTemp) {
            const std::vector<double> ys = channelValues(true, 0.0f);
            GraphSeries s;
            s.identifier = id + QStringLiteral(":temp");
            // Stacked gradients of many recordings would bury the curves: the area is drawn
            // for one recording only.
            s.style = lineStyle(1.0, tempColor, {}, !several);
            s.title = several && d.config && d.config->Serial
                          ? *d.config->Serial
                          : localizedString(QStringLiteral("温度(%@)")).replace(QStringLiteral("%@"), m_tempUnits);
            s.x = xs;
            s.y = ys;
            plots.append(std::move(s));
            chip(QStringLiteral("温度"), Qt::black);
            if (hasFaultData(d, true)) {
                plots.append(faultSeries(id + QStringLiteral(":tempfault"), ys, true));
                chip(QStringLiteral("故障"), faultColor);
            }
            // This bridges the same gaps in ys as the fault series above and differs from it in
            // identifier and chip.
            if (hasPauseFaultData(d, true)) {
                GraphSeries pause = faultSeries(id + QStringLiteral(":tempfaultPause"), ys, true);
                plots.append(std::move(pause));
                chip(QStringLiteral("暂停"), faultColor);
            }
            // Alarm points and limit lines belong to one logger's configuration, so they are left
            // out when several are compared.
            if (single && d.config) {
                const double high = limitOrNone(d, d.config->TempAlarmHigh1);
                const double low = limitOrNone(d, d.config->TempAlarmLow1);
                if (!GraphSeries::isNone(high)) {
                    // Filled by position, like the three other alarm series below, so a change to
                    // the field order of GraphSeries has to be followed in all four. xs is copied,
                    // as later series still need it.
                    GraphSeries a{id + QStringLiteral(":alarmtemphigh"), GraphSeries::Kind::Scatter, alarmHigh, {}, xs,
                                  beyond(ys, high, true), {}, {}, {}, {}, {}, {}};
                    plots.append(std::move(a));
                    if (stats && stats->TH1Count.value_or(0) >= 1)
                        chip(QStringLiteral("温度告警上限"), Qt::red);
                }
                if (!GraphSeries::isNone(low)) {
                    GraphSeries a{id + QStringLiteral(":alarmtemplow"), GraphSeries::Kind::Scatter, alarmLow, {}, xs,
                                  beyond(ys, low, false), {}, {}, {}, {}, {}, {}};
                    plots.append(std::move(a));
                    if (stats && stats->TL1Count.value_or(0) >= 1)
                        chip(QStringLiteral("温度告警下限"), Qt::blue);
                }
                // One active limit is enough; the other is passed on as none.
                if (!GraphSeries::isNone(high) || !GraphSeries::isNone(low)) {
                    plots.append(limitLine(QStringLiteral("TLine"), high, low, xs,
                                           lineStyle(2.0, GraphPalette::hex(QStringLiteral("#FF6100")), {10, 6})));
                    chip(QStringLiteral("温度上下限"), GraphPalette::hex(QStringLiteral("FF6100")));
                }
            }
        }

        const bool secondIsTemp = secondChannelIsTemperature(d);
        // Two ways lead to the second curve. An ordinary logger needs the humidity choice and a
        // current device that supports humidity. A double-temperature logger shows it under the
        // temperature choice, where shift is 0, so both of its curves share one unshifted scale.
        const bool humidityGroup = (showHumi && m_device && MyTool::supportHumidity(*m_device) && !d.isDoubleTemp())
                                   || (d.isDoubleTemp() && m_channels == GraphChannels::Temperature);
        if (humidityGroup) {
            const std::vector<double> ys = channelValues(false, shift);
            GraphSeries s;
            s.identifier = id + QStringLiteral(":humi");
            s.style = lineStyle(1.0, humiColor);
            s.title = secondIsTemp ? localizedString(QStringLiteral("温度(%@)")).replace(QStringLiteral("%@"), m_tempUnits)
                                   : localizedString(QStringLiteral("湿度(%)"));
            s.x = xs;
            s.y = ys;
            plots.append(std::move(s));
            chip(secondIsTemp ? QStringLiteral("温度2") : QStringLiteral("湿度"), GraphPalette::hex(QStringLiteral("16B44B")));
            if (hasFaultData(d, false)) {
                plots.append(faultSeries(id + QStringLiteral(":humifault"), ys, false));
                chip(QStringLiteral("故障"), faultColor);
            }
            if (hasPauseFaultData(d, false)) {
                plots.append(faultSeries(id + QStringLiteral(":humifaultPause"), ys, false));
                chip(QStringLiteral("暂停"), faultColor);
            }
            // A double-temperature logger gets into this group only under the temperature choice,
            // where showHumi is false, so its second curve has no alarm points or limit lines. The
            // second-temperature chip below is therefore reached only through the probe type test
            // in secondChannelIsTemperature().
            if (single && showHumi && d.config) {
                // Shifted like ys, so that beyond() compares like with like and the lines sit at
                // the right height against the curve.
                const double high = limitOrNone(d, d.config->HumiAlarmHigh, shift);
                const double low = limitOrNone(d, d.config->HumiAlarmLow, shift);
                if (!GraphSeries::isNone(high)) {
                    GraphSeries a{id + QStringLiteral(":alarmhumihigh"), GraphSeries::Kind::Scatter, alarmHigh, {}, xs,
                                  beyond(ys, high, true), {}, {}, {}, {}, {}, {}};
                    plots.append(std::move(a));
                    if (stats && stats->HHState == 1)
                        chip(QStringLiteral("湿度告警"), Qt::red);
                }
                if (!GraphSeries::isNone(low)) {
                    GraphSeries a{id + QStringLiteral(":alarmhumilow"), GraphSeries::Kind::Scatter, alarmLow, {}, xs,
                                  beyond(ys, low, false), {}, {}, {}, {}, {}, {}};
                    plots.append(std::move(a));
                    if (stats && stats->HLState == 1)
                        chip(QStringLiteral("湿度告警"), Qt::blue);
                }
                if (!GraphSeries::isNone(high) || !GraphSeries::isNone(low)) {
                    plots.append(limitLine(QStringLiteral("HLine"), high, low, xs,
                                           lineStyle(2.0, GraphPalette::hex(QStringLiteral("#228B22")), {5, 5})));
                    chip(secondIsTemp ? QStringLiteral("温度2上下限") : QStringLiteral("湿度上下限"),
                         GraphPalette::hex(QStringLiteral("228B22")));
                }
            }
        }
    }

    if (single && !m_filterTagData.isEmpty()) {
        plots.append(markedRecordBars());
        chip(QStringLiteral("标记"), GraphPalette::purple());
    }
    // Done last, when the points of each series are final, because a summary does not follow later
    // changes. build() may answer null, for instance when record dates run backwards.
    for (GraphSeries &s : plots) {
        if (s.kind == GraphSeries::Kind::Scatter)
            s.envelope = GraphEnvelope::build(s.x, s.y);
    }
    return plots;
}

GraphSeries GraphModel::limitLine(const QString &identifier, double high, double low, const std::vector<double> &xs,
                                  const GraphLineStyle &style) const
{
    // Two horizontal lines across the shown records with a break between them; a limit
    // that is off draws no line.
    double xEnd = 0.0;
    // Searched from the end because the last records may have no date and thus no x.
    for (auto it = xs.crbegin(); it != xs.crend(); ++it) {
        if (!GraphSeries::isNone(*it)) {
            xEnd = *it;
            break;
        }
    }
    GraphSeries s;
    s.identifier = identifier;
    s.style = style;
    // Without two records to span (none shown yet, or one) there is no line to draw: the
    // two ends of each line would meet in one point, and the renderer, which bridges gaps
    // narrower than a pixel, would join the upper limit to the lower one.
    if (xEnd == 0.0)
        return s;
    // With xEnd 120 and limits of 30 and 10 this gives a line at 30 from 0 to 120, a break, and a
    // line at 10 from 0 to 120.
    s.x = {0.0, xEnd, nan(), 0.0, xEnd};
    s.y = {high, high, nan(), low, low};
    return s;
}

// Each mark adds one entry to every vector, with none where a value is missing, so all stay
// parallel. The device list must not be empty; getPlotLine() calls this for a single logger only.
GraphSeries GraphModel::markedRecordBars() const
{
    GraphSeries s;
    s.identifier = QStringLiteral("OHLCHUMI");
    s.kind = GraphSeries::Kind::Bars;
    s.style = lineStyle(1.0, GraphPalette::purple());
    s.title = localizedString(QStringLiteral("标记记录"));
    const Device &d = *m_deviceList.first();
    const bool both = m_channels == GraphChannels::Both;
    const bool tempOnly = m_channels == GraphChannels::Temperature;
    // Works through the same marks in the same order, so next() has to be called exactly once per
    // mark, even for one without a date or reading.
    MarkedRecordLabels labels(m_filterTagData, m_tempUnits, both || tempOnly, !tempOnly);
    for (const DeviceDataRecord &r : m_filterTagData) {
        const auto t = plotValue(d, r, true);
        const auto h = plotValue(d, r, false);
        double first = nan(), second = nan();
        if (both) {
            first = t ? double(*t) : nan();
            // With the offset removed, the end of the bar meets the second curve where it is
            // drawn.
            second = h ? double(*h - m_tempHumiDiff) : nan();
        } else if (tempOnly) {
            // A single channel gets a short bar around the reading: a temperature of 20 spans 19.5
            // to 20.5, and a humidity of 50 spans 49 to 51.
            first = t ? double(*t) - 0.5 : nan();
            second = t ? double(*t) + 0.5 : nan();
        } else {
            first = h ? double(*h) + 1.0 : nan();
            second = h ? double(*h) - 1.0 : nan();
        }
        s.x.push_back(markedRecordX(d, r));
        s.open.push_back(first);
        s.high.push_back(first);
        s.low.push_back(second);
        s.close.push_back(second);
        s.labels.append(labels.next());
    }
    s.y = s.open;
    return s;
}

double GraphModel::markedRecordX(const Device &d, const DeviceDataRecord &r) const
{
    if (!r.date)
        return nan();
    if (m_axisType == GraphAxisType::Time)
        return double(secondsAfterMinDate(*r.date));
    // On the record-number axis a mark stands at the position of the shown record nearest
    // in time: the logger interval cannot be trusted to divide (it may be 0, and pauses
    // shift the positions).
    const std::vector<qsizetype> &shown = shownIndexes(d);
    // Finds the first shown record that is not earlier than the mark: with records at 10:00, 10:10
    // and 10:20, a mark at 10:12 gets position 2. The binary search relies on the shown records
    // being in time order.
    const auto at = std::lower_bound(shown.cbegin(), shown.cend(), *r.date, [&](qsizetype i, const QDateTime &when) {
        const auto &date = d.RecordList.at(i).date;
        return date && *date < when;
    });
    // A mark later than all shown records is placed at the last one; with no record shown it has
    // no x.
    if (at == shown.cend())
        return shown.empty() ? nan() : double(shown.size() - 1);
    return double(at - shown.cbegin());
}
