#pragma once

#include "pages/devicepage/table/DataTableModel.h"
#include "devices/Device.h"

#include <QDateTime>
#include <QWidget>

class QLabel;
class QVTableView;

// One table of the several-logger strip: a title line naming the model and the serial
// number above the rows of one stored data set, framed by a thin black line. Rows, texts
// and colours are those of the one-logger table; the light column stays hidden, and the
// humidity column is titled as a temperature only for dual-temperature loggers.
class QVDataTableView : public QWidget
{
    Q_OBJECT
public:
    explicit QVDataTableView(QWidget *parent = nullptr);

    // The frame and the table's set-up.
    void setupTB();
    // Shows a data set: columns, then rows and the title line.
    void refreshTB(const DevicePtr &device);
    void reloadTBWith(const DevicePtr &device);

    void filterData(const QDateTime &start, const QDateTime &end);
    void cancelFilter(bool force);

    const DevicePtr &currentDevice() const { return m_currentDevice; }
    QLabel *titleLabels() const { return m_titleLabels; }
    QVTableView *tableView() const { return m_tableView; }
    DataTableModel &model() { return m_model; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DevicePtr m_currentDevice;
    DataTableModel m_model;
    QLabel *m_titleLabels = nullptr;
    QVTableView *m_tableView = nullptr;
};
