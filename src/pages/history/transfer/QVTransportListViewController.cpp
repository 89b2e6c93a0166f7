/*
 * Shows the transfers held by the download manager in a dialog: a tab strip with counts, a table
 * of the chosen tab, and buttons that start, pause or cancel the whole queue. The widgets exist
 * only after windowDidLoad, which then enters the list in a relay on the manager. From there a
 * change in the manager runs through the relay to managerChanged, which reloads the model and
 * calls updateTitles. The tab in view is the manager's selectIndex, which the history commands set
 * as well. A click on a finished transfer's icon opens its report folder.
 */
#include "pages/history/transfer/QVTransportListViewController.h"

#include "cloud/QVDownloadManager.h"
#include "cloud/QVUploadService.h"
#include "cloud/RecordFolder.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/history/transfer/TransferIconDelegate.h"
#include "pages/history/transfer/TransferListCells.h"
#include "pages/history/transfer/TransferListModel.h"
#include "toolkit/ColorConvert.h"
#include "toolkit/DesktopOpening.h"
#include "toolkit/PZCustomFont.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTableHeaderView.h"
#include "toolkit/QVTableView.h"
#include "toolkit/ViewTag.h"

#include <QDir>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QHeaderView>
#include <QHideEvent>
#include <QLoggingCategory>
#include <QPointer>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcTransferList, "corvane.history.transfer")

namespace {

constexpr int kTransferRowHeight = 42;
constexpr int kTransferHeaderHeight = 40;

// Fills the manager's one change callback with a call of every open transfer list. The relay
// is a child of the manager, so it lives exactly as long as the lists it serves.
class TransferListRelay : public QObject
{
public:
    QList<QPointer<QVTransportListViewController>> lists;

    // Looks for the relay among the manager's children, so lists opened from different places
    // share one. dynamic_cast is used because the class has no Q_OBJECT, which qobject_cast and
    // findChild rely on.
    static TransferListRelay *of(QVDownloadManager *manager)
    {
        for (QObject *child : manager->children()) {
            if (auto *relay = dynamic_cast<TransferListRelay *>(child))
                return relay;
        }
        auto *relay = new TransferListRelay;
        relay->setParent(manager);
        return relay;
    }

    // Replaces whatever callback the manager had, as each newly loaded transfer list does.
    void install(QVDownloadManager *manager)
    {
        QPointer<TransferListRelay> self(this);
        manager->setChangeCallback([self] {
            if (!self)
                return;
            // The loop walks a copy, so a list that loads during a call and appends itself does
            // not disturb the iteration; it gets its first call with the next change. Deleted
            // lists are null entries and are skipped.
            const auto current = self->lists;
            for (const QPointer<QVTransportListViewController> &list : current) {
                if (list)
                    list->managerChanged();
            }
        });
    }
};

} // namespace

QVTransportListViewController::QVTransportListViewController(QVDownloadManager *manager, QVUploadService *service,
                                                             QWidget *parent)
    : QVDialogWindowController(parent)
    , m_manager(manager ? manager : QVDownloadManager::shareInstance())
    , m_service(service ? service : QVUploadService::shareInstance())
{
}

QVTransportListViewController::~QVTransportListViewController() = default;

// There is one slot, so a later caller replaces the earlier one. updateTitles calls it, and does
// so at each refresh while finished transfers are listed, not once for each transfer.
void QVTransportListViewController::setSenderdClickedBlockd(std::function<void(const QString &)> callback)
{
    m_senderdClickedBlockd = std::move(callback);
}

PZTabView *QVTransportListViewController::tabView()
{
    loadWindowIfNeeded();
    return m_tabView;
}

QVTableView *QVTransportListViewController::tableView()
{
    loadWindowIfNeeded();
    return m_tableView;
}

QVCustomButton *QVTransportListViewController::startButton()
{
    loadWindowIfNeeded();
    return m_startButton;
}

QVCustomButton *QVTransportListViewController::stopButton()
{
    loadWindowIfNeeded();
    return m_stopButton;
}

QVCustomButton *QVTransportListViewController::cancelButton()
{
    loadWindowIfNeeded();
    return m_cancelButton;
}

void QVTransportListViewController::windowDidLoad()
{
    QVDialogWindowController::windowDidLoad();
    setDialogTitle(QStringLiteral("传输列表"));
    setWindowTitle(localizedString(QStringLiteral("传输列表")));
    layoutTransferList();

    // The widgets must exist by now, since a change call can reach this list as soon as it is in
    // the relay. The install is repeated for each list because the manager's callback may have
    // been replaced in between.
    TransferListRelay *relay = TransferListRelay::of(m_manager);
    relay->lists.append(QPointer<QVTransportListViewController>(this));
    relay->install(m_manager);

    updateTitles();
    enableButtonsByQueue();
}

void QVTransportListViewController::layoutTransferList()
{
    auto *strip = new PZTabView(bodyView());
    strip->setDelegate(this);
    strip->setButtonCornerRadius(2);
    strip->setBackgroundColor(QColor(Qt::transparent));
    strip->setButtonBackgroundColor(QColor(Qt::transparent));
    strip->setButtonSelectedBackgroundColor(QColor(Qt::transparent));
    strip->setButtonTitleNormalColor(colorWithStringForMac(QStringLiteral("1B1B2B"), 0.5));
    strip->setButtonTitleSelectedColor(colorWithStringForMac(QStringLiteral("EC6C00"), 1.0));
    strip->setNormalFont(pz_systemFontOfSize(14, 0.0));
    strip->setSelectedFont(pz_systemFontOfSize(14, 0.3));
    strip->setDistribution(1);
    strip->setHasUnderline(true);
    strip->setActionType(0);
    strip->setButtonTopSpacing(0);
    strip->setFixedHeight(32);
    m_tabView = strip;

    m_model = new TransferListModel(m_manager, this);
    m_tableView = new QVTableView(bodyView());
    auto *header = new QVTableHeaderView(Qt::Horizontal, m_tableView);
    header->setCellLeftPading(10);
    m_tableView->setHorizontalHeader(header);
    m_tableView->setModel(m_model);
    m_tableView->horizontalHeader()->setFixedHeight(kTransferHeaderHeight);
    m_tableView->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->verticalHeader()->setVisible(false);
    m_tableView->verticalHeader()->setDefaultSectionSize(kTransferRowHeight);
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setCellLeftPading(10);
    m_tableView->setStyleSheet(QStringLiteral("QTableView { background: transparent; border: none; }"));
    TransferListModel *model = m_model;
    auto *icons = new TransferIconDelegate(m_tableView, [model](const QModelIndex &index) { return model->iconName(index); });
    const QStringList &ids = TransferListCells::columnIdentifiers();
    // Columns are found by identifier, so reordering them needs no change here. Both names must
    // stay in columnIdentifiers(): indexOf gives -1 for a missing one, and then no visible column
    // would use the icon delegate.
    m_tableView->setItemDelegateForColumn(int(ids.indexOf(QStringLiteral("status"))), icons);
    m_tableView->setItemDelegateForColumn(int(ids.indexOf(QStringLiteral("icon"))), icons);
    connect(m_tableView, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (TransferListCells::columnIdentifiers().at(index.column()) == QLatin1String("icon"))
            clickItem(index.row());
    });
    applyColumnWidths();

    // The buttons sit in the frame's button row, where a dialog's own buttons would be.
    const auto makeButton = [this](const QString &title, int tag, quint64 state) {
        auto *button = new QVCustomButton(title, contentView());
        button->setCustomState(state);
        button->resize(std::max(110, button->sizeHint().width() + 24), 38);
        setViewTag(button, tag);
        button->setClickCallback([this, button] { taskButtonClick(button); });
        return button;
    };
    m_startButton = makeButton(QStringLiteral("全部开始"), kStartTag, QVCustomButton::kPrimary);
    m_stopButton = makeButton(QStringLiteral("全部暂停"), kStopTag, QVCustomButton::kSecondary);
    m_cancelButton = makeButton(QStringLiteral("全部取消"), kCancelTag, QVCustomButton::kSecondary);

    auto *stripRow = new QHBoxLayout;
    stripRow->setContentsMargins(25, 8, 60, 0);
    stripRow->addWidget(m_tabView);
    auto *column = new QVBoxLayout(bodyView());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addLayout(stripRow);
    column->addWidget(m_tableView, 1);

    resize(860, 560);
    // Called directly because Qt holds back the resize event of a window not yet shown, and until
    // then the buttons would not be in their places.
    layoutTaskButtons();
}

void QVTransportListViewController::resizeEvent(QResizeEvent *event)
{
    QVDialogWindowController::resizeEvent(event);
    layoutTaskButtons();
}

void QVTransportListViewController::layoutTaskButtons()
{
    if (!m_startButton)
        return;
    // Right-aligned in the row below the frame's bottom line, 31 points in from the right.
    const int rowTop = bottonLine()->geometry().bottom() + 1;
    // Laid out from the right edge inward. At a width of 860 with buttons 110 wide, cancel starts
    // at x 719, stop at 589 and start at 459, with gaps of 20.
    int right = width() - 31;
    for (QVCustomButton *button : {m_cancelButton, m_stopButton, m_startButton}) {
        const int y = rowTop + std::max(0, (height() - rowTop - button->height()) / 2);
        button->move(right - button->width(), y);
        right -= button->width() + 20;
    }
}

void QVTransportListViewController::showEvent(QShowEvent *event)
{
    QVDialogWindowController::showEvent(event);
    applyColumnWidths();
    m_tableView->viewport()->update();
}

void QVTransportListViewController::hideEvent(QHideEvent *event)
{
    QVDialogWindowController::hideEvent(event);
    // A spontaneous hide comes from the window system, for instance on minimising, and leaves the
    // list open; only a hide by the program counts as closing.
    if (!event->spontaneous())
        viewWillDisappear();
}

void QVTransportListViewController::viewWillDisappear()
{
    // Listeners are told only when transfers are still waiting or running; with both lists empty,
    // closing the window posts nothing.
    if (!m_manager->unDownloadArray().isEmpty() || !m_manager->downloadingArray().isEmpty())
        NotificationCenter::sharedInstance().post(QString(NotificationName::ChangeCallback));
}

void QVTransportListViewController::applyColumnWidths()
{
    // The widths by position, widened where a translated title would not fit.
    const QFontMetrics metrics(m_tableView->horizontalHeader()->font());
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const QString title = m_model->headerData(i, Qt::Horizontal).toString();
        // A title 100 pixels wide asks for 130, so a default of 80 is raised to 130 and one of 150
        // stays. The last column is stretched to the remaining width whatever is set here.
        m_tableView->setColumnWidth(i, std::max(TransferListCells::columnWidth(i), metrics.horizontalAdvance(title) + 30));
    }
}

void QVTransportListViewController::updateTitles()
{
    loadWindowIfNeeded();
    m_titleArray = TransferListCells::tabTitles(m_manager->unDownloadArray().size(), m_manager->downloadingArray().size(),
                                                m_manager->completeArray().size());
    // Filled titles find no entry in the strings table, so the strip shows them as they are.
    m_tabView->setButtonWithTitleArray(m_titleArray, 0);
    // The manager's index is applied after the titles are set. One without a button, say 3 when
    // there are three, selects nothing, so the table is reloaded directly instead.
    const qint64 index = m_manager->selectIndex();
    if (index >= 0 && index < m_tabView->buttons().size())
        m_tabView->selectAtIndex(quint64(index), true);
    else
        m_model->reload();
    if (!m_manager->completeArray().isEmpty() && m_senderdClickedBlockd)
        m_senderdClickedBlockd(QString());
}

void QVTransportListViewController::tabViewDidClickButtonAtIndex(PZTabView *, quint64 index, PZButton *)
{
    // Stored first, because the model is given only the manager and must find the new tab there
    // when it reloads.
    m_manager->setSelectIndex(qint64(index));
    m_model->reload();
}

void QVTransportListViewController::managerChanged()
{
    if (!isWindowLoaded())
        return;
    m_model->reload();
    updateTitles();
    // While stopAll is set the buttons keep the state they were last given; several history
    // commands clear the flag when they start a transfer.
    if (!m_manager->stopAll())
        enableButtonsByQueue();
}

void QVTransportListViewController::enableButtonsByQueue()
{
    const bool suspended = m_manager->isSuspended();
    m_startButton->setEnabled(suspended);
    m_stopButton->setEnabled(!suspended);
    m_cancelButton->setEnabled(!suspended);
}

void QVTransportListViewController::taskButtonClick(QVCustomButton *sender)
{
    if (!sender)
        return;
    sender->setEnabled(false);
    switch (viewTag(sender)) {
    case kStartTag:
        m_stopButton->setEnabled(true);
        m_cancelButton->setEnabled(true);
        m_manager->setSuspended(false);
        m_service->refreshUpload();
        break;
    case kStopTag:
        m_startButton->setEnabled(true);
        m_manager->setSuspended(true);
        break;
    case kCancelTag: {
        // The answer can come after this list was deleted, hence the QPointer. Only the confirm
        // button carries an action; declining leaves the queue as it is.
        QPointer<QVTransportListViewController> self(this);
        QVAlertWndController::showWithTitle(
            localizedString(QStringLiteral("温馨提示")), localizedString(QStringLiteral("取消所有")),
            QStringLiteral("取消"), {}, QStringLiteral("确定"),
            [self] {
                if (!self)
                    return;
                self->m_manager->setSuspended(true);
                self->m_manager->cancelAllDownloads();
                // Set after the manager calls: a change call made by them could run
                // enableButtonsByQueue, and with the queue suspended that enables start.
                self->m_startButton->setEnabled(false);
                self->m_stopButton->setEnabled(false);
            },
            QVAlertWndController::kWarning);
        break;
    }
    default:
        break;
    }
}

// Row n of the table stands for entry n of completeArray, but only on the finished tab, so other
// tabs return first. The range check covers a table that lags behind the manager: with 3 entries,
// row 3 returns.
void QVTransportListViewController::clickItem(int tag)
{
    if (m_manager->selectIndex() != QVDownloadManager::CompleteList)
        return;
    const TransferRecordList &done = m_manager->completeArray();
    if (tag < 0 || tag >= done.size() || !done.at(tag))
        return;
    const ApiPRalFileVo &item = *done.at(tag);
    qCDebug(lcTransferList).noquote() << "report folder" << item.pdfUrl;
    const QString folder = RecordFolder::pathFor(item.dataName);
    // mkpath also succeeds for a folder that exists and makes missing parents, so a report folder
    // that is not there yet opens empty instead of failing.
    if (!QDir().mkpath(folder)) {
        qCWarning(lcTransferList).noquote() << "cannot make the report folder" << folder;
        QVAlertWndController::showInfoWithTitle(QStringLiteral("无法打开报告文件夹"),
                                                localizedFormat(QStringLiteral("无法创建文件夹%@"),
                                                                {QDir::toNativeSeparators(folder)}));
        return;
    }
    DesktopOpening::openLocalPath(folder, QStringLiteral("无法打开报告文件夹"));
}
