#pragma once

#include "toolkit/QVBaseViewController.h"

#include <QDateTime>
#include <QList>

class QScrollArea;
class QVCustomButton;
class QVDataTableView;

// The data-table tab of the device page for several stored data sets: one table per data
// set, each half the visible width, side by side with 20 points between them in a strip
// that scrolls sideways. The date filter reaches every table at once.
//
// The list of data sets is read when the view loads (the page sets it before); the tables
// are made then and kept.
class QVDeviceListInfoDataTableViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    explicit QVDeviceListInfoDataTableViewController(QWidget *parent = nullptr);

    void filterData(const QDateTime &start, const QDateTime &end);
    void cancelFilter(bool force);

    const QList<QVDataTableView *> &QVDataTableViewArray() const { return m_tables; }
    QScrollArea *contentScrollView() const { return m_contentScrollView; }
    QWidget *container() const { return m_container; }
    QVCustomButton *exportButton() const { return m_exportButton; }
    QVCustomButton *filterButton() const { return m_filterButton; }
    QVCustomButton *signButton() const { return m_signButton; }

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutStrip();

    QScrollArea *m_contentScrollView = nullptr;
    QWidget *m_container = nullptr;
    QList<QVDataTableView *> m_tables;
    QVCustomButton *m_exportButton = nullptr;
    QVCustomButton *m_filterButton = nullptr;
    QVCustomButton *m_signButton = nullptr;
};
