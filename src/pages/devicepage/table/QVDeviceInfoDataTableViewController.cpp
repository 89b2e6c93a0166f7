/*
 * Runs the single-logger data table: it owns the row model, the table showing it and the three
 * buttons below. A new logger goes to the base class, then into the model, and the columns are
 * laid out from the result. Date filters arrive by direct call or by notification and end in the
 * same model call. Column layout is repeated at each appearance and whenever the viewport's width
 * changes.
 */
#include "pages/devicepage/table/QVDeviceInfoDataTableViewController.h"

#include "foundation/NotificationCenter.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/devicepage/PageButton.h"
#include "pages/devicepage/table/DataTableSetup.h"
#include "toolkit/FlowLayout.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTableView.h"

#include <QEvent>
#include <QHeaderView>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

} // namespace

QVDeviceInfoDataTableViewController::QVDeviceInfoDataTableViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(20, 10, 20, 10);
    root->setSpacing(10);
    m_tableView = new QVTableView(this);
    DataTableSetup::setupTable(*m_tableView, m_model);
    // The viewport is watched rather than the table, since its width is what remains for columns
    // after a vertical scroll bar takes its share.
    m_tableView->viewport()->installEventFilter(this);
    root->addWidget(m_tableView, 1);

    // The buttons wrap onto a second row where the column is too narrow for their titles.
    auto *buttons = new FlowLayout(nullptr, 16, 8);
    buttons->setRowAlignment(Qt::AlignRight);
    m_filterButton = devicePageButton(localizedString(u"数据筛选"_s), QVCustomButton::kSecondary, this);
    m_exportButton = devicePageButton(localizedString(u"导出"_s), QVCustomButton::kPrimary, this);
    m_signButton = devicePageButton(localizedString(u"数字签名"_s), QVCustomButton::kSecondary, this);
    buttons->addWidget(m_filterButton);
    buttons->addWidget(m_exportButton);
    buttons->addWidget(m_signButton);
    root->addLayout(buttons);
}

void QVDeviceInfoDataTableViewController::setDevice(DevicePtr device)
{
    QVBaseViewController::setDevice(device);
    // Set before the model gets the logger, so that probe type 7 counts when the rows and columns
    // are worked out.
    m_model.setProbeTypeMakesTemperature(true);
    m_model.setDevice(device);
    // Must follow the model's setDevice: the light and humidity answers and the measured texts
    // belong to the new logger only then.
    layoutColumns();
}

void QVDeviceInfoDataTableViewController::filterData(const QDateTime &start, const QDateTime &end)
{
    m_model.filterData(start, end);
}

void QVDeviceInfoDataTableViewController::cancelFilter(bool)
{
    m_model.cancelFilter();
}

void QVDeviceInfoDataTableViewController::reloadDataList(const Notification &notification)
{
    const QVariantMap &info = notification.userInfo;
    if (info.value(u"action"_s).toString() != u"filter"_s)
        return;
    const QDateTime start = info.value(u"startDate"_s).toDateTime();
    const QDateTime end = info.value(u"endDate"_s).toDateTime();
    // A missing or unreadable date converts to an invalid QDateTime, so a half-filled notification
    // leaves the current rows as they are.
    if (!start.isValid() || !end.isValid())
        return;
    filterData(start, end);
}

void QVDeviceInfoDataTableViewController::layoutColumns()
{
    const bool light = m_model.lightEnable();
    DataTableSetup::applyColumnVisibility(*m_tableView, m_model, light);
    // Visibility has to be settled before this call, because hidden columns get no share of the
    // width.
    DataTableSetup::applyColumnWidths(*m_tableView, m_tableView->viewport()->width());
    m_tableView->horizontalHeader()->viewport()->update();
}

void QVDeviceInfoDataTableViewController::viewWillAppear()
{
    QVBaseViewController::viewWillAppear();
    // The logger may have been set while the tab was hidden and its viewport had another width, so
    // the columns are fitted again.
    layoutColumns();
}

bool QVDeviceInfoDataTableViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The widths follow the viewport's width only: its height changes as the page around it
    // settles (a footer, a scroll bar), and measuring 200 rows of texts again for each would
    // hold the page's first showing.
    if (watched == m_tableView->viewport() && event->type() == QEvent::Resize
        && static_cast<QResizeEvent *>(event)->oldSize().width() != static_cast<QResizeEvent *>(event)->size().width())
        layoutColumns();
    // The resize is only observed; passing it on lets the viewport handle it as usual.
    return QVBaseViewController::eventFilter(watched, event);
}
