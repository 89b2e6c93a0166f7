#pragma once

#include "devices/Device.h"
#include "foundation/dates/LocalEpoch.h"
#include "graph/GraphSeries.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// Which channels the graph shows (the three plot-type radios) and what the x axis counts.
enum class GraphChannels { Temperature, Humidity, Both };
enum class GraphAxisType { Time = 0, RecordNumber = 1 };

// The state behind the graph of one logger or of up to thirty stored recordings, without
// any widget: which records are shown after the date filter, the offset that puts the
// second channel beside the first, the fault state, and the series built from all of it.
// The view, the picture and the report draw what this model says.
class GraphModel
{
public:
    using DevicePtr = std::shared_ptr<Device>;

    // The logger whose records set the initial x range, and the loggers drawn. Every logger
    // must carry an identifier; one without is given its position as identifier.
    void setDevice(DevicePtr device);
    void setDeviceList(QList<DevicePtr> devices);
    const DevicePtr &device() const { return m_device; }
    const QList<DevicePtr> &deviceList() const { return m_deviceList; }

    void setChannels(GraphChannels channels) { m_channels = channels; }
    GraphChannels channels() const { return m_channels; }
    void setAxisType(GraphAxisType type) { m_axisType = type; }
    GraphAxisType axisType() const { return m_axisType; }

    // The date filter, both bounds inclusive, an absent bound open. Recomputes everything
    // that depends on the shown records.
    void filterData(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end);
    // Shows every record again. Without `force` nothing happens when no filter is active.
    void cancelFilter(bool force);

    // The same in two steps, so that a model set up on the window's thread is computed on a
    // worker: the filter (or, with clearFilter, every record and every marked record, as
    // cancelFilter shows them) is only noted, and rebuild() applies it.
    void setFilter(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end);
    void clearFilter();
    void rebuild();
    // The loggers replaced by snapshots of their own (readerSnapshot), so that rebuild() and
    // getPlotLine() may run on another thread while the window changes the loggers. On the
    // loggers' thread, before the shown records are computed.
    void takeSnapshots();
    bool isFiltered() const { return m_startTime.has_value(); }
    const std::optional<QDateTime> &startTime() const { return m_startTime; }
    const std::optional<QDateTime> &endTime() const { return m_endTime; }

    // Positions in the logger's RecordList of the records shown for it.
    const std::vector<qsizetype> &shownIndexes(const Device &device) const;
    // The marked records shown (of the first logger).
    const DeviceDataRecordList &filterTagData() const { return m_filterTagData; }

    QDateTime minDate() const { return m_minDate; }
    float tempHumiDiff() const { return m_tempHumiDiff; }
    bool isAllFaultTemp() const { return m_isAllFaultTemp; }
    bool isAllFaultHumi() const { return m_isAllFaultHumi; }
    void setTempUnits(const QString &units) { m_tempUnits = units; }
    const QString &tempUnits() const { return m_tempUnits; }

    // The value drawn for a record's channel: nothing when it is missing, faulted or one of
    // the loggers' markers (SampleMarkers; the ±400 of a missing probe on the Pro layout).
    static std::optional<float> plotValue(const Device &device, const DeviceDataRecord &record, bool temperature);
    // The second channel is a temperature (dual-temperature loggers, probe type 7).
    static bool secondChannelIsTemperature(const Device &device);
    // A limit draws a line and colours samples only when it is switched on.
    static bool isLimitOn(const Device &device, const std::optional<double> &limit);

    // Whether a logger's shown records have a gap in a channel that is not a pause of the
    // pause-capable model, and whether it has pause records at all.
    bool hasFaultData(const Device &device, bool temperature) const;
    static bool hasPauseFaultData(const Device &device, bool temperature);

    // x of a record: seconds after minDate on the time axis, its position in the shown list
    // on the record-number axis.
    double xOf(const Device &device, qsizetype shownPosition) const;

    // The series of the current choice, in drawing order, and the legend chips they add.
    QList<GraphSeries> getPlotLine(QList<GraphChip> *markMArray = nullptr) const;

private:
    QString identifierOf(const Device &device) const;
    GraphSeries limitLine(const QString &identifier, double high, double low, const std::vector<double> &xs,
                          const GraphLineStyle &style) const;
    GraphSeries markedRecordBars() const;
    double markedRecordX(const Device &device, const DeviceDataRecord &record) const;
    qint64 secondsAfterMinDate(const QDateTime &date) const;
    void rebuildShown(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end, bool allMarks);

    DevicePtr m_device;
    QList<DevicePtr> m_deviceList;
    GraphChannels m_channels = GraphChannels::Both;
    GraphAxisType m_axisType = GraphAxisType::Time;
    std::optional<QDateTime> m_startTime;
    std::optional<QDateTime> m_endTime;
    // The filter was cancelled: every marked record is shown, without the date tests.
    bool m_allMarks = false;
    QHash<const Device *, std::vector<qsizetype>> m_shown;
    DeviceDataRecordList m_filterTagData;
    QDateTime m_minDate = QDateTime::currentDateTimeUtc();
    float m_tempHumiDiff = 0.0f;
    bool m_isAllFaultTemp = true;
    bool m_isAllFaultHumi = true;
    QString m_tempUnits;
    // The records' local times turn into instants through one reading of the zone, taken
    // anew at every rebuild (a conversion per record through Qt stalls the window for a
    // second on a long recording).
    mutable LocalEpoch m_epoch;
};
