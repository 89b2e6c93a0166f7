/*
 * Puts a page together from a graph, a data table, a signature list and a parameter column, and
 * keeps them on the same data set. A data set arrives through setDevice() in one go, or through
 * deviceSteps() in pieces run by a TurnSteps; a device without a device list is taken as live.
 * Exporting, filtering, signing and saving call finishHandOver() first, so that they meet parts
 * that agree. The table exists only from viewDidLoad(), the other parts from their first use,
 * which is why the setters test for the table. Dialog answers come back through pointers that turn
 * null with the page.
 */
#include "pages/devicepage/QVDeviceInfoViewController.h"

#include "foundation/AccountType.h"
#include "foundation/Constants.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/AccountLocks.h"
#include "frame/operator/QVCenterContainerViewController.h"
#include "frame/operator/QVLeftContainerViewController.h"
#include "frame/operator/QVRightContainerViewaController.h"
#include "frame/services/ShellServices.h"
#include "frame/status/QVDeviceInfoLeftViewController.h"
#include "pages/devicepage/SignOffer.h"
#include "pages/devicepage/dialogs/QVDateFilterWndController.h"
#include "pages/devicepage/export/DeviceExportAction.h"
#include "pages/devicepage/graph/QVDeviceInfoDataBoardViewController.h"
#include "pages/devicepage/parameter/QVDeviceInfoRightViewController.h"
#include "pages/devicepage/table/QVDeviceInfoDataTableViewController.h"
#include "pages/devicepage/table/QVDeviceListInfoDataTableViewController.h"
#include "reports/files/ReadingFingerprint.h"
#include "toolkit/ButtonColor.h"
#include "toolkit/ColorConvert.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTabViewController.h"
#include "toolkit/TurnSteps.h"
#include "toolkit/ViewTag.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcDevicePage, "corvane.devicepage")

namespace {

// The filter tip's left edge from the centre column's, and its gap to the tab above.
constexpr int kFilterTipLeft = 80;
constexpr int kFilterTipTop = 6;

struct TableButtons
{
    QVCustomButton *exportButton = nullptr;
    QVCustomButton *filterButton = nullptr;
    QVCustomButton *signButton = nullptr;
};

// The two table classes are tried in turn. A null table, as before viewDidLoad(), or one of
// another class gives three null buttons, so callers test each before use.
TableButtons tableButtons(QVBaseViewController *table)
{
    if (auto *one = qobject_cast<QVDeviceInfoDataTableViewController *>(table))
        return {one->exportButton(), one->filterButton(), one->signButton()};
    if (auto *several = qobject_cast<QVDeviceListInfoDataTableViewController *>(table))
        return {several->exportButton(), several->filterButton(), several->signButton()};
    return {};
}

void filterTable(QVBaseViewController *table, const QDateTime &start, const QDateTime &end)
{
    if (auto *one = qobject_cast<QVDeviceInfoDataTableViewController *>(table))
        one->filterData(start, end);
    else if (auto *several = qobject_cast<QVDeviceListInfoDataTableViewController *>(table))
        several->filterData(start, end);
}

// Like filterTable(), does nothing for a null table, which is what a filter answer brings when the
// table has gone in the meantime.
void unfilterTable(QVBaseViewController *table)
{
    if (auto *one = qobject_cast<QVDeviceInfoDataTableViewController *>(table))
        one->cancelFilter(false);
    else if (auto *several = qobject_cast<QVDeviceListInfoDataTableViewController *>(table))
        several->cancelFilter(false);
}

// Two data sets are the same when they are the same reading of the same logger: a threshold
// edit hands back a display copy of the page's own.
bool sameDataSet(const Device &a, const Device &b)
{
    // Both identifiers must be present, so two sets without one never match. With the same
    // identifier, differing logids are two readings, and a connected logger is not the same as its
    // stored reading.
    return a.identifier && b.identifier && *a.identifier == *b.identifier && a.logid == b.logid
           && a.isConnecting == b.isConnecting;
}

} // namespace

QVDeviceInfoViewController::QVDeviceInfoViewController(QWidget *parent)
    : QVOperatorBaseViewController(parent)
{
    // The export action needs the graph, so boardVC() creates it here, long before the view loads.
    m_exportAction = new DeviceExportAction(boardVC(), this);
}

QVDeviceInfoViewController::~QVDeviceInfoViewController() = default;

// Made on first use with the page as parent, like the graph and the signature list, so that
// setDevice() can fill it before the view has loaded.
QVDeviceInfoRightViewController *QVDeviceInfoViewController::rightVC()
{
    if (!m_rightVC)
        m_rightVC = new QVDeviceInfoRightViewController(this);
    return m_rightVC;
}

QVDeviceInfoDataBoardViewController *QVDeviceInfoViewController::boardVC()
{
    if (!m_boardVC) {
        m_boardVC = new QVDeviceInfoDataBoardViewController(this);
        m_boardVC->setTitle(QStringLiteral("曲线图"));
    }
    return m_boardVC;
}

QVBaseViewController *QVDeviceInfoViewController::signListVC()
{
    // The choice is made once: if the first call finds no signature dialogs, the empty controller
    // stays for the life of the page, even if they are registered later.
    if (!m_signListVC) {
        // A run without the signature windows (some tests) has an empty tab.
        const std::shared_ptr<SignatureDialogs> dialogs = ShellServices::shared().signatureDialogs;
        m_signListVC = dialogs ? dialogs->makeSignList(this) : new QVBaseViewController(this);
        m_signListVC->setTitle(QStringLiteral("数字签名"));
    }
    return m_signListVC;
}

QLabel *QVDeviceInfoViewController::filterTipsTF()
{
    if (!m_filterTipsTF) {
        m_filterTipsTF = new QLabel(this);
        m_filterTipsTF->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A narrow column breaks the range rather than cutting it.
        m_filterTipsTF->setWordWrap(true);
        // The tip's left edge is counted from the column, so the strip's side inset is taken off
        // the margin: with an inset of 20, 80 would become 60.
        m_filterTipsTF->setContentsMargins(kFilterTipLeft - QVCenterContainerViewController::kStripSideInset,
                                           kFilterTipTop, 0, 0);
        m_filterTipsTF->hide();
        m_filterTipsTF->setAutoFillBackground(false);
        m_filterTipsTF->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular12());
        QPalette colours = m_filterTipsTF->palette();
        colours.setColor(QPalette::WindowText, PZColorManager::sharedManager().mainTextColor());
        m_filterTipsTF->setPalette(colours);
        // The tip is data, not a translatable title.
        setViewTag(m_filterTipsTF, kLocalizationSkipTag);
    }
    return m_filterTipsTF;
}

QLabel *QVDeviceInfoViewController::imageView()
{
    if (!m_imageView) {
        m_imageView = new QLabel(this);
        m_imageView->setAlignment(Qt::AlignCenter);
        m_imageView->hide();
    }
    return m_imageView;
}

void QVDeviceInfoViewController::viewDidLoad()
{
    QVOperatorBaseViewController::viewDidLoad();

    // The table's class is fixed here by the length of the list: none or one data set gets the
    // single table, two or more the table for several. A later setDeviceList() does not change the
    // class, so the list has to be set before the view loads.
    if (deviceList().size() < 2)
        m_tableVC = new QVDeviceInfoDataTableViewController(this);
    else
        m_tableVC = new QVDeviceListInfoDataTableViewController(this);
    m_tableVC->setTitle(QStringLiteral("数据表"));

    auto *rightPin = new QVBoxLayout(rightContainerVC());
    rightPin->setContentsMargins(0, 0, 0, 0);
    rightPin->addWidget(rightVC());

    QVCenterContainerViewController *centre = centerContainerVC();
    centre->setTabVCArray({boardVC(), m_tableVC, signListVC()});
    centre->setTitlesArray({QStringLiteral("曲线图"), QStringLiteral("数据表"), QStringLiteral("数字签名")});

    // The live page keeps no list of its own: its parts draw the one logger.
    const QList<DevicePtr> shown = deviceList().isEmpty() && device() ? QList<DevicePtr>{device()} : deviceList();
    // The table did not exist when setDevice() and setDeviceList() ran before loading and was
    // skipped there, so it gets both now.
    m_tableVC->setDevice(device());
    m_tableVC->setDeviceList(shown);
    // The graph and the signatures tab exist from the start and were handed the data set
    // already; a graph of 100,000 records is not rebuilt for nothing.
    if (boardVC()->device() != device())
        boardVC()->setDevice(device());
    if (boardVC()->deviceList() != shown)
        boardVC()->setDeviceList(shown);
    if (signListVC()->device() != device())
        signListVC()->setDevice(device());

    imageView();
    // Under the tabs, on a line of its own: over a tab it would hide the buttons there and
    // take their clicks.
    centre->setFooterView(filterTipsTF());
    // Comes after the tabs and the table are in place, because it selects a tab and sets the state
    // of the table's sign button.
    updateUIWithDevice(device());
    // Without a device updateUIWithDevice() returns before it wires the buttons, so they are wired
    // here as well.
    addEvent();

    NotificationCenter::sharedInstance().observe(NotificationName::ReloadDeviceInfo, this,
                                                 [this](const Notification &note) { reloadDeviceInfo(note); });
    // The flag is read once, at loading. setShowHistory() must come before that for a history page
    // to stay out of these notifications.
    if (!m_showHistory) {
        NotificationCenter::sharedInstance().observe(NotificationName::DeviceDataboard, this,
                                                     [this](const Notification &note) { dealWithDataBoard(note); });
    }
    placeOverlays();
}

void QVDeviceInfoViewController::setDevice(DevicePtr device)
{
    QVOperatorBaseViewController::setDevice(device);
    // The old range belongs to the data set that is leaving. With it cleared, the next
    // filterDateAction() takes its range from the new records.
    clearFilter();

    rightVC()->setDevice(device);
    if (isDidLoad() && m_tableVC)
        m_tableVC->setDevice(device);
    // An empty list is what marks a live logger. For data sets from the history the list must
    // therefore be set before the device, or the graph would be given the first one as live.
    const bool live = deviceList().isEmpty() && device;
    if (live)
        boardVC()->setLiveDevice(device);
    else
        boardVC()->setDevice(device);
    signListVC()->setDevice(device);
    if (live) {
        // The live page keeps no list: each part draws the one logger.
        rightVC()->setDeviceList({device});
        if (isDidLoad() && m_tableVC)
            m_tableVC->setDeviceList({device});
        signListVC()->setDeviceList({device});
    }
    updateUIWithDevice(device);
}

// Does the work of setDevice() as five steps, in an order that matters: base and parameters,
// graph, table, columns, signature list. The runner is remembered so that finishHandOver() can run
// what is left when an action needs the whole page.
QList<std::function<void()>> QVDeviceInfoViewController::deviceSteps(const DevicePtr &device, TurnSteps *runner)
{
    m_handOver = runner;
    // The steps run later and may outlive the page, so they hold it by a pointer that turns null.
    QPointer<QVDeviceInfoViewController> page(this);
    // Each step after the first goes on only while the page shows the logger the first set.
    const auto shows = [page, device] { return page && page->device() == device; };
    QList<std::function<void()>> steps;
    steps << [page, device] {
        if (!page)
            return;
        // The qualified call sets only the base class's part. The page's own setDevice() would
        // hand the data set to all parts at once, which the steps are there to avoid.
        page->QVOperatorBaseViewController::setDevice(device);
        page->clearFilter();
        page->rightVC()->setDevice(device);
        if (device && page->deviceList().isEmpty())
            page->rightVC()->setDeviceList({device});
    };
    steps << [page, device, shows] {
        if (!shows())
            return;
        const bool live = page->deviceList().isEmpty() && device;
        if (live)
            page->boardVC()->setLiveDevice(device);
        else
            page->boardVC()->setDevice(device);
    };
    // Before loading there is no table to fill; viewDidLoad() hands it the device then.
    steps << [page, device, shows] {
        if (!shows() || !page->isDidLoad() || !page->m_tableVC)
            return;
        page->m_tableVC->setDevice(device);
        if (device && page->deviceList().isEmpty())
            page->m_tableVC->setDeviceList({device});
    };
    // The columns show once the graph and the table have the logger: never the curves or
    // rows of the one before.
    steps << [page, device, shows] {
        if (shows())
            page->updateUIWithDevice(device);
    };
    // The signature list comes last, since the step before has selected the graph's tab.
    steps << [page, device, shows] {
        if (!shows())
            return;
        page->signListVC()->setDevice(device);
        if (device && page->deviceList().isEmpty())
            page->signListVC()->setDeviceList({device});
    };
    return steps;
}

// Called before anything that reads or changes the page as a whole. Without it an export in the
// middle of the steps could find the new graph beside the old table.
void QVDeviceInfoViewController::finishHandOver()
{
    if (m_handOver)
        m_handOver->finish();
}

void QVDeviceInfoViewController::setDeviceList(QList<DevicePtr> devices)
{
    QVOperatorBaseViewController::setDeviceList(devices);
    boardVC()->setDeviceList(devices);
    // Skipped before loading, when viewDidLoad() passes the list on itself.
    if (m_tableVC)
        m_tableVC->setDeviceList(devices);
}

void QVDeviceInfoViewController::setShowHistory(bool showHistory)
{
    m_showHistory = showHistory;
    leftVC()->setShowHistory(showHistory);
    rightVC()->setShowHistory(showHistory);
    boardVC()->setFromHistoryPage(showHistory);
}

void QVDeviceInfoViewController::updateUIWithDevice(const DevicePtr &device)
{
    // With no device only the left column and the image remain. The early return also leaves the
    // buttons and sign controls as they were.
    if (!device) {
        leftContainerVC()->show();
        centerContainerVC()->hide();
        rightContainerVC()->hide();
        imageView()->show();
        imageView()->raise();
        return;
    }
    leftContainerVC()->show();
    centerContainerVC()->show();
    rightContainerVC()->show();
    imageView()->hide();

    QVCenterContainerViewController *centre = centerContainerVC();
    // setDevice() may run before viewDidLoad() has set the tabs, and then there is no second tab
    // to select.
    if (centre->tabVCArray().size() > 1) {
        // Through the strip's delegate, so the tab view follows: the graph is shown.
        centre->pzTabView()->selectAtIndex(1, true);
        centre->pzTabView()->selectAtIndex(0, true);
    }
    addEvent();
    setSignControls(isSupportSign());
}

// Two kinds of control are kept in step: the custom buttons only change state, while the plain one
// is also disconnected and disabled. The custom buttons keep their click callback, so signData()
// checks again whether signing is offered.
void QVDeviceInfoViewController::setSignControls(bool offered)
{
    const TableButtons table = tableButtons(m_tableVC);
    QPushButton *temp = boardVC()->tempSignBtn();
    const QString title = localizedString(QStringLiteral("数字签名"));
    for (QVCustomButton *button : {table.signButton, boardVC()->signButton()}) {
        if (button)
            button->setCustomState(offered ? QVCustomButton::kSecondary : QVCustomButton::kInactive);
    }
    // Drops the connections from this button to the page. This method runs at each change of
    // device, and without the line two runs would make one click call signData() twice.
    temp->disconnect(this);
    if (offered) {
        setTitleWithColor(temp, title, PZColorManager::sharedManager().mainTextColor());
        connect(temp, &QPushButton::clicked, this, &QVDeviceInfoViewController::signData);
        temp->setEnabled(true);
    } else {
        setTitleWithColor(temp, title, colorWithStringForMac(QStringLiteral("1B1B2B"), 0.5));
        temp->setEnabled(false);
    }
}

void QVDeviceInfoViewController::addEvent()
{
    QPointer<QVDeviceInfoViewController> weak(this);
    // Turns a method of the page into a callback that does nothing once the page is gone.
    const auto onPage = [weak](void (QVDeviceInfoViewController::*action)()) {
        return [weak, action] {
            if (weak)
                (weak.data()->*action)();
        };
    };
    // Shared by the export buttons of graph and table, so each of them completes the hand-over
    // before exporting.
    const auto exportNow = [weak] {
        if (!weak)
            return;
        weak->finishHandOver();
        weak->m_exportAction->exportAction();
    };

    QVDeviceInfoDataBoardViewController *graph = boardVC();
    graph->exportButton()->setCustomState(QVCustomButton::kPrimary);
    graph->exportButton()->setClickCallback(exportNow);
    graph->filterButton()->setClickCallback(onPage(&QVDeviceInfoViewController::filterDateAction));
    graph->signButton()->setClickCallback(onPage(&QVDeviceInfoViewController::signData));

    QPushButton *tempExport = graph->tempExportBtn();
    setTitleWithColor(tempExport, localizedString(QStringLiteral("导出数据")), colorWithStringForMac(QStringLiteral("FFFFFF"), 1.0));
    // A lambda cannot be disconnected by name, so whatever links this button to the page is
    // removed before connecting again; repeated calls leave one connection.
    tempExport->disconnect(this);
    connect(tempExport, &QPushButton::clicked, this, exportNow);
    QPushButton *tempFilter = graph->tempFilterBtn();
    setTitleWithColor(tempFilter, localizedString(QStringLiteral("数据筛选")), PZColorManager::sharedManager().mainTextColor());
    tempFilter->disconnect(this);
    connect(tempFilter, &QPushButton::clicked, this, &QVDeviceInfoViewController::filterDateAction);

    const TableButtons table = tableButtons(m_tableVC);
    if (table.exportButton) {
        table.exportButton->setCustomState(QVCustomButton::kPrimary);
        table.exportButton->setClickCallback(exportNow);
    }
    if (table.filterButton)
        table.filterButton->setClickCallback(onPage(&QVDeviceInfoViewController::filterDateAction));
    if (table.signButton)
        table.signButton->setClickCallback(onPage(&QVDeviceInfoViewController::signData));
}

void QVDeviceInfoViewController::clearFilter()
{
    // Tests the member and not filterTipsTF(), which would create the label just to clear it.
    if (m_filterTipsTF) {
        m_filterTipsTF->clear();
        m_filterTipsTF->hide();
    }
    m_isFilter = false;
    m_tempStartDate.reset();
    m_tempEndDate.reset();
}

void QVDeviceInfoViewController::filterDateAction()
{
    finishHandOver();
    const DevicePtr shown = device();
    if (!shown || shown->RecordList.isEmpty()) {
        QVAlertWndController::showInfoMessage(localizedString(QStringLiteral("没有数据")));
        return;
    }
    // A range already on the page, from an earlier answer, is offered again; only a missing end
    // makes it start afresh from the records.
    if (!m_tempStartDate || !m_tempEndDate) {
        // The first and last records as they stand: the list is in time order.
        m_isFilter = false;
        // Start begins at the present and moves back to the first record, end begins at the epoch
        // and moves up to the last. Records from 08:00 to 10:00, opened at noon, give 08:00 and
        // 10:00.
        QDateTime start = QDateTime::currentDateTime();
        const std::optional<QDateTime> &first = shown->RecordList.constFirst().date;
        if (first && start > *first)
            start = *first;
        QDateTime end = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
        const std::optional<QDateTime> &last = shown->RecordList.constLast().date;
        if (last && *last > end)
            end = *last;
        m_tempStartDate = start;
        m_tempEndDate = end;
    }
    QPointer<QVDeviceInfoViewController> weak(this);
    // The answer goes to the table that was there when the dialog opened, or to none if it has
    // been destroyed since.
    QPointer<QVBaseViewController> table(m_tableVC);
    QVDateFilterWndController::showWithStartTime(
        m_tempStartDate, m_tempEndDate, m_isFilter,
        [weak, table](std::optional<QDateTime> start, std::optional<QDateTime> end, bool cancel) {
            if (weak)
                weak->applyFilter(start, end, cancel, table);
        });
}

void QVDeviceInfoViewController::applyFilter(const std::optional<QDateTime> &start,
                                             const std::optional<QDateTime> &end, bool cancel,
                                             QVBaseViewController *table)
{
    // Kept on a cancel too: whatever the dialog hands back is the range it opens with next time,
    // and a missing end has it worked out again from the records.
    m_tempStartDate = start;
    m_tempEndDate = end;
    // A range with only one end is not applied; it falls through to the cancelling below.
    if (!cancel && start && end) {
        m_isFilter = true;
        filterTipsTF()->setText(formatText(localizedString(QStringLiteral("%@: %@ 至 %@")),
                                           {localizedString(QStringLiteral("筛选")), format(*start), format(*end)}));
        filterTipsTF()->show();
        boardVC()->filterData(start, end);
        filterTable(table, *start, *end);
        return;
    }
    filterTipsTF()->clear();
    filterTipsTF()->hide();
    m_isFilter = false;
    boardVC()->cancelFilter(false);
    unfilterTable(table);
}

bool QVDeviceInfoViewController::isSupportSign() const
{
    return SignOffer::isSupportSign(deviceList(), m_showHistory);
}

void QVDeviceInfoViewController::signData()
{
    finishHandOver();
    const std::shared_ptr<SignatureDialogs> dialogs = ShellServices::shared().signatureDialogs;
    // Checked at the click itself, since the device may have changed after the buttons were last
    // set.
    if (!isSupportSign() || !dialogs)
        return;
    QPointer<QVDeviceInfoViewController> weak(this);
    // The callback keeps its own share of dialogs, as it needs them again after this method has
    // returned.
    dialogs->showGrant([weak, dialogs](const SystemUser &signer, bool success, bool triesExceeded) {
        if (!weak)
            return;
        // Asked for when the grant ends, not when it began, so the signature goes to the data set
        // shown at that moment.
        const DevicePtr shown = weak->device();
        if (success) {
            // The sign user held by Constants comes first; the signer from the grant stands in
            // when there is none. A data set without a logid opens no selection.
            const std::optional<SystemUser> user = Constants::getInstance()->signUser();
            // The signature is made on the reading as the page shows it.
            if (shown && shown->logid)
                dialogs->showSignSelect(user.value_or(signer), *shown->logid,
                                        ReadingFingerprint::signedDigest(*shown));
        } else if (triesExceeded) {
            weak->signingTriesExceeded(signer);
        }
    });
}

// Bars signing in three places: on the shown device, on the signer's account and on the stored
// data set. The later two can fail without undoing the first.
void QVDeviceInfoViewController::signingTriesExceeded(const SystemUser &signer)
{
    const DevicePtr shown = device();
    if (!shown)
        return;
    // The controls go inert at once, before the store has the bar.
    shown->failLoginSignCount = 3;
    // Goes through the full update, so besides the sign controls the page also returns to the
    // graph's tab.
    updateUIWithDevice(shown);

    // The wrong passwords have normally locked an ordinary signer already; a lock made only
    // here is audited like every other.
    if (!AccountType::isAdministrator(signer)) { // administrators are never locked out here
        // The user logged in and the signer may be two different accounts, so both names are
        // passed. A failed lock is only logged, and the data set below is still barred.
        const std::optional<SystemUser> current = Constants::getInstance()->currentUser();
        if (const StoreResult locked =
                AccountLocks::lockAfterFailedTries(current ? current->username : QString(), signer.username);
            !locked)
            qCWarning(lcDevicePage) << "signer" << signer.username << "could not be locked:" << locked.error;
    }
    // Without a logid there is no stored record to look up, and the bar on the shown device is all
    // there is.
    const QString logid = shown->logid.value_or(QString());
    if (logid.isEmpty())
        return;
    // Both callbacks capture only the logid, not the page, so they can finish after the page has
    // closed.
    LocalStore::shared().saveInBackground(
        [logid](StoreContext &ctx) {
            std::optional<DeviceLog> log = ctx.findFirst<DeviceLog>(QStringLiteral("logid"), logid);
            // Asked before the missing record is, because a failed lookup also brings no log. A
            // failure returns false and is reported; a record that is simply absent returns true,
            // as there is nothing to bar.
            if (ctx.failed())
                return false;
            if (!log)
                return true;
            log->signDisabled = true;
            return ctx.save(*log);
        },
        [logid](const StoreResult &result) {
            if (result)
                return;
            qCWarning(lcDevicePage) << "signing could not be barred for data set" << logid << ":" << result.error;
            // The user is told because the bar now rests only on the count set on the shown
            // device, not on the store.
            QVAlertWndController::showInfoMessage(localizedString(QStringLiteral("保存失败")) + QStringLiteral("\n")
                                                  + result.error);
        });
}

bool QVDeviceInfoViewController::saveToFile(const QString &path)
{
    // The file is made from the graph, which must have its data set before it is saved.
    finishHandOver();
    return boardVC()->saveToFile(path);
}

void QVDeviceInfoViewController::reloadDeviceInfo(const Notification &notification)
{
    finishHandOver();
    const DevicePtr edited = notification.userInfo.value(QStringLiteral("device")).value<DevicePtr>();
    const DevicePtr shown = device();
    // Edits of other data sets are ignored, as is a notification without a device.
    if (!edited || !shown || !sameDataSet(*edited, *shown))
        return;
    setDevice(edited);
    // The editor hands back a copy. Where the page holds a list (data sets opened from the
    // history) the graph and the table draw the list, so the copy takes its original's place
    // there as well: the curves, the limit lines and the exported picture follow the limits
    // the page now shows. The page's own list keeps the stored readings.
    if (deviceList().isEmpty())
        return;
    // A copy of the list, whose entries are swapped and not altered. With A and B on the page and
    // an edited B, graph and table draw A and the edited B, while deviceList() still holds the two
    // originals.
    QList<DevicePtr> drawn = deviceList();
    for (DevicePtr &entry : drawn) {
        if (entry && sameDataSet(*entry, *edited))
            entry = edited;
    }
    boardVC()->setDeviceList(drawn);
    if (m_tableVC)
        m_tableVC->setDeviceList(drawn);
}

void QVDeviceInfoViewController::dealWithDataBoard(const Notification &notification)
{
    if (notification.name != NotificationName::DeviceDataboard)
        return;
    const QString path = notification.userInfo.value(QStringLiteral("filePath")).toString();
    const DevicePtr uploaded = notification.userInfo.value(QStringLiteral("device")).value<DevicePtr>();
    QPointer<QVDeviceInfoViewController> weak(this);
    // Puts the work off until control is back in the event loop, after the notification has been
    // dealt with. Path and device are captured by value because the notification may be gone by
    // then.
    QTimer::singleShot(0, this, [weak, path, uploaded] {
        if (!weak)
            return;
        weak->finishHandOver();
        // Without an uploaded device the graph is saved as it stands.
        if (!uploaded) {
            weak->saveToFile(path);
            return;
        }
        // Holds the shown logger while the upload takes its place.
        const DevicePtr before = weak->device();
        // Handed over in one go and not in steps, so that the graph has the upload when the next
        // line saves it.
        weak->setDevice(uploaded);
        weak->saveToFile(path);
        // Back to the logger the page showed; without one it goes on showing the upload.
        if (before && before->isConnecting)
            weak->setDevice(before);
    });
}

void QVDeviceInfoViewController::placeOverlays()
{
    // Tests the member, so a resize before loading does not create the image.
    if (m_imageView) {
        m_imageView->adjustSize();
        // Centred on the whole page: on a page 800 wide an image of 200 starts at 300.
        m_imageView->move((width() - m_imageView->width()) / 2, (height() - m_imageView->height()) / 2);
    }
}

void QVDeviceInfoViewController::resizeEvent(QResizeEvent *event)
{
    QVOperatorBaseViewController::resizeEvent(event);
    placeOverlays();
}
