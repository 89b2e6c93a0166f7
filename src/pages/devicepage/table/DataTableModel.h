#pragma once

#include "devices/Device.h"
#include "devices/records/DeviceDataRecord.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

// The rows of one logger's data table: one per recorded sample, numbered, with its time,
// temperature, humidity (or second temperature) and light texts, values beyond the alarm
// limits coloured, marked samples green. Rows are keyed by the sample's position in the
// recording, so two samples at the same time are two rows; texts are made when a cell is
// shown, so a recording of any length opens at once.
class DataTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Number, Date, Temperature, Humidity, Light, ColumnCount };

    explicit DataTableModel(QObject *parent = nullptr);

    // Builds the rows of a logger and shows them all (a filter ends). Null: no rows.
    void setDevice(std::shared_ptr<const Device> device);
    const std::shared_ptr<const Device> &device() const { return m_device; }

    // Shows only the rows whose sample time lies within [start, end], both inclusive; rows
    // keep the numbers they were given.
    void filterData(const QDateTime &start, const QDateTime &end);
    void cancelFilter();

    // A sample has a light flag: the light column is worth showing.
    bool lightEnable() const { return m_lightEnable; }
    // The humidity column is shown for loggers that have one.
    bool humidityVisible() const { return m_humidityVisible; }
    // The humidity column carries a second temperature; the several-logger table asks only
    // the dual-temperature test, the one-logger table also probe type 7.
    void setProbeTypeMakesTemperature(bool yes) { m_probeTypeCounts = yes; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The texts and colour of a shown row, for the views and tests.
    QString text(int row, Column column) const;
    std::optional<QColor> color(int row, Column column) const;
    // Position in the recording of a shown row.
    qsizetype recordIndex(int row) const;

    static QColor markedColor();

private:
    struct Limits
    {
        std::optional<float> maxTemp, minTemp, maxHumi, minHumi;
    };
    QString valueText(const DeviceDataRecord &record, bool temperature) const;
    bool hasProbeDash(const DeviceDataRecord &record) const;
    bool isMarkerText(const QString &text) const;
    void showRows(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end);

    std::shared_ptr<const Device> m_device;
    // The records the rows were made of, shared with the logger: a read brings its records
    // into the same logger object, and the rows must not point into a list they were not
    // made of until the page hands the table the logger again.
    DeviceDataRecordList m_recordList;
    std::vector<qsizetype> m_records;   // every sample that has a row, in order
    std::vector<int> m_numbers;         // its running number, parallel to m_records
    std::vector<bool> m_marked;         // parallel to m_records
    std::vector<int> m_shown;           // positions in m_records of the rows shown
    Limits m_limits;
    bool m_lightEnable = false;
    bool m_humidityVisible = false;
    bool m_pauseCapable = false;
    bool m_probeTypeCounts = true;
    QString m_noValue, m_pause, m_fault, m_dash;
};
