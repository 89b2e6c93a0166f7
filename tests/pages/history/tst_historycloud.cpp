/*
 * Drives the history list's cloud commands against a local server that answers in place of the
 * platform. CloudPage joins a store, the list with its panel, a transfer manager and an upload
 * service, and gathers modal alerts and record posts in string lists. A test stores data sets,
 * reloads the list so that it sees them, runs a command and then checks toasts, alerts, the
 * manager's state or the requests the server received. Login, token and host addresses are shared
 * by the whole process, so they are set before the pages are built, and the page's destructor logs
 * out again.
 */
#include "FakeScheduler.h"
#include "HistoryFixtures.h"

#include "cloud/CloudHosts.h"
#include "cloud/CloudHttp.h"
#include "cloud/QVCloundUser.h"
#include "cloud/QVDownloadManager.h"
#include "cloud/QVUploadService.h"
#include "cloud/RecordFolder.h"
#include "foundation/UrlOpener.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/services/ShellServices.h"
#include "pages/history/list/HistoryCells.h"
#include "pages/history/list/QVHistoryCenterViewController.h"
#include "pages/history/panel/QVHistoryRightViewController.h"
#include "pages/history/transfer/HistoryCloudCommands.h"
#include "pages/history/transfer/QVTransportListViewController.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/cloud/LocalCloudServer.h"
#include "toolkit/HudOverlay.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVTableView.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QLabel>
#include <QUuid>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class RecordingPost : public CloudRecordPost
{
public:
    // Not owned. It points at the page's posted list, which has to outlive this object.
    QStringList *posted;
    explicit RecordingPost(QStringList *list)
        : posted(list)
    {
    }
    void addRecorderToCloud(const DeviceLog &log, const DevicePtr &device, const QDateTime &) override
    {
        // A log that arrives without its device is left out, so an id in the list also shows that
        // the recording was opened for the post.
        if (device)
            posted->append(log.logid);
    }
};

// The history list with its panel over a store of its own, and the cloud commands over a
// transfer manager and upload service of the test's own.
struct CloudPage
{
    // Declared first, so the store is set up before the list and the panel are built and goes away
    // after them.
    StoreTestProfile profile;
    QTemporaryDir dir;
    // The panel and the list both keep to this one scheduler, so it has to be declared before
    // them.
    FakeScheduler clock;
    QVHistoryRightViewController panel{nullptr, &clock};
    QVHistoryCenterViewController list{nullptr, &clock};
    QVDownloadManager manager;
    // The service is given the manager's address and therefore follows it. Its queue file lies in
    // the temporary folder, so one test's queue is not found by the next.
    QVUploadService service{&manager, dir.filePath(u"queue.json"_s)};
    // Works on the list, the manager and the service through pointers and captured references.
    // Declared after them, it is destroyed before them.
    std::unique_ptr<HistoryCloudCommands> commands;
    int shown = 0;
    QStringList posted;
    QStringList alerts;
    // The lambda runs while the member is being initialised and takes the address of posted, so
    // posted must be declared above. Because it captures this, a page must stay where it was
    // built.
    ScopedShellServices services{[this] {
        ShellServices s = ShellServices::standIns();
        s.cloudRecordPost = std::make_shared<RecordingPost>(&posted);
        return s;
    }()};
    // Answers a modal window with 0 at once instead of waiting for the user. Alerts leave their
    // text in the list, which must be declared before the runner.
    ScopedModalRunner runner{[this](QVBaseWindowController &window) {
        if (auto *alert = qobject_cast<QVAlertWndController *>(&window))
            alerts.append(alert->infoView()->text());
        return 0;
    }};

    // The login state is set before the list is shown, and the commands are built once the first
    // load has settled. The host's functions ask the list at the time of the call, so a later
    // reload or selection is seen without building the commands again.
    explicit CloudPage(bool loggedIn)
    {
        QVCloundUser::sharedClient()->setIsLogin(loggedIn);
        list.setRightVC(&panel);
        list.resize(1200, 800);
        list.show();
        settle();
        HistoryCloudCommands::Host host;
        host.datas = [this] { return list.datas(); };
        host.selectedLogList = [this] { return list.selectedLogList(); };
        host.hasSelectedRow = [this] { return !list.tableView()->selectionModel()->selectedRows().isEmpty(); };
        host.rowRefresh = [this](const QString &logid) { list.uploadReloadTable(logid); };
        host.view = &list;
        // The manager and the service are passed as plain pointers and stay with the page.
        commands = std::make_unique<HistoryCloudCommands>(std::move(host), &manager, &service);
        // Showing loads the list, which then follows the manager; the test does not wait
        // for a modal run.
        commands->setPresenter([this](QVTransportListViewController &transfers) {
            transfers.loadWindowIfNeeded();
            ++shown;
        });
    }
    // The login belongs to a shared object, so without this the next test would begin logged in.
    ~CloudPage() { QVCloundUser::sharedClient()->setIsLogin(false); }

    // On a timeout the macro records the failure and returns from this method alone, so the
    // calling test still runs on.
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!list.isLoading(), TestSupport::kPatienceMs); }
    // Data sets stored after the page was built appear in the list after this call, so tests store
    // first, then reload, then look up rows.
    void reload()
    {
        list._initData();
        settle();
    }
    // Replaces the selection. The rows are added one by one with the Select flag, so several can
    // be chosen together.
    void choose(const QList<int> &rows)
    {
        QItemSelectionModel *selection = list.tableView()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(list.tableView()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Gives -1 for an id that is not listed. Callers use the result directly as an index, so the
    // data set must be stored and the list reloaded first.
    int rowOf(const QString &logid) const
    {
        for (int i = 0; i < list.datas().size(); ++i) {
            if (list.datas().at(i).logid == logid)
                return i;
        }
        return -1;
    }
    // Reads the overlays that exist in the list's window at this moment. Comparing with a list of
    // one text also proves that no second toast was raised.
    QStringList toasts() const
    {
        QStringList texts;
        for (HudOverlay *overlay : list.window()->findChildren<HudOverlay *>())
            texts.append(overlay->detailsLabelText());
        return texts;
    }
};

// A data set that came from the cloud: its fields, no recording.
QString storeCloudOnly(const QString &name, const QString &cloudId)
{
    DeviceLog log;
    log.logid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    log.logName = name;
    // Sixty seconds back is older than the recordings these tests store, which lie 10 to 30
    // seconds back. With the newest listed first, this row comes below them.
    log.logTime = QDateTime::currentDateTime().addSecs(-60);
    log.cId = cloudId;
    log.pdfUrl = u"/reports/"_s + name;
    // QVERIFY returns without a value and cannot be used in a function that gives back a string,
    // so a failed save ends the run.
    if (!LocalStore::shared().save(log))
        qFatal("cannot store a cloud record");
    return log.logid;
}

// Overwrites both fields: leaving out the cloud id clears the stored one. A page that is already
// loaded needs a reload to show the change.
void setPdfUrl(const QString &logid, const QString &pdfUrl, const QString &cloudId = {})
{
    std::optional<DeviceLog> log = LocalStore::shared().findFirst<DeviceLog>(u"logid"_s, logid).value;
    QVERIFY(log);
    log->pdfUrl = pdfUrl;
    log->cId = cloudId;
    QVERIFY(LocalStore::shared().save(*log));
}

const QString kRecordListPath = QString::fromLatin1(QVDownloadManager::kFileListPath);
const QString kRecordUploadPath = u"/api/device/DeviceCloudRecord/addRecorderToCloud"_s;
const QString kOriginParamPath = u"/api/device/DeviceCloudRecord/getOriginParam"_s;
const QString kRecordDataPath = u"/api/device/DeviceCloudRecord/data"_s;

// A successful reply with no entries and no next page, so a sync ends after its first request.
CloudServerResponse emptyCloudList()
{
    return CloudServerResponse::json(R"({"code":0,"data":{"list":[],"hasNextPage":false}})");
}

} // namespace

// One server serves the whole class, and init() brings its recorded requests and its list reply
// back to a known state before each test and data row.
class TestHistoryCloud : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        m_server = std::make_unique<LocalCloudServer>();
        QVERIFY(m_server->start());
        // The address is asked for when it is needed, and the server must have been started before
        // it can give one.
        CloudHosts::shared().setPlatformSource([this] { return m_server->baseUrl(); });
        QVCloundUser::sharedClient()->setToken(u"tok-1"_s);
        setCloudTimeLimitCap(5000);
    }
    void init()
    {
        // Without this, a wait for the last request could be met at once by a request from an
        // earlier test.
        m_server->clearRequests();
        m_server->setHandler({});
        m_server->setResponse(kRecordListPath, emptyCloudList());
    }

    void commandsNeedACloudLogin_data()
    {
        // The number selects the command in the switch of the test below, where 3 falls to the
        // default branch.
        QTest::addColumn<int>("command");
        QTest::newRow("panel upload") << 0;
        QTest::newRow("one-click upload") << 1;
        QTest::newRow("row upload item") << 2;
        QTest::newRow("sync") << 3;
    }
    void commandsNeedACloudLogin()
    {
        QFETCH(int, command);
        CloudPage page(false);
        HistoryFixtures::storeUsb(u"local"_s, QDateTime::currentDateTime().addSecs(-30));
        page.reload();
        // A row is chosen so that the refusal comes from the missing login and not from an empty
        // selection.
        page.choose({0});
        switch (command) {
        case 0: page.commands->uploadPDF(); break;
        case 1: page.commands->oneClickUpload(); break;
        case 2: page.commands->clickUploadItem(0); break;
        default: page.commands->pullAllCloundData(); break;
        }
        QCOMPARE(page.toasts(), QStringList{localizedString(u"请先登录云账户"_s)});
        QCOMPARE(page.shown, 0);
        QVERIFY(!page.commands->transVC());
        QVERIFY(!page.commands->upFinish());
        QVERIFY(page.manager.unDownloadArray().isEmpty());
        // The upload commands switch to the upload tab when they go ahead, so the download tab
        // shows that the refusal came before that step.
        QCOMPARE(page.manager.selectIndex(), qint64(QVDownloadManager::DownloadList));
        QVERIFY(page.posted.isEmpty());
    }

    // Only chosen rows with a recording count; of those, only rows without report files in
    // the cloud are posted.
    void panelUploadPostsChosenLocalDataSets()
    {
        CloudPage page(true);
        const QDateTime now = QDateTime::currentDateTime();
        const QString cloud = storeCloudOnly(u"cloud"_s, u"c-1"_s);
        const QString reported = HistoryFixtures::storeUsb(u"reported"_s, now.addSecs(-20));
        setPdfUrl(reported, u"/reports/reported"_s, u"c-2"_s);
        const QString fresh = HistoryFixtures::storeUsb(u"fresh"_s, now.addSecs(-10));
        page.reload();
        QCOMPARE(page.list.datas().size(), 3);

        // A chosen row without a recording counts as nothing to upload: the user gets the hint and
        // the transfer list stays closed.
        page.choose({page.rowOf(cloud)});
        page.commands->uploadPDF();
        QCOMPARE(page.toasts(), QStringList{localizedString(u"请勾选未上传的本地数据"_s)});
        QCOMPARE(page.shown, 0);

        // Set beforehand to show that the panel's upload lifts a cancel-all. The row chosen here
        // has its report in the cloud already, yet the transfer list still opens on the upload
        // tab.
        page.manager.setStopAll(true);
        page.choose({page.rowOf(reported)});
        page.commands->uploadPDF();
        QCOMPARE(page.shown, 1);
        QVERIFY(!page.manager.stopAll());
        QCOMPARE(page.manager.selectIndex(), qint64(QVDownloadManager::UploadList));

        QStringList queued;
        page.commands->batchQueued = [&](const QStringList &logids) { queued = logids; };
        // Of the three rows, the first has no recording and the second has report files in the
        // cloud, which leaves one id to post.
        page.choose({page.rowOf(cloud), page.rowOf(reported), page.rowOf(fresh)});
        page.commands->uploadPDF();
        // The batch is put together after the command has returned, so the posts are compared once
        // the callback has given the ids.
        QTRY_COMPARE_WITH_TIMEOUT(queued, QStringList{fresh}, TestSupport::kPatienceMs);
        QCOMPARE(page.posted, QStringList{fresh});
        // The record post goes to the cloud directly: the transfer lists stay as they were.
        QVERIFY(page.manager.unDownloadArray().isEmpty());
    }

    // A row the cloud has already does nothing, even without report files; another row is
    // queued with its recording and opens the upload tab.
    void rowUploadItem()
    {
        CloudPage page(true);
        const QDateTime now = QDateTime::currentDateTime();
        const QString known = HistoryFixtures::storeUsb(u"known"_s, now.addSecs(-20));
        setPdfUrl(known, QString(), u"c-9"_s);
        const QString fresh = HistoryFixtures::storeUsb(u"fresh"_s, now.addSecs(-10));
        page.reload();

        page.commands->clickUploadItem(page.rowOf(known));
        // An index equal to the row count is one past the last row and must be ignored, like the
        // row the cloud knows.
        page.commands->clickUploadItem(int(page.list.datas().size()));
        QCOMPARE(page.shown, 0);

        // Contrasts with the panel upload, which lifts this flag.
        page.manager.setStopAll(true);
        QStringList queued;
        page.commands->batchQueued = [&](const QStringList &logids) { queued = logids; };
        page.commands->clickUploadItem(page.rowOf(fresh));
        QCOMPARE(page.shown, 1);
        QCOMPARE(page.manager.selectIndex(), qint64(QVDownloadManager::UploadList));
        // The row item leaves a cancel-all in force.
        QVERIFY(page.manager.stopAll());
        QTRY_COMPARE_WITH_TIMEOUT(queued, QStringList{fresh}, TestSupport::kPatienceMs);
        // The transfer may have finished by now, so the single record can be in either list. The
        // sum is compared, and the record is then taken from the list that holds it.
        QCOMPARE(page.manager.unDownloadArray().size() + page.manager.completeArray().size(), 1);
        const TransferRecord record = page.manager.unDownloadArray().isEmpty() ? page.manager.completeArray().first()
                                                                              : page.manager.unDownloadArray().first();
        QCOMPARE(record->logid, fresh);
        // A device on the record shows that the recording was opened from the store and not just
        // its row copied.
        QVERIFY(record->device);
        QCOMPARE(record->dataName, page.list.datas().at(page.rowOf(fresh)).logName);
    }

    // An uploaded row's item tells the user instead of uploading again.
    void uploadedRowItemTellsTheUser()
    {
        CloudPage page(true);
        const QString reported = HistoryFixtures::storeUsb(u"reported"_s, QDateTime::currentDateTime().addSecs(-20));
        setPdfUrl(reported, u"/reports/reported"_s, u"c-2"_s);
        page.reload();
        // Goes through the list's own handler rather than the commands, since that is where the
        // click on an uploaded row turns into an alert.
        page.list.clickUploadItem(0);
        QCOMPARE(page.alerts, QStringList{localizedString(u"数据已上传，无需重复上传"_s)});
        QVERIFY(page.manager.unDownloadArray().isEmpty());
    }

    // The sync asks for the first page of the cloud list, lifts a cancel-all and opens the
    // list on the tab it showed last.
    void syncStartsAtTheFirstPage()
    {
        CloudPage page(true);
        // The spy must be in place before the sync begins, or an early message would be missed.
        QSignalSpy messages(&page.manager, &QVDownloadManager::message);
        page.manager.setStopAll(true);
        // This tab is neither the manager's starting tab nor the one the uploads switch to, so a
        // change made by the sync would show.
        page.manager.setSelectIndex(QVDownloadManager::CompleteList);
        page.commands->pullAllCloundData();
        QCOMPARE(page.commands->page(), 1);
        QCOMPARE(page.shown, 1);
        QVERIFY(!page.manager.stopAll());
        QCOMPARE(page.manager.selectIndex(), qint64(QVDownloadManager::CompleteList));
        QTRY_VERIFY_WITH_TIMEOUT(m_server->lastRequest(kRecordListPath).has_value(), TestSupport::kPatienceMs);
        const CloudServerRequest request = *m_server->lastRequest(kRecordListPath);
        // Query and body are joined, so the check holds whichever of them carries the page number.
        const QString sent = request.query.queryItemValue(u"pageNum"_s) + QString::fromUtf8(request.body);
        QVERIFY2(sent.contains(u"1"_s), qPrintable(sent));
        // The server's empty list leads to exactly one message, the one saying that the cloud has
        // no data.
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, TestSupport::kPatienceMs);
        QCOMPARE(messages.first().first().toString(), localizedString(u"没有云端数据"_s));
    }

    // A second one-click upload is refused until a transfer has finished; the first starts
    // the sync and queues every listed data set with a recording.
    void oneClickUploadRunsOnce()
    {
        CloudPage page(true);
        // Gives no files and an error for every job, so the test does not depend on reports being
        // made.
        page.service.setFileGenerator([](const UploadFileJob &, QString *error) -> std::optional<QStringList> {
            *error = u"not in this test"_s;
            return std::nullopt;
        });
        const QDateTime now = QDateTime::currentDateTime();
        // Listed but without a recording, so two ids are expected in the batch and not three.
        storeCloudOnly(u"cloud"_s, u"c-1"_s);
        const QString first = HistoryFixtures::storeUsb(u"first"_s, now.addSecs(-20));
        const QString second = HistoryFixtures::storeUsb(u"second"_s, now.addSecs(-10));
        page.reload();
        // One row is selected although the command takes the whole list. The check further down
        // shows that the selection is still one row afterwards.
        page.choose({0});
        QStringList queued;
        page.commands->batchQueued = [&](const QStringList &logids) { queued = logids; };
        page.commands->oneClickUpload();
        // Despite its name, the flag is true while a one-click upload is under way, and it is what
        // refuses the second call.
        QVERIFY(page.commands->upFinish());
        QCOMPARE(page.shown, 1);
        QTRY_COMPARE_WITH_TIMEOUT(queued.size(), 2, TestSupport::kPatienceMs);
        QVERIFY(queued.contains(first) && queued.contains(second));
        QCOMPARE(page.list.selectedLogList().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->lastRequest(kRecordListPath).has_value(), TestSupport::kPatienceMs);

        page.commands->oneClickUpload();
        QCOMPARE(page.toasts(), QStringList{localizedString(u"正在上传"_s)});
        QCOMPARE(page.shown, 1);

        // A finished transfer releases it when the list's titles are refreshed.
        const TransferRecord done = std::make_shared<ApiPRalFileVo>();
        // The record has nothing to do with the two queued data sets, yet finishing it is enough.
        // The flag is already down when completeUpload returns.
        page.manager.appendUpload(done);
        page.manager.completeUpload(done);
        QVERIFY(!page.commands->upFinish());
    }

    // From the row's upload item to the stored data set and its row: the report files go to
    // the platform, its record is written into the store, and the row shows it uploaded.
    void rowUploadEndToEnd()
    {
        CloudPage page(true);
        const QString logid = HistoryFixtures::storeUsb(u"e2e"_s, QDateTime::currentDateTime().addSecs(-20));
        page.reload();
        const HistoryRow row = page.list.datas().at(page.rowOf(logid));
        // The reply names the data set by its local id, and its own id c-77 is what the row is
        // expected to carry afterwards.
        const QJsonObject reply{{u"code"_s, 0},
                                {u"data"_s, QJsonObject{{u"id"_s, u"c-77"_s},
                                                        {u"dataName"_s, row.logName},
                                                        {u"localId"_s, logid},
                                                        {u"userDesc"_s, u""_s},
                                                        {u"createTime"_s, u"2026-05-04 10:00:00"_s}}}};
        // Must be set before the click, since the upload may reach the server as soon as events
        // are processed.
        m_server->setResponse(kRecordUploadPath, CloudServerResponse::json(QJsonDocument(reply).toJson()));
        page.list.clickUploadItem(page.rowOf(logid));
        // The row is looked up again at every poll, because the list may have been refreshed
        // meanwhile. The wait is long since a report has to be made and sent first.
        QTRY_VERIFY_WITH_TIMEOUT(page.list.datas().at(page.rowOf(logid)).ID == u"c-77"_s, 30000);
        // A new copy is taken, as the one fetched above still holds the values from before the
        // upload.
        const HistoryRow uploaded = page.list.datas().at(page.rowOf(logid));
        QVERIFY(!uploaded.pdfUrl.isEmpty());
        QCOMPARE(HistoryCells::iconName(uploaded, u"wherreId"_s), u"complete"_s);
        QCOMPARE(HistoryCells::iconName(uploaded, u"reportId"_s), u"folder_ui"_s);
        const std::optional<CloudServerRequest> sent = m_server->lastRequest(kRecordUploadPath);
        QVERIFY(sent);
        QVERIFY(sent->body.contains(logid.toUtf8()));
        // PDF files begin with these characters, so the request carried the report itself and not
        // just its name.
        QVERIFY(sent->body.contains("%PDF"));
    }

    // Where an uploaded row's report folder cannot be made, its item offers the cloud's copy
    // and a click asks the record server for the record; a cloud record opened from its
    // data file is asked for too.
    void reportItemFallsBackToTheRecordQueries()
    {
        // Documents follow the home folder; keep them out of the real one.
        QTemporaryDir home;
        // A scope guard: a shared_ptr calls its deleter even for a null pointer. The old value is
        // read when the lambda is created, before the next line replaces it. Since the guard is
        // declared ahead of the page, the home folder is put back after the page is gone.
        const std::shared_ptr<void> restoreHome(nullptr, [saved = qgetenv("HOME")](void *) { qputenv("HOME", saved); });
        qputenv("HOME", home.path().toUtf8());
        // The record queries have a base address of their own, so they too are pointed at the
        // local server.
        CloudHosts::shared().setRecordServerBase(m_server->baseUrl());
        CloudPage page(true);
        const QString logid = storeCloudOnly(u"blocked"_s, u"c-9"_s);
        page.reload();
        const HistoryRow row = page.list.datas().at(page.rowOf(logid));
        QCOMPARE(HistoryCells::iconName(row, u"reportId"_s), u"folder_ui"_s);

        // A file where the report folders belong: no folder can be made below it.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The parent folder is made first, so that the plain file created next takes the exact
        // place of the pdf folder.
        QVERIFY(QDir().mkpath(documents + u"/Corvane"_s));
        QFile blocker(documents + u"/Corvane/pdf"_s);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The row value is unchanged. The icon differs because the folder's state is looked at
        // when the icon is asked for.
        QCOMPARE(HistoryCells::iconName(row, u"reportId"_s), u"download_ui"_s);
        page.list.clickReportItem(page.rowOf(logid));
        // One click leads to both queries, each a GET with the record's cloud id and the token set
        // in initTestCase().
        for (const QString &path : {kOriginParamPath, kRecordDataPath}) {
            QTRY_VERIFY_WITH_TIMEOUT(m_server->lastRequest(path).has_value(), 30000);
            const CloudServerRequest sent = *m_server->lastRequest(path);
            QCOMPARE(sent.method, QByteArray("GET"));
            QCOMPARE(sent.query.queryItemValue(u"recordId"_s), u"c-9"_s);
            QCOMPARE(sent.header("authorization"), QByteArray("bearer tok-1"));
        }
        // The queries' replies are not shown, and nothing says a folder failed.
        QCOMPARE(page.alerts, QStringList());
        QCOMPARE(page.toasts(), QStringList());

        // Opening the same record from its data file (here one that does not read).
        QVERIFY(blocker.remove());
        // Forgets the requests of the first round, which would otherwise satisfy the waits below
        // at once.
        m_server->clearRequests();
        const QString folder = RecordFolder::pathFor(row.logName);
        QVERIFY(QDir().mkpath(folder));
        // The name followed by .csf, inside the record's folder, is where a row's data file is
        // looked for.
        QFile csf(QDir(folder).filePath(row.logName + u".csf"_s));
        QVERIFY(csf.open(QIODevice::WriteOnly));
        csf.write("not a data file");
        csf.close();
        page.choose({page.rowOf(logid)});
        page.list.showDetails();
        for (const QString &path : {kOriginParamPath, kRecordDataPath}) {
            QTRY_VERIFY_WITH_TIMEOUT(m_server->lastRequest(path).has_value(), 30000);
            QCOMPARE(m_server->lastRequest(path)->query.queryItemValue(u"recordId"_s), u"c-9"_s);
        }
        // The unreadable file ends in an alert. Waiting for it also lets the opening finish before
        // the page is destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(!page.alerts.isEmpty(), 30000);
    }

    // A report folder that exists but that no file manager can show: the user is told which
    // folder it is, so it can be found by hand.
    void reportFolderWithoutAFileManager()
    {
        QTemporaryDir home;
        const std::shared_ptr<void> restoreHome(nullptr, [saved = qgetenv("HOME")](void *) { qputenv("HOME", saved); });
        qputenv("HOME", home.path().toUtf8());
        // Installed before the click, so opening the folder fails although the folder itself can
        // be made.
        UrlOpener::install(nullptr); // opens nothing
        CloudPage page(true);
        const QString logid = storeCloudOnly(u"shelf"_s, u"c-10"_s);
        page.reload();
        page.list.clickReportItem(page.rowOf(logid));
        // The alert gives the path in the platform's notation. It is worked out while the home
        // folder still points at the temporary one, or the two would differ.
        const QString folder = QDir::toNativeSeparators(RecordFolder::pathFor(u"shelf"_s));
        QCOMPARE(page.alerts, QStringList{u"没有可以打开%1的程序"_s.arg(folder)});
    }

private:
    // Read by the platform address function set in initTestCase(), so it must stay alive as long
    // as pages may send requests.
    std::unique_ptr<LocalCloudServer> m_server;
};

CORVANE_TEST_MAIN(TestHistoryCloud)
#include "tst_historycloud.moc"
