#pragma once

#include "toolkit/QVBaseViewController.h"
#include "pages/devicepage/table/DataTableModel.h"

#include <QDateTime>

struct Notification;
class QVCustomButton;
class QVTableView;

// The data-table tab of the device page for one logger: a row per sample with its running
// number, time, temperature, humidity (or second temperature) and light columns, values
// beyond the alarm limits coloured and marked samples green. The rows come from
// DataTableModel, which makes texts only for the rows on screen.
//
// The page hands it each new logger (setDevice, which shows all rows and ends a filter),
// the date filter, and wires the export, filter and sign buttons placed in it.
class QVDeviceInfoDataTableViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit QVDeviceInfoDataTableViewController(QWidget *parent = nullptr);

    void setDevice(DevicePtr device) override;

    // Shows only the samples whose time lies within [start, end], both inclusive; rows keep
    // their numbers.
    void filterData(const QDateTime &start, const QDateTime &end);
    void cancelFilter(bool force);
    // A "filter" action with "startDate" and "endDate" in the user info filters; anything
    // else is ignored.
    void reloadDataList(const Notification &notification);

    bool lightEnable() const { return m_model.lightEnable(); }

    QVTableView *tableView() const { return m_tableView; }
    DataTableModel &model() { return m_model; }
    QVCustomButton *exportButton() const { return m_exportButton; }
    QVCustomButton *filterButton() const { return m_filterButton; }
    QVCustomButton *signButton() const { return m_signButton; }

    // Column visibility and widths (the date column twice the others, the visible columns
    // filling the width); runs when the logger changes, at every appearance and resize.
    void layoutColumns();

protected:
    void viewWillAppear() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DataTableModel m_model;
    QVTableView *m_tableView = nullptr;
    QVCustomButton *m_exportButton = nullptr;
    QVCustomButton *m_filterButton = nullptr;
    QVCustomButton *m_signButton = nullptr;
};
