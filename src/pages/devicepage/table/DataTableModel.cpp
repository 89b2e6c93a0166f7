/*
 * Serves a data set's samples to a table view with marks and alarm colours, and filters them by
 * time. Two index layers lead from a row to a sample: m_shown holds the positions that pass the
 * filter, and m_records, m_numbers and m_marked are parallel arrays read at such a position.
 * setDevice builds the parallel arrays, while filtering rebuilds only m_shown, so numbers and
 * marks stay with their samples. Contents change only between beginResetModel and endResetModel.
 * data takes its cells from text and color, and color in turn depends on what text shows.
 */
#include "pages/devicepage/table/DataTableModel.h"

#include "devices/DeviceConfig.h"
#include "devices/ModelGroups.h"
#include "devices/DeviceDict.h"
#include "devices/MyTool.h"
#include "devices/records/SampleMarkers.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/dates/LocalEpoch.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QSet>

#include <cmath>

namespace {


std::optional<float> bound(const DeviceConfig &config, const std::optional<double> &limit)
{
    // A limit the logger does not use is held as S: it colours nothing.
    if (!limit || !std::isfinite(*limit))
        return std::nullopt;
    // The whole part decides, on either side of zero. With a sentinel of 300, say, 299.9 truncates
    // to 299 and is kept, while 300.4 becomes 300 and is dropped.
    const float whole = std::trunc(float(*limit));
    if (!(whole < float(config.limitSentinel())) || !(whole > -float(config.limitSentinel())))
        return std::nullopt;
    return float(*limit);
}

QString tenths(float v)
{
    return QString::number(double(v), 'f', 1);
}

} // namespace

DataTableModel::DataTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

QColor DataTableModel::markedColor()
{
    return QColor(0x2e, 0xcc, 0x71);
}

void DataTableModel::setDevice(std::shared_ptr<const Device> device)
{
    // Has to come before the first member changes, because views must not read rows while the
    // lists are being replaced.
    beginResetModel();
    m_device = std::move(device);
    m_recordList = m_device ? m_device->RecordList : DeviceDataRecordList();
    m_records.clear();
    m_numbers.clear();
    m_marked.clear();
    m_shown.clear();
    m_limits = {};
    m_lightEnable = false;
    // The marker texts are translated once and kept until the next setDevice. isMarkerText
    // compares against these same strings, so the cells and the colour test agree.
    m_noValue = localizedString(QStringLiteral("NC"));
    m_pause = localizedString(QStringLiteral("暂停"));
    m_fault = localizedString(QStringLiteral("故障"));
    m_dash = localizedString(QStringLiteral("--"));
    if (m_device) {
        const Device &d = *m_device;
        m_humidityVisible = MyTool::supportHumidity(d);
        m_pauseCapable = MyTool::isZI4Dad(d);
        if (d.config) {
            m_limits.maxTemp = bound(*d.config, d.config->TempAlarmHigh1);
            m_limits.minTemp = bound(*d.config, d.config->TempAlarmLow1);
            m_limits.maxHumi = bound(*d.config, d.config->HumiAlarmHigh);
            m_limits.minHumi = bound(*d.config, d.config->HumiAlarmLow);
        }
        // One reading of the zone for all records: Qt converts each local time through the
        // C library, which stalls the window on a long recording.
        LocalEpoch epoch;
        // Marks are matched by time, to the millisecond: each sample whose time equals that of a
        // tag record is marked, including several samples sharing one time. Tags without a time
        // mark nothing.
        QSet<qint64> markedTimes;
        for (const DeviceDataRecord &tag : d.TagRecordList) {
            if (tag.date)
                markedTimes.insert(epoch.msecs(*tag.date));
        }
        m_records.reserve(size_t(m_recordList.size()));
        int n = 0;
        for (qsizetype i = 0; i < m_recordList.size(); ++i) {
            const DeviceDataRecord &r = m_recordList.at(i);
            // An empty placeholder of a paused interval is no sample.
            if (m_pauseCapable && r.PauseFlagBit == 1 && !r.numberOfPauseBit)
                continue;
            // The three arrays grow together, so one position means the same sample in each. A
            // skipped placeholder uses up no number: if the second of three records is skipped,
            // m_records holds 0 and 2 while m_numbers holds 1 and 2.
            m_records.push_back(i);
            m_numbers.push_back(++n);
            m_marked.push_back(r.date && !markedTimes.isEmpty() && markedTimes.contains(epoch.msecs(*r.date)));
            if (r.lightSymbolBit == 1)
                m_lightEnable = true;
        }
    } else {
        m_humidityVisible = false;
        m_pauseCapable = false;
    }
    // Needs the finished m_records, and must still run inside the reset.
    showRows(std::nullopt, std::nullopt);
    endResetModel();
}

// Rebuilds m_shown from the positions in m_records. It announces nothing to the views, so the
// caller must have opened a model reset.
void DataTableModel::showRows(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end)
{
    m_shown.clear();
    m_shown.reserve(m_records.size());
    const bool filtered = start || end;
    // The 0 for a missing bound is never compared, since each comparison below first asks whether
    // its bound exists.
    const qint64 from = start ? start->toSecsSinceEpoch() : 0;
    const qint64 to = end ? end->toSecsSinceEpoch() : 0;
    LocalEpoch epoch;
    for (size_t k = 0; k < m_records.size(); ++k) {
        if (filtered) {
            const auto &date = m_recordList.at(m_records[k]).date;
            // A sample without a time can't be placed in a range, so any filter hides it, though
            // it is listed when there is none.
            if (!date)
                continue;
            // Both ends are inclusive and compared in whole seconds.
            const qint64 t = epoch.secs(*date);
            if ((start && t < from) || (end && t > to))
                continue;
        }
        m_shown.push_back(int(k));
    }
}

void DataTableModel::filterData(const QDateTime &start, const QDateTime &end)
{
    beginResetModel();
    // An invalid date leaves its side open; with both invalid every sample is shown, as after
    // cancelFilter.
    showRows(start.isValid() ? std::optional(start) : std::nullopt, end.isValid() ? std::optional(end) : std::nullopt);
    endResetModel();
}

void DataTableModel::cancelFilter()
{
    beginResetModel();
    showRows(std::nullopt, std::nullopt);
    endResetModel();
}

int DataTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so a valid parent, which is a cell, has no rows of its own.
    return parent.isValid() ? 0 : int(m_shown.size());
}

int DataTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Follows both index layers. If m_shown holds 3 at row 0 and m_records holds 5 at position 3, row
// 0 is record 5. Rows out of range give -1, which text and color check before reading anything
// else.
qsizetype DataTableModel::recordIndex(int row) const
{
    if (row < 0 || size_t(row) >= m_shown.size())
        return -1;
    return m_records[size_t(m_shown[size_t(row)])];
}

bool DataTableModel::hasProbeDash(const DeviceDataRecord &r) const
{
    if (!m_device->config || m_device->config->mode != ModelGroups::kHdq6ProMode)
        return false;
    // The cast drops the fraction, so 400.7 counts as 400. A missing humidity reads as 0 and gives
    // no dash.
    const int whole = int(r.Humidity.value_or(0.0f));
    return whole == 400 || whole == -400;
}

QString DataTableModel::valueText(const DeviceDataRecord &r, bool temperature) const
{
    const std::optional<float> &v = temperature ? r.Temperature : r.Humidity;
    // A value that is present is either a number or the no-value marker; the pause and fault texts
    // are for missing values only.
    if (v)
        return SampleMarkers::isNoValue(*v) ? m_noValue : tenths(*v);
    // Low battery explains a missing temperature only, and it is tested before the pause, so it
    // wins when both apply.
    if (temperature && r.isLowBattery)
        return m_noValue;
    return m_pauseCapable && r.PauseFlagBit == 1 ? m_pause : m_fault;
}

bool DataTableModel::isMarkerText(const QString &text) const
{
    return text == m_noValue || text == m_fault || text == m_pause || text == m_dash;
}

QString DataTableModel::text(int row, Column column) const
{
    const qsizetype index = recordIndex(row);
    if (index < 0)
        return {};
    const DeviceDataRecord &r = m_recordList.at(index);
    const size_t k = size_t(m_shown[size_t(row)]);
    switch (column) {
    case Number:
        return QStringLiteral("          %1").arg(m_numbers[k]);
    case Date:
        // A sample without a time keeps its row, shown as "--".
        return r.date ? format(*r.date) : m_dash;
    case Temperature:
        return valueText(r, true);
    case Humidity:
        // Without humidity support the cell stays empty, which color takes as nothing to colour.
        if (!m_humidityVisible)
            return {};
        return hasProbeDash(r) ? m_dash : valueText(r, false);
    case Light:
        // The Pro layout's "--" pushes the humidity text into the light position.
        return m_humidityVisible && hasProbeDash(r) ? valueText(r, false) : QString();
    case ColumnCount:
        break;
    }
    return {};
}

std::optional<QColor> DataTableModel::color(int row, Column column) const
{
    const qsizetype index = recordIndex(row);
    if (index < 0)
        return std::nullopt;
    // A mark outranks the limits and colours the whole row, whichever column is asked for.
    if (m_marked[size_t(m_shown[size_t(row)])])
        return markedColor();
    if (column != Temperature && column != Humidity)
        return std::nullopt;
    // Going by the shown text also protects the dereference below: a missing reading shows as a
    // marker text or as nothing, and both return here.
    const QString shown = text(row, column);
    if (shown.isEmpty() || isMarkerText(shown))
        return std::nullopt;
    const DeviceDataRecord &r = m_recordList.at(index);
    const float value = column == Temperature ? *r.Temperature : *r.Humidity;
    const auto &max = column == Temperature ? m_limits.maxTemp : m_limits.maxHumi;
    const auto &min = column == Temperature ? m_limits.minTemp : m_limits.minHumi;
    // The comparisons are strict: with an upper limit of 8.0, a reading of 8.0 stays uncoloured
    // and 8.1 turns red. The cast in the last test drops the fraction, so its band runs from
    // -100.0 down to just above -101, and it replaces a colour chosen before it.
    std::optional<QColor> c;
    if (max && value > *max)
        c = QColor(Qt::red);
    else if (min && value < *min)
        c = QColor(Qt::blue);
    // Readings of the -100 degrees band are flagged blue whatever the limits say.
    if (column == Temperature && int(value) == -100)
        c = QColor(Qt::blue);
    return c;
}

QVariant DataTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= ColumnCount)
        return {};
    const auto column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // The running number's leading blanks would indent the numbers a column has room
        // for and not the longer ones: shown bare, every number stands at the cells' inset.
        return column == Number ? text(index.row(), column).trimmed() : text(index.row(), column);
    case Qt::ForegroundRole:
        // Without a colour of its own the cell returns an empty value, which leaves the view's
        // default text colour in place.
        if (const auto c = color(index.row(), column))
            return *c;
        return {};
    case Qt::BackgroundRole: {
        QColor band(0xC1, 0xC3, 0xCB);
        // Counted from 0, odd rows get a faint tint and even rows a fully transparent one.
        band.setAlphaF(index.row() % 2 == 1 ? 0.2f : 0.0f);
        return band;
    }
    default:
        return {};
    }
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    QString units;
    if (m_device && m_device->config && m_device->config->TempUnits) {
        const qint32 code = qint32(*m_device->config->TempUnits);
        // The code is looked up in the general unit table first, and in the serial one only if
        // that gives nothing.
        units = DeviceDict::sharedInstance()->getTempUnits(code);
        if (units.isEmpty())
            units = DeviceDict::sharedInstance()->getComTempUnits(code);
    }
    // The unit goes in after translation, so each language can place the "%@" where it needs it.
    // With no unit known the placeholder is replaced by an empty text.
    const QString temperatureTitle = localizedString(QStringLiteral("温度(%@)")).replace(QStringLiteral("%@"), units);
    switch (section) {
    case Number: return localizedString(QStringLiteral("序号"));
    case Date: return localizedString(QStringLiteral("时间"));
    case Temperature: return temperatureTitle;
    case Humidity: {
        // The humidity column carries a second temperature for such loggers, so it takes the
        // temperature heading. Probe type 7 counts only while m_probeTypeCounts is set.
        const bool second = m_device && (m_device->isDoubleTemp()
                                         || (m_probeTypeCounts && m_device->config && m_device->config->NewProbeType == 7));
        return second ? temperatureTitle : localizedString(QStringLiteral("湿度(%RH)"));
    }
    case Light: return localizedString(QStringLiteral("光照"));
    default: return {};
    }
}
