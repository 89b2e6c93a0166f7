/*
 * Places one table per data set side by side in a horizontally scrolling strip, with the page's
 * buttons underneath. The tables are created when the view loads, each set up before it is filled,
 * and are then kept in a list that layout and filtering walk through. The strip is positioned by
 * hand, so each resize of the scroll area's viewport runs the layout again.
 */
#include "pages/devicepage/table/QVDeviceListInfoDataTableViewController.h"

#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/devicepage/PageButton.h"
#include "pages/devicepage/table/QVDataTableView.h"
#include "toolkit/FlowLayout.h"
#include "toolkit/QVCustomButton.h"

#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTableViewMargin = 20;
constexpr int kTableTop = 40;
constexpr int kTableBottom = 20;
// The strip ends 58 points above the top of the button row.
constexpr int kStripToButtons = 58;

} // namespace

QVDeviceListInfoDataTableViewController::QVDeviceListInfoDataTableViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 10);
    root->setSpacing(kStripToButtons);
    m_contentScrollView = new QScrollArea(this);
    m_contentScrollView->setFrameShape(QFrame::NoFrame);
    // layoutStrip sizes the container itself; a resizable widget would be fitted by the scroll
    // area instead.
    m_contentScrollView->setWidgetResizable(false);
    m_contentScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_contentScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_container = new QWidget;
    // The scroll area takes ownership of the container, and through it of the tables created as
    // its children.
    m_contentScrollView->setWidget(m_container);
    m_contentScrollView->viewport()->installEventFilter(this);
    root->addWidget(m_contentScrollView, 1);

    // The buttons wrap onto a second row where the column is too narrow for their titles.
    auto *buttons = new FlowLayout(nullptr, 16, 8);
    buttons->setRowAlignment(Qt::AlignRight);
    buttons->setContentsMargins(20, 0, 20, 0);
    m_filterButton = devicePageButton(localizedString(u"数据筛选"_s), QVCustomButton::kSecondary, this);
    m_exportButton = devicePageButton(localizedString(u"导出"_s), QVCustomButton::kPrimary, this);
    m_signButton = devicePageButton(localizedString(u"数字签名"_s), QVCustomButton::kSecondary, this);
    buttons->addWidget(m_filterButton);
    buttons->addWidget(m_exportButton);
    buttons->addWidget(m_signButton);
    root->addLayout(buttons);
}

void QVDeviceListInfoDataTableViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    for (const DevicePtr &device : deviceList()) {
        auto *table = new QVDataTableView(m_container);
        m_tables.append(table);
        // The set-up attaches the model to the table, so it has to come before the data set is
        // loaded and its columns measured.
        table->setupTB();
        table->reloadTBWith(device);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        table->show();
    }
    layoutStrip();
}

void QVDeviceListInfoDataTableViewController::layoutStrip()
{
    const QSize visible = m_contentScrollView->viewport()->size();
    const int tableWidth = visible.width() / 2;
    // The viewport height less 40 above and 20 below, held at zero while the viewport is still
    // smaller than those margins.
    const int tableHeight = std::max(0, visible.height() - kTableTop - kTableBottom);
    int x = kTableViewMargin;
    for (QVDataTableView *table : std::as_const(m_tables)) {
        table->setGeometry(x, kTableTop, tableWidth, tableHeight);
        // In a viewport 1000 wide each table is 500 wide: the first stands at 20, the second at
        // 540, and x ends at 1060.
        x += tableWidth + kTableViewMargin;
    }
    // x already includes the gap after the last table, which becomes the right margin. Matching
    // the viewport's height leaves nothing to scroll vertically.
    m_container->resize(m_tables.isEmpty() ? visible.width() : x, visible.height());
}

bool QVDeviceListInfoDataTableViewController::eventFilter(QObject *watched, QEvent *event)
{
    // A horizontal scroll bar appearing also shrinks the viewport, so the table heights are
    // corrected here too.
    if (watched == m_contentScrollView->viewport() && event->type() == QEvent::Resize)
        layoutStrip();
    return QVBaseViewController::eventFilter(watched, event);
}

void QVDeviceListInfoDataTableViewController::filterData(const QDateTime &start, const QDateTime &end)
{
    for (QVDataTableView *table : std::as_const(m_tables))
        table->filterData(start, end);
}

void QVDeviceListInfoDataTableViewController::cancelFilter(bool force)
{
    for (QVDataTableView *table : std::as_const(m_tables))
        table->cancelFilter(force);
}
