/*
 * Shows one data set as a titled, framed table fed by its own row model. setupTB must run before
 * the first reloadTBWith, because it attaches the model and the resize watch. A reload fills the
 * model, then hides and sizes the columns from what the model now holds, and last writes the
 * title. Filters go straight to the model and leave the title and column set-up alone.
 */
#include "pages/devicepage/table/QVDataTableView.h"

#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/QVTableView.h"
#include "pages/devicepage/table/DataTableSetup.h"
#include "devices/DeviceConfig.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int kTitleTop = 18;
constexpr int kTitleSide = 8;
constexpr int kTitleHeight = 16;
constexpr int kTableGap = 8;

} // namespace

QVDataTableView::QVDataTableView(QWidget *parent)
    : QWidget(parent)
    , m_titleLabels(new QLabel(this))
    , m_tableView(new QVTableView(this))
{
    m_titleLabels->setFont(OMBFontManeger::sharedInstance().fontPingfangMedium14());
    QPalette palette = m_titleLabels->palette();
    palette.setColor(QPalette::WindowText, PZColorManager::sharedManager().mainTextColor());
    m_titleLabels->setPalette(palette);
}

void QVDataTableView::setupTB()
{
    DataTableSetup::setupTable(*m_tableView, m_model);
    m_tableView->viewport()->installEventFilter(this);
    // Light flags are not looked at in the strip: the column stays hidden.
    m_model.setProbeTypeMakesTemperature(false);
}

void QVDataTableView::refreshTB(const DevicePtr &device)
{
    m_currentDevice = device;
    DataTableSetup::applyColumnVisibility(*m_tableView, m_model, false);
    DataTableSetup::applyColumnWidths(*m_tableView, m_tableView->viewport()->width());
}

void QVDataTableView::reloadTBWith(const DevicePtr &device)
{
    // The model comes first: refreshTB asks it whether there is a humidity column and measures its
    // texts, so the previous logger's answers would be used otherwise.
    m_model.setDevice(device);
    refreshTB(device);
    QString model = QStringLiteral("--");
    QString serial = QStringLiteral("--");
    // A null device, an unset name or an empty serial leaves the dashes in place, as in "--(--)".
    if (device) {
        if (const auto name = device->deviceName(); name && !name->isEmpty())
            model = *name;
        if (device->config->Serial && !device->config->Serial->isEmpty())
            serial = *device->config->Serial;
    }
    // Both texts go in with one arg call, so a name that itself contains "%2" is not filled in a
    // second time.
    m_titleLabels->setText(QStringLiteral("%1(%2)").arg(model, serial));
}

void QVDataTableView::filterData(const QDateTime &start, const QDateTime &end)
{
    m_model.filterData(start, end);
}

void QVDataTableView::cancelFilter(bool)
{
    m_model.cancelFilter();
}

void QVDataTableView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The title's surplus is clipped at the frame.
    m_titleLabels->setGeometry(kTitleSide, kTitleTop, std::max(0, width() - kTitleSide), kTitleHeight);
    const int tableTop = kTitleTop + kTitleHeight + kTableGap;
    // The table starts at 18 + 16 + 8 = 42 and stays one pixel inside the other edges, which keeps
    // the painted frame uncovered.
    m_tableView->setGeometry(1, tableTop, std::max(0, width() - 2), std::max(0, height() - tableTop - 1));
}

bool QVDataTableView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tableView->viewport() && event->type() == QEvent::Resize)
        DataTableSetup::applyColumnWidths(*m_tableView, m_tableView->viewport()->width());
    return QWidget::eventFilter(watched, event);
}

void QVDataTableView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1));
    // The half-pixel inset centres the pen on the outermost pixels; at width 200 the line runs
    // from 0.5 to 199.5.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
