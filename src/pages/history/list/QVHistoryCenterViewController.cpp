/*
 * Runs the history list: it loads rows from the store, filters them by the panel's criteria, and
 * carries out opening, importing, deleting, remarks and the cloud clicks. m_logList holds every
 * loaded row and the model the filtered part, so a change to one row has to reach both.
 * m_selectedLogList holds copies of the chosen rows and is emptied on each model reset. Loading,
 * opening and importing work in the background and finish in a callback here. The panel must be
 * set before viewDidLoad(), which wires its buttons.
 */
#include "pages/history/list/QVHistoryCenterViewController.h"

#include "cloud/QVFileNet.h"
#include "cloud/RecordFolder.h"
#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/UserRights.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/progress/QVProgressWndController.h"
#include "frame/rights/RightGate.h"
#include "pages/history/list/HistoryCells.h"
#include "pages/history/list/HistoryFilter.h"
#include "pages/history/list/HistoryTableModel.h"
#include "pages/history/panel/QVHistoryRightViewController.h"
#include "pages/history/remark/QVCmmtVC.h"
#include "pages/history/jobs/Background.h"
#include "pages/history/jobs/Debouncer.h"
#include "pages/history/jobs/HistoryData.h"
#include "pages/history/jobs/HistoryImport.h"
#include "pages/history/jobs/HistoryOpening.h"
#include "pages/history/transfer/HistoryCloudCommands.h"
#include "pages/history/transfer/TransferIconDelegate.h"
#include "toolkit/DesktopOpening.h"
#include "toolkit/FileDialogs.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTableHeaderView.h"
#include "toolkit/QVTableView.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QMenu>
#include <QSet>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcHistory)

namespace {

// Translates both texts itself, so callers pass the untranslated source texts.
void info(const QString &title, const QString &message)
{
    QVAlertWndController::showInfoWithTitle(localizedString(title), localizedString(message));
}

// The progress window of an opening or import; its cancel sets the token's flag. The window
// stays, saying that it cancels, until the work has stopped: what the outcome tells (the
// import cancelled, or stored before the cancel came) belongs to this opening, and no other
// can begin meanwhile.
struct ProgressRun
{
    // A Device that carries no data here: it serves as the key for the window's progress calls and
    // holds the cancel flag the worker reads. Shared ownership keeps the flag alive for the worker
    // after the window has gone.
    DevicePtr token = std::make_shared<Device>();
    // The window deletes itself when closed, so this pointer can turn null at any time and is
    // tested before each use.
    QPointer<QVProgressWndController> window;

    explicit ProgressRun(const QString &title)
    {
        window = new QVProgressWndController;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setTitleString(localizedString(title));
        window->setCancellingTitle(QStringLiteral("正在取消"));
        window->setProgress(token, 0, 0);
    }
    void finish() const
    {
        if (window)
            window->closeDialogWindow();
    }
    // The progress callback for the worker: the window lives on the main thread and may be
    // gone, so it is looked at only there.
    std::function<void(qint64, qint64)> reporter() const
    {
        // Token and window are captured by copy, so the callback does not depend on this
        // ProgressRun still existing.
        return [token = token, window = window](qint64 done, qint64 total) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [token, window, done, total] {
                    // The order changes here: the callback receives done before total, while the
                    // window takes total before done.
                    if (window)
                        window->setProgress(token, total, done);
                },
                Qt::QueuedConnection);
        };
    }
    // The same for an import, whose steps are shared out of the whole.
    HistoryImport::Progress importReporter() const
    {
        return [token = token, window = window](const ImportProgress &progress) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [token, window, progress] {
                    if (window)
                        window->setShare(token, progress.share, progress.total, progress.done);
                },
                Qt::QueuedConnection);
        };
    }
};

} // namespace

QVHistoryCenterViewController::QVHistoryCenterViewController(QWidget *parent, DelayScheduler *scheduler)
    : QVBaseViewController(parent)
    , m_transferReload(std::make_unique<Debouncer>(kTransferReloadDelayMs, [this] { reloadAllData(); }, scheduler))
{
    // The model exists from construction on, so datas() works before the table is built.
    m_model = new HistoryTableModel(this);
    HistoryCloudCommands::Host host;
    host.datas = [this] { return datas(); };
    host.selectedLogList = [this] { return m_selectedLogList; };
    // The cloud commands may ask before buildTable() has run, hence the test for the table.
    host.hasSelectedRow = [this] { return m_tableView && !m_tableView->selectionModel()->selectedRows().isEmpty(); };
    host.rowRefresh = [this](const QString &logid) { uploadReloadTable(logid); };
    host.view = this;
    m_cloud = new HistoryCloudCommands(std::move(host), nullptr, nullptr, this);
}

QVHistoryCenterViewController::~QVHistoryCenterViewController() = default;

void QVHistoryCenterViewController::setRightVC(QVHistoryRightViewController *rightVC)
{
    m_rightVC = rightVC;
}

QVHistoryRightViewController *QVHistoryCenterViewController::rightVC() const
{
    return m_rightVC;
}

void QVHistoryCenterViewController::setDevice(DevicePtr device)
{
    QVBaseViewController::setDevice(std::move(device));
}

const QList<HistoryRow> &QVHistoryCenterViewController::datas() const
{
    return m_model->rows();
}

void QVHistoryCenterViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // The table comes first: the menu attaches to it, and its reset handler should be in place
    // before rows arrive.
    buildTable();
    _initData();
    addEvent();
    addActionMenu();

    NotificationCenter &center = NotificationCenter::sharedInstance();
    // The notices differ in cost. A history reload resets the date range and reads the store, a
    // changed transfer asks for a delayed reload, login and closing a popup only redraw, and a
    // finished upload reads its single row again.
    center.observe(QString(NotificationName::HistoryReload), this, [this](const Notification &) { _initData(); });
    center.observe(QString(NotificationName::ChangeCallback), this,
                   [this](const Notification &) { apiPRalFileVoToLocal(); });
    center.observe(QString(NotificationName::CloudLogin), this, [this](const Notification &) { reloadTable(); });
    center.observe(QString(NotificationName::ClosePop), this, [this](const Notification &) { reloadTable(); });
    center.observe(QString(NotificationName::UploadFileSuccess), this, [this](const Notification &n) {
        uploadReloadTable(n.userInfo.value(QStringLiteral("logId")).toString());
    });
}

void QVHistoryCenterViewController::buildTable()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tableView = new QVTableView(this);
    auto *header = new QVTableHeaderView(Qt::Horizontal, m_tableView);
    header->setCellLeftPading(10);
    // The custom header is installed before the settings below, which go through
    // horizontalHeader() and would otherwise land on the header being replaced.
    m_tableView->setHorizontalHeader(header);
    m_tableView->setModel(m_model);
    m_tableView->horizontalHeader()->setFixedHeight(41);
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_tableView->verticalHeader()->setVisible(false);
    m_tableView->verticalHeader()->setDefaultSectionSize(42);
    m_tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setCellLeftPading(17);
    m_tableView->setStyleSheet(QStringLiteral("QTableView { background: transparent; border: none; }"));
    applyColumnWidths();
    layout->addWidget(m_tableView);

    // The selection model is created by setModel(), so this connection can only be made after it.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });
    connect(m_tableView, &QAbstractItemView::doubleClicked, this, [this] { doubleClickInTableView(); });
    HistoryTableModel *model = m_model;
    auto *icons = new TransferIconDelegate(m_tableView, [model](const QModelIndex &index) { return model->iconName(index); });
    const QStringList &ids = HistoryCells::columnIdentifiers();
    // The icon columns are found by identifier, so they keep their delegate if the column order
    // changes.
    m_tableView->setItemDelegateForColumn(int(ids.indexOf(QStringLiteral("wherreId"))), icons);
    m_tableView->setItemDelegateForColumn(int(ids.indexOf(QStringLiteral("reportId"))), icons);
    connect(m_tableView, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        const QString &id = HistoryCells::columnIdentifiers().at(index.column());
        if (id == QLatin1String("wherreId"))
            clickUploadItem(index.row());
        else if (id == QLatin1String("reportId"))
            clickReportItem(index.row());
    });
    // Rows are replaced wholesale on every filter run; the choice goes with them.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_selectedLogList.clear(); });
}

void QVHistoryCenterViewController::viewWillAppear()
{
    QVBaseViewController::viewWillAppear();
    // Widths are computed again from the current titles and header font each time the page
    // appears. The table may not have been built yet.
    if (m_tableView)
        applyColumnWidths();
}

void QVHistoryCenterViewController::applyColumnWidths()
{
    // The widths by position, widened where a translated title would not fit.
    const QFontMetrics metrics(m_tableView->horizontalHeader()->font());
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const QString title = m_model->headerData(i, Qt::Horizontal).toString();
        // 30 pixels are added to the title's own width. At position 0, with a base width of 60, a
        // title 100 pixels wide gives 130, and one 20 pixels wide keeps 60.
        m_tableView->setColumnWidth(i, std::max(HistoryCells::columnWidth(i), metrics.horizontalAdvance(title) + 30));
    }
}

void QVHistoryCenterViewController::addEvent()
{
    // Without a panel nothing is connected, and viewDidLoad() does not come back to it later.
    if (!m_rightVC)
        return;
    // The panel keeps these callbacks and may outlive this view, so each one tests the guarded
    // pointer before use.
    QPointer<QVHistoryCenterViewController> self(this);
    // A changed criterion filters the rows already loaded; the store is not read again.
    m_rightVC->changCallback = [self] {
        if (self)
            self->filterData();
    };
    m_rightVC->deleteButton()->setClickCallback([self] { if (self) self->deleteRecord(); });
    m_rightVC->detailButton()->setClickCallback([self] { if (self) self->showDetails(); });
    m_rightVC->markButton()->setClickCallback([self] { if (self) self->editWMBackup(); });
    m_rightVC->importCSFButton()->setClickCallback([self] { if (self) self->importCommonFiles(); });
    m_rightVC->refreshButton()->setClickCallback([self] { if (self) self->reloadTable(); });
    m_rightVC->uploadDataButton()->setClickCallback([self] { if (self) self->m_cloud->uploadPDF(); });
    m_rightVC->oneClickUpload()->setClickCallback([self] { if (self) self->m_cloud->oneClickUpload(); });
    m_rightVC->asycButton()->setClickCallback([self] { if (self) self->m_cloud->pullAllCloundData(); });
}

void QVHistoryCenterViewController::addActionMenu()
{
    m_menu = new QMenu(QStringLiteral("Contextual Menu"), this);
    m_menu->addAction(localizedString(QStringLiteral("查看详情")), this, [this] { showDetails(); });
    m_menu->addAction(localizedString(QStringLiteral("删除")), this, [this] { deleteRecord(); });
    m_tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tableView, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // For a scroll area the requested position is relative to the viewport, so it is mapped
        // from there; the table's own mapping would be off by the header height.
        if (m_tableView->isEnabled() && m_menu)
            m_menu->popup(m_tableView->viewport()->mapToGlobal(at));
    });
}

void QVHistoryCenterViewController::enableTableView(bool enable)
{
    if (m_tableView)
        m_tableView->setEnabled(enable);
}

// ---- loading and filtering ---------------------------------------------------------------

void QVHistoryCenterViewController::_initData()
{
    // The range is moved to the present before loading, because applyLoad() filters by it: with an
    // old end time, rows saved since then would be left out.
    if (m_rightVC)
        m_rightVC->resetRange(QDateTime::currentDateTime());
    reloadAllData();
}

void QVHistoryCenterViewController::reloadAllData()
{
    // Each load remembers its number. If loads 4 and 5 are running and 5 finishes first, its rows
    // are shown, and 4 is dropped when it arrives because the counter stands at 5.
    const quint64 generation = ++m_loadGeneration;
    ++m_pendingLoads;
    runInBackground(
        this, [] { return HistoryData::loadRows(LocalStore::shared()); },
        [this, generation](StoreFetch<QList<HistoryRow>> loaded) {
            // Counted down before the test for outdated loads, so a dropped result still ends its
            // pending load.
            --m_pendingLoads;
            // Loads finish in any order; the last one asked for decides what shows.
            if (generation != m_loadGeneration)
                return;
            if (!loaded) {
                QVAlertWndController::showErrorWithTitle(localizedString(QStringLiteral("提示")),
                                                         localizedString(QStringLiteral("读取历史数据失败")) + u'\n'
                                                             + loaded.error,
                                                         {});
                // After the error message the list is emptied, so rows of an earlier load do not
                // pass for current ones. An outdated load that fails reports nothing.
                loaded.value.clear();
            }
            applyLoad(std::move(loaded.value));
        });
}

void QVHistoryCenterViewController::applyLoad(QList<HistoryRow> rows)
{
    // The unfiltered rows are kept, so later criteria changes can bring back rows that are hidden
    // now.
    m_logList = std::move(rows);
    filterData();
}

void QVHistoryCenterViewController::apiPRalFileVoToLocal()
{
    // Transfers can report many changes in a row. The debouncer built in the constructor turns
    // them into a delayed reloadAllData(), which, unlike _initData(), leaves the panel's date
    // range alone.
    m_transferReload->poke();
}

void QVHistoryCenterViewController::filterData()
{
    // The criteria live in the panel; without it there is nothing to filter by and the model keeps
    // its rows.
    if (!m_rightVC)
        return;
    m_selectedLogList.clear();
    m_model->setRows(HistoryFilter::apply(m_logList, m_rightVC->criteria()));
}

void QVHistoryCenterViewController::reloadTable()
{
    m_model->redraw();
}

void QVHistoryCenterViewController::uploadReloadTable(const QString &logid)
{
    if (logid.isEmpty())
        return;
    // Reads one row directly instead of starting a full load. A failed read or a row that no
    // longer exists leaves the list as it is, without a message.
    const StoreFetch<std::optional<HistoryRow>> fetched = HistoryData::loadRow(LocalStore::shared(), logid);
    if (!fetched || !fetched.value)
        return;
    // The full list is updated too; otherwise the next filter run would bring the old values back.
    for (HistoryRow &row : m_logList) {
        if (row.logid == logid)
            row = *fetched.value;
    }
    // A row that the filter hides is not added here, and a shown one is not tested against the
    // filter again.
    m_model->replaceRow(*fetched.value);
}

void QVHistoryCenterViewController::selectionChanged()
{
    const QModelIndexList selected = m_tableView->selectionModel()->selectedRows();
    // An empty selection keeps the previous choice in m_selectedLogList. Commands that need a
    // present selection therefore ask the selection model as well, as deleteRecord() and
    // editWMBackup() do.
    if (selected.isEmpty())
        return;
    QList<int> indexes;
    for (const QModelIndex &index : selected)
        indexes.append(index.row());
    // Selected rows come in no promised order. Sorting puts them in display order, so rows 7, 2
    // and 5 become 2, 5 and 7. Opening depends on this, as the first row supplies the CSF file and
    // the first device sets unit and sensors for the comparison.
    std::sort(indexes.begin(), indexes.end());
    m_selectedLogList.clear();
    for (int index : indexes) {
        if (index < datas().size())
            m_selectedLogList.append(datas().at(index));
    }
}

// ---- opening and importing ---------------------------------------------------------------

void QVHistoryCenterViewController::showDetails()
{
    // The plan needs only the rows, so a refusal costs no reading of recordings.
    const HistoryOpening::Plan plan = HistoryOpening::plan(m_selectedLogList);
    if (plan.refusal != HistoryOpening::Refusal::None) {
        info(QStringLiteral("提示"), HistoryOpening::message(plan.refusal));
        return;
    }
    if (!plan.csfFile.isEmpty()) {
        // A cloud record without local data: the platform is asked for its record too.
        if (!m_selectedLogList.isEmpty() && !m_selectedLogList.first().ID.isEmpty())
            queryCloudRecord(m_selectedLogList.first().ID);
        // Passing false opens the file for viewing: no account check, no import messages and no
        // audit entry from here.
        openDataFile(plan.csfFile, false);
        return;
    }
    openRecordings(plan.logids);
}

void QVHistoryCenterViewController::queryCloudRecord(const QString &recordId)
{
    QVFileNet::deviceCloudRecordGetOriginParam(recordId);
    QVFileNet::deviceCloudRecordGetData(recordId);
}

void QVHistoryCenterViewController::doubleClickInTableView()
{
    // The same rules as the detail command: a double click opens no more, and no other
    // mix of loggers, than the button does.
    if (m_tableView->selectionModel()->selectedRows().isEmpty()) {
        info(QStringLiteral("提示"), QStringLiteral("请选择需要查看的数据"));
        return;
    }
    showDetails();
}

void QVHistoryCenterViewController::openRecordings(const QStringList &logids)
{
    // The run is held by the completion callback, which closes the window, while the worker holds
    // only the token and the progress callback.
    auto run = std::make_shared<ProgressRun>(QStringLiteral("正在打开"));
    const DevicePtr token = run->token;
    runInBackground(
        this,
        [logids, token, progress = run->reporter()] {
            // The worker gets a raw pointer to the cancel flag; the captured token keeps the
            // Device behind it alive while the reading runs.
            return HistoryData::openRecordings(LocalStore::shared(), logids, &token->cancelReadData, progress);
        },
        [this, run](StoreFetch<HistoryData::Opened> opened) {
            // The progress window is closed first on every path, before a message or the device
            // page comes up.
            run->finish();
            if (!opened) {
                QVAlertWndController::showErrorWithTitle(localizedString(QStringLiteral("提示")),
                                                         localizedString(QStringLiteral("读取历史数据失败")) + u'\n'
                                                             + opened.error,
                                                         {});
                return;
            }
            // The user cancelled and knows it, so nothing is shown. This has to come before the
            // test for no devices, or a cancelled opening could be reported as missing data.
            if (opened.value.cancelled)
                return;
            if (opened.value.devices.isEmpty()) {
                info(QStringLiteral("提示"), QStringLiteral("本地没有可查看的数据"));
                return;
            }
            // Units and sensors are compared only now, because the rows were checked for number
            // and local data alone. One differing device stops the whole opening.
            const HistoryOpening::Refusal refusal = HistoryOpening::checkDevices(opened.value.devices);
            if (refusal != HistoryOpening::Refusal::None) {
                info(QStringLiteral("提示"), HistoryOpening::message(refusal));
                return;
            }
            if (m_selectCallback)
                m_selectCallback(opened.value.devices, QString());
        });
    // Shown once the work has been started; the pointer is tested because the window may already
    // have closed and deleted itself.
    if (run->window)
        run->window->showDialogWindow();
}

void QVHistoryCenterViewController::importCommonFiles()
{
    QString path;
    // A chooser that is set takes the place of the file dialog; an empty path from either means
    // that nothing was chosen.
    if (m_fileChooser) {
        path = m_fileChooser();
    } else {
        path = FileDialogs::askOpenPath(window(), FileDialogKind::DataImport, QString(),
                                        localizedString(QStringLiteral("数据文件")) +
                                            QStringLiteral(" (*.csf *.acvn *.CSF *.ACVN)"));
    }
    if (path.isEmpty())
        return;
    openDataFile(path, true);
}

void QVHistoryCenterViewController::openDataFile(const QString &path, bool isImport)
{
    // An import stores and audits in the user's name; opening a file only shows it.
    if (isImport && RightGate::refusedAccount({AuditOperation::ImportData, AuditCategory::Data}))
        return;
    auto run = std::make_shared<ProgressRun>(isImport ? QStringLiteral("正在导入") : QStringLiteral("正在打开"));
    const DevicePtr token = run->token;
    // The file is read on the worker; storing the token in the capture keeps the cancel flag valid
    // for as long as the reader looks at it.
    runInBackground(
        this,
        [path, token, progress = run->importReporter()] {
            return HistoryImport::read(path, progress, &token->cancelReadData);
        },
        [this, run, isImport](HistoryImport::Outcome outcome) {
            run->finish();
            // A CSF reading that came back is stored already, whenever the cancel came: it is
            // shown as imported. Anything else the cancel stopped has left nothing behind.
            const bool stored = outcome.device && outcome.kind == HistoryImport::Kind::Csf;
            // The flag alone does not decide. If cancel comes just as a CSF import has finished,
            // the device is there and stored, so it is shown. An ACVN device in the same case is
            // dropped, since that reader has stored nothing.
            if (outcome.cancelled || (run->token->cancelReadData && !stored)) {
                // Only an import promises that nothing was saved; a cancelled viewing closes
                // without a message.
                if (isImport)
                    info(QStringLiteral("提示"), QStringLiteral("导入已取消,未保存文件中的任何数据"));
                return;
            }
            if (!outcome.device) {
                QString message = localizedString(isImport ? QStringLiteral("文件解析错误,不能导入")
                                                           : QStringLiteral("本地没有可查看的数据-数据解析异常"));
                // The reader's reason goes on a second line and is added as it stands, being
                // translated already.
                if (!outcome.error.isEmpty())
                    message += u'\n' + outcome.error;
                QVAlertWndController::showWarningWithTitle(QStringLiteral("LOG"), message, {});
                return;
            }
            QString toast;
            if (isImport) {
                // The mark is set for imports only; a CSF file opened from a row of the list does
                // not get it.
                outcome.device->fromDataFile = true;
                const bool acvn = outcome.kind == HistoryImport::Kind::Acvn;
                toast = acvn ? QStringLiteral("导入ACVN成功") : QStringLiteral("导入CSF成功");
                // The CSF reader records its own import; the ACVN reader does not touch the store.
                if (acvn && !Constants::addLog(AuditOperation::ImportData, AuditCategory::Data,
                                               localizedString(QStringLiteral("导入了1个数据")))) {
                    // A failed audit entry is logged and the import goes on: the device is still
                    // shown with its success message.
                    qWarning("the audit entry of an ACVN import could not be written");
                }
            }
            // Both ids are taken before the callback receives the device, so the notices below do
            // not depend on what the page does with it.
            const std::optional<QString> claimed = outcome.device->claimedLogid;
            // The file was the reading stored here, but showed its times on another clock or
            // in another zone: the stored reading is shown as the store keeps it.
            const std::optional<QString> onAnotherClock =
                outcome.device->fileOnAnotherClock ? outcome.device->logid : std::nullopt;
            // The page is opened before the notices, so that they appear over the reading they
            // speak of. For a plain opening the toast is empty.
            if (m_selectCallback)
                m_selectCallback({outcome.device}, toast);
            // Once, here: the file named a reading stored here but holds other data, so the
            // reading shown is not that one, and the signatures it shows are the file's.
            // The stored reading is named as the list shows it; its id only when it cannot be read.
            if (claimed) {
                const StoreFetch<std::optional<HistoryRow>> row = HistoryData::loadRow(LocalStore::shared(), *claimed);
                // A failed lookup and a missing row both give an empty name, and the message then
                // falls back to the id.
                const QString named = row && row.value ? HistoryCells::readingNamed(*row.value) : QString();
                QVAlertWndController::showInfoWithTitle(
                    localizedString(QStringLiteral("提示")),
                    localizedFormat(QStringLiteral("文件声称是本机保存的数据%@,但其数据与之不同,文件中的签名作为文件自带的签名显示"),
                                    {named.isEmpty() ? *claimed : named}));
            }
            if (onAnotherClock) {
                const StoreFetch<std::optional<HistoryRow>> row = HistoryData::loadRow(LocalStore::shared(), *onAnotherClock);
                const QString named = row && row.value ? HistoryCells::readingNamed(*row.value) : QString();
                QVAlertWndController::showInfoWithTitle(
                    localizedString(QStringLiteral("提示")),
                    localizedFormat(QStringLiteral("文件以另一时钟或时区显示本机保存的数据%@的时间,这里按本机保存的时间显示此数据"),
                                    {named.isEmpty() ? *onAnotherClock : named}));
            }
        });
    if (run->window)
        run->window->showDialogWindow();
}

// ---- deleting ----------------------------------------------------------------------------

void QVHistoryCenterViewController::deleteRecord()
{
    // The right is checked before the selection, so a user without it is refused whatever is
    // chosen.
    if (!RightGate::allows(UserRights::AuthorityDeleteData, {AuditOperation::DeleteRecord, AuditCategory::Data}))
        return;
    // Both are tested because the chosen rows outlast a cleared selection; without the second
    // test, rows no longer highlighted could be deleted.
    if (m_selectedLogList.isEmpty() || m_tableView->selectionModel()->selectedRows().isEmpty()) {
        info(QStringLiteral("删除"), QStringLiteral("请选择需要删除的数据"));
        return;
    }
    // A copy is taken for the confirmation. A reload or a new selection while the question is open
    // cannot change which rows are deleted.
    const QList<HistoryRow> chosen = m_selectedLogList;
    QPointer<QVHistoryCenterViewController> self(this);
    QVAlertWndController::showWithTitle(
        localizedString(QStringLiteral("删除确认")), localizedString(QStringLiteral("是否删除选中的数据?")),
        QStringLiteral("取消"), {}, QStringLiteral("确定"),
        [self, chosen] {
            // Asked again: the question may have waited through a re-login by somebody
            // without the right.
            if (!self
                || !RightGate::allows(UserRights::AuthorityDeleteData,
                                      {AuditOperation::DeleteRecord, AuditCategory::Data}))
                return;
            QStringList logids;
            for (const HistoryRow &row : chosen)
                logids.append(row.logid);
            const StoreFetch<HistoryData::Deletion> deleted = HistoryData::deleteDataSets(LocalStore::shared(), logids);
            if (!deleted) {
                // Nothing was deleted: the list stays as it is, and no audit entry says otherwise.
                QVAlertWndController::showErrorWithTitle(localizedString(QStringLiteral("删除")),
                                                         localizedString(QStringLiteral("删除失败")) + u'\n'
                                                             + deleted.error,
                                                         {});
                return;
            }
            // One entry per data set deleted, in that data set's trail as its signing entries
            // are: the name a user knows the reading by, the identifier that tells apart
            // readings of the same name, and the signatures that went with it.
            for (const HistoryRow &row : chosen) {
                // Only data sets the store reports as deleted get an entry, so the audit trail
                // does not claim a deletion that did not happen.
                if (!deleted.value.logids.contains(row.logid))
                    continue;
                // A reading named "Trip" with id "a1" is recorded as "Trip (a1)", one without a
                // name by its id alone.
                QString detail = localizedString(QStringLiteral("删除了1个数据")) + QStringLiteral(": ")
                    + (row.logName.isEmpty() ? row.logid : QStringLiteral("%1 (%2)").arg(row.logName, row.logid));
                // No signatures add nothing to the entry, one uses the singular text, and more use
                // the text with a number.
                const qint64 signatures = deleted.value.signaturesOf.value(row.logid);
                if (signatures == 1)
                    detail += QStringLiteral("; ") + localizedString(QStringLiteral("同时删除了1个签名"));
                else if (signatures > 1)
                    detail += QStringLiteral("; ") + localizedFormat(QStringLiteral("同时删除了%d个签名"), {signatures});
                // The data is gone by now, so an entry that cannot be written is only logged and
                // the loop continues with the next row.
                if (!Constants::addDataSetLog(row.logid, AuditOperation::DeleteRecord, AuditCategory::Data, detail))
                    qWarning("the audit entry of a deletion could not be written");
            }
            // The rows are taken out of the lists in memory, without another load from the store.
            self->forgetRows(logids);
        },
        QVAlertWndController::kQuestion);
}

void QVHistoryCenterViewController::forgetRows(const QStringList &logids)
{
    // A set keeps the lookup quick when many rows are removed from a long list.
    const QSet<QString> gone(logids.begin(), logids.end());
    // Removed from the full list as well as from the shown one; otherwise the next filter run
    // would show the deleted rows again.
    m_logList.removeIf([&](const HistoryRow &row) { return gone.contains(row.logid); });
    QList<HistoryRow> kept = datas();
    kept.removeIf([&](const HistoryRow &row) { return gone.contains(row.logid); });
    // Removing rows disturbs neither filter nor order, so the rest is set directly. The reset
    // clears the chosen rows through the handler made in buildTable().
    m_model->setRows(std::move(kept));
}

// ---- remarks -----------------------------------------------------------------------------

void QVHistoryCenterViewController::editWMBackup()
{
    // As with deleting, the selection model is asked too, since the chosen rows may come from an
    // earlier selection.
    if (m_selectedLogList.isEmpty() || m_tableView->selectionModel()->selectedRows().isEmpty()) {
        info(QStringLiteral("提示"), QStringLiteral("请选择需要编辑的数据"));
        return;
    }
    // The editor works on a single row, and the remark is saved under that row's id.
    if (m_selectedLogList.size() > 1) {
        info(QStringLiteral("提示"), QStringLiteral("只支持编辑一条数据"));
        return;
    }
    QPointer<QVHistoryCenterViewController> self(this);
    // The editor gets its own copy of the row, so a reload meanwhile does not touch it. Its
    // callback does nothing once this view has gone.
    auto *editor = new QVCmmtVC(m_selectedLogList.first(), [self](const HistoryRow &row, const QString &remark) {
        if (self)
            self->storeRemark(row, remark);
    });
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->showDialogWindow();
}

void QVHistoryCenterViewController::storeRemark(const HistoryRow &row, const QString &remark)
{
    const StoreFetch<bool> saved = HistoryData::saveRemark(LocalStore::shared(), row.logid, remark);
    // This tests whether the store call worked; saved.value below is its answer. A failed save
    // leaves the shown row and the audit trail as they were.
    if (!saved) {
        QVAlertWndController::showErrorWithTitle(localizedString(QStringLiteral("提示")),
                                                 localizedString(QStringLiteral("修改失败")) + u'\n' + saved.error, {});
        return;
    }
    // An audit entry is written only when the store answers true. It names the data set, or gives
    // its id when it has no name, together with the new remark.
    if (saved.value) {
        const QString detail = localizedFormat(localizedString(QStringLiteral("修改数据%@的备注为:%@")),
                                               {row.logName.isEmpty() ? row.logid : row.logName, remark});
        if (!Constants::addLog(AuditOperation::SaveData, AuditCategory::Data, detail))
            qWarning("the audit entry of a remark could not be written");
    }
    // The row is read back from the store in both cases, so the list shows what is kept there and
    // not what was typed.
    uploadReloadTable(row.logid);
}

// ---- cloud items of a row ----------------------------------------------------------------

void QVHistoryCenterViewController::clickUploadItem(int row)
{
    // The position comes from a click, so it is checked against the rows shown before use.
    if (row < 0 || row >= datas().size())
        return;
    // A filled pdfUrl means that the report files are in the cloud already. The same field gives
    // the cell its "complete" icon, so icon and click agree.
    if (!datas().at(row).pdfUrl.isEmpty()) {
        info(QStringLiteral("尊敬的用户"), QStringLiteral("数据已上传，无需重复上传"));
        return;
    }
    m_cloud->clickUploadItem(row);
}

void QVHistoryCenterViewController::clickReportItem(int row)
{
    // Without a pdfUrl the report cell shows no icon, and a click on the empty cell does nothing.
    if (row < 0 || row >= datas().size() || datas().at(row).pdfUrl.isEmpty())
        return;
    // Made when missing, as the cell's icon promised: an emptied folder still opens.
    const QString folder = RecordFolder::pathFor(datas().at(row).logName);
    // mkpath() also succeeds when the folder is there already, so only a folder that cannot be
    // made leads to the cloud request.
    if (!QDir().mkpath(folder)) {
        // The row's icon offered the cloud's copy: ask the platform for the record.
        qCWarning(lcHistory).noquote() << "the report folder" << folder << "cannot be made; querying cloud record"
                                           << datas().at(row).ID;
        queryCloudRecord(datas().at(row).ID);
        return;
    }
    DesktopOpening::openLocalPath(folder, QStringLiteral("无法打开报告文件夹"));
}
