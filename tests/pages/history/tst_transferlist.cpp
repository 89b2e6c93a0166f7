/*
 * Tests the transfer list window against a manager and an upload service built for each case, with
 * clicks and alerts driven from code. A record enters through the manager, which tells the open
 * list of the change; the list then redraws its titles, rows and icons from the manager's three
 * record lists. The chosen tab and the paused state live in the manager too, so a list must be
 * opened after whatever state it should start with is set. Cell texts and icon names are also
 * checked directly, without a window.
 */
#include "cloud/CloudHosts.h"
#include "cloud/CloudHttp.h"
#include "cloud/QVCloundUser.h"
#include "cloud/QVDownloadManager.h"
#include "cloud/QVUploadService.h"
#include "cloud/RecordFolder.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/UrlOpener.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/history/transfer/QVTransportListViewController.h"
#include "pages/history/transfer/TransferListCells.h"
#include "pages/history/transfer/TransferListModel.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/cloud/LocalCloudServer.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTableView.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

TransferRecord item(const QString &name, qint64 state, const QString &model = u"MirEX8TH"_s)
{
    // The record is shared, so a test can keep its handle, change the state later and pass the
    // same record to completeUpload.
    auto record = std::make_shared<ApiPRalFileVo>();
    record->dataName = name;
    record->deviceTypeName = model;
    record->taskTime = u"2024.03.01 08:00:00"_s;
    record->cloundStatus = state;
    return record;
}

// Stands in for the opener of URLs: it notes the URL and reports success, so nothing is launched
// on the machine running the tests. The list it writes to is not owned and must outlive it.
class RecordingOpener : public UrlOpener
{
public:
    explicit RecordingOpener(QList<QUrl> *opened)
        : m_opened(opened)
    {
    }
    bool openUrl(const QUrl &url) override
    {
        m_opened->append(url);
        return true;
    }

private:
    QList<QUrl> *m_opened;
};

// A manager and upload service of the test's own, a transfer list over them, and every
// alert answered by the test.
struct Transfers
{
    // Members are built in this order and destroyed in reverse. The profile comes first so that
    // the manager and service live entirely within it, and the service needs both `manager` and
    // `dir` to exist already.
    StoreTestProfile profile;
    QTemporaryDir dir;
    QVDownloadManager manager;
    QVUploadService service{&manager, dir.filePath(u"queue.json"_s)};
    // Read when an alert appears, not when the runner is made, so a test may set it at any time
    // before the click that raises the alert.
    bool confirm = true;
    QStringList alerts;
    // The text is noted before the answer is given, so `alerts` holds it whatever the callback
    // does. The button's callback is called directly and is what carries the answer; the return
    // value is 0 for both answers, and other windows get 0 with nothing done. The lambda holds
    // `this`, so the struct has to stay where it was built.
    ScopedModalRunner runner{[this](QVBaseWindowController &window) {
        if (auto *alert = qobject_cast<QVAlertWndController *>(&window)) {
            alerts.append(alert->infoView()->text());
            if (confirm)
                alert->defineButton()->clickCallback()();
            else
                alert->cancelButton()->clickCallback()();
        }
        return 0;
    }};

    // The list keeps pointers to this struct's manager and service, so it must be destroyed before
    // the struct; tests get that by declaring it after `t`. The window is loaded but not shown,
    // which is enough to read its titles, rows and buttons.
    std::unique_ptr<QVTransportListViewController> open()
    {
        auto list = std::make_unique<QVTransportListViewController>(&manager, &service);
        list->loadWindowIfNeeded();
        return list;
    }
};

// Looks a column up by its identifier, so tests don't depend on the column order. An unknown
// identifier gives -1, which makes an invalid model index.
int columnOf(const char *identifier)
{
    return int(TransferListCells::columnIdentifiers().indexOf(QString::fromLatin1(identifier)));
}

int rowsShown(QVTransportListViewController &list)
{
    return list.tableView()->model()->rowCount();
}

} // namespace

class TestTransferList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void statusIcons_data()
    {
        // Tab 0 is uploads, 1 downloads and 2 completed. The same state can give another icon on
        // another tab: an upload in progress shows as uploading on tab 0 but as waiting on tab 1,
        // while a failed upload keeps the error icon even on tab 2.
        QTest::addColumn<qint64>("tab");
        QTest::addColumn<qint64>("state");
        QTest::addColumn<QString>("icon");
        QTest::newRow("upload waiting") << qint64(0) << qint64(CloudTransferWaiting) << u"clound_waiting"_s;
        QTest::newRow("uploading") << qint64(0) << qint64(CloudTransferUploading) << u"clound_uploading"_s;
        QTest::newRow("upload failed") << qint64(0) << qint64(CloudTransferUploadFailed) << u"clound_error"_s;
        QTest::newRow("download waiting") << qint64(1) << qint64(CloudTransferWaiting) << u"clound_waiting"_s;
        QTest::newRow("downloading") << qint64(1) << qint64(CloudTransferDownloading) << u"clound_downloading"_s;
        QTest::newRow("download failed") << qint64(1) << qint64(CloudTransferDownloadFailed) << u"clound_error"_s;
        QTest::newRow("uploading on the downloading tab") << qint64(1) << qint64(CloudTransferUploading)
                                                           << u"clound_waiting"_s;
        QTest::newRow("done") << qint64(2) << qint64(CloudTransferDone) << u"complete"_s;
        QTest::newRow("failed on the completed tab") << qint64(2) << qint64(CloudTransferUploadFailed)
                                                      << u"clound_error"_s;
    }
    void statusIcons()
    {
        QFETCH(qint64, tab);
        QFETCH(qint64, state);
        QFETCH(QString, icon);
        QCOMPARE(TransferListCells::statusIconName(tab, state), icon);
    }

    void modelTextFallsBack()
    {
        // The sources are filled from weakest to strongest while the earlier ones stay set, so
        // each step proves precedence: nothing gives an empty text, then the device's own name,
        // then deviceName over it, then deviceTypeName over both. An unknown column stays empty
        // although all three are set.
        ApiPRalFileVo vo;
        QCOMPARE(TransferListCells::text(vo, u"xh"_s), QString());
        vo.device = std::make_shared<Device>();
        vo.device->setDeviceName(u"from device"_s);
        QCOMPARE(TransferListCells::text(vo, u"xh"_s), u"from device"_s);
        vo.deviceName = u"named"_s;
        QCOMPARE(TransferListCells::text(vo, u"xh"_s), u"named"_s);
        vo.deviceTypeName = u"typed"_s;
        QCOMPARE(TransferListCells::text(vo, u"xh"_s), u"typed"_s);
        QCOMPARE(TransferListCells::text(vo, u"other"_s), QString());
    }

    // The titles carry the live counts, zero included, and the table shows the chosen tab.
    void tabsShowTheListsAndTheirCounts()
    {
        Transfers t;
        const TransferRecord a = item(u"a"_s, CloudTransferWaiting);
        const TransferRecord b = item(u"b"_s, CloudTransferWaiting);
        t.manager.appendUpload(a);
        t.manager.appendUpload(b);
        t.manager.setSelectIndex(QVDownloadManager::UploadList);
        auto list = t.open();
        QCOMPARE(list->titleArray(), TransferListCells::tabTitles(2, 0, 0));
        QCOMPARE(list->titleArray().at(1), localizedFormat(u"下载中(%d)"_s, {0}));
        QCOMPARE(rowsShown(*list), 2);
        QCOMPARE(list->tableView()->model()->index(1, columnOf("name")).data().toString(), u"b"_s);
        QCOMPARE(list->tableView()->model()->index(1, columnOf("xh")).data().toString(), u"MirEX8TH"_s);

        // A change of the lists reaches the open list through the manager's callback.
        b->cloundStatus = CloudTransferDone;
        t.manager.completeUpload(b);
        QCOMPARE(list->titleArray(), TransferListCells::tabTitles(1, 0, 1));
        QCOMPARE(rowsShown(*list), 1);

        list->tabView()->selectAtIndex(2, true);
        // Both the upload tab and the completed tab have one row by now, so the row count alone
        // couldn't show that the tab changed; the manager's index and the icons below do.
        QCOMPARE(t.manager.selectIndex(), qint64(QVDownloadManager::CompleteList));
        QCOMPARE(rowsShown(*list), 1);
        QCOMPARE(list->model()->iconName(list->model()->index(0, columnOf("status"))), u"complete"_s);
        QCOMPARE(list->model()->iconName(list->model()->index(0, columnOf("icon"))), u"folder_ui"_s);

        // Index 3 is past the three tabs: the table must then be empty rather than keep the
        // completed row.
        t.manager.setSelectIndex(3);
        list->updateTitles();
        QCOMPARE(rowsShown(*list), 0);
    }

    void buttonsFollowTheQueue_data()
    {
        QTest::addColumn<bool>("suspended");
        QTest::newRow("running") << false;
        QTest::newRow("suspended") << true;
    }
    void buttonsFollowTheQueue()
    {
        QFETCH(bool, suspended);
        Transfers t;
        // Set before the list is opened, so this checks the state the buttons start in, not their
        // reaction to a click. Start is the opposite of the other two: it is enabled only while
        // the queue is suspended.
        t.manager.setSuspended(suspended);
        auto list = t.open();
        QCOMPARE(list->startButton()->isEnabled(), suspended);
        QCOMPARE(list->stopButton()->isEnabled(), !suspended);
        QCOMPARE(list->cancelButton()->isEnabled(), !suspended);
    }

    void pauseAndResume()
    {
        Transfers t;
        auto list = t.open();
        // One handler serves the buttons and tells them apart by the pointer it is given. The
        // manager's flag and the buttons are both checked, as they have to change together.
        list->taskButtonClick(list->stopButton());
        QVERIFY(t.manager.isSuspended());
        QVERIFY(list->startButton()->isEnabled());
        QVERIFY(!list->stopButton()->isEnabled());

        list->taskButtonClick(list->startButton());
        QVERIFY(!t.manager.isSuspended());
        QVERIFY(!list->startButton()->isEnabled());
        QVERIFY(list->stopButton()->isEnabled());
        QVERIFY(list->cancelButton()->isEnabled());
    }

    void cancelAll_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    void cancelAll()
    {
        QFETCH(bool, confirm);
        Transfers t;
        t.confirm = confirm;
        t.manager.appendUpload(item(u"waiting"_s, CloudTransferWaiting));
        // A record reaches the completed list by being queued as an upload and then completed.
        // This one is there to show that cancelling leaves finished transfers alone.
        const TransferRecord done = item(u"done"_s, CloudTransferDone);
        t.manager.appendUpload(done);
        t.manager.completeUpload(done);
        auto list = t.open();
        list->taskButtonClick(list->cancelButton());
        QCOMPARE(t.alerts, QStringList{localizedString(u"取消所有"_s)});
        // The cancel button ends up disabled whichever answer was given, so this check stands
        // before the two cases part.
        QVERIFY(!list->cancelButton()->isEnabled());
        if (!confirm) {
            // Here unDownloadArray holds the waiting uploads. Declining keeps the one record
            // queued and leaves stopAll unset.
            QCOMPARE(t.manager.unDownloadArray().size(), 1);
            QVERIFY(!t.manager.stopAll());
            return;
        }
        QVERIFY(t.manager.unDownloadArray().isEmpty());
        QCOMPARE(t.manager.completeArray().size(), 1);
        // After a confirmed cancel the queue is stopped but not suspended, so neither start nor
        // stop is enabled; this differs from a pause, which enables start.
        QVERIFY(t.manager.stopAll());
        QVERIFY(!t.manager.isSuspended());
        QVERIFY(!list->startButton()->isEnabled());
        QVERIFY(!list->stopButton()->isEnabled());
        QCOMPARE(list->titleArray(), TransferListCells::tabTitles(0, 0, 1));
    }

    void closingWithPendingWorkAnnouncesIt_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::newRow("nothing pending") << false;
        QTest::newRow("one waiting upload") << true;
    }
    void closingWithPendingWorkAnnouncesIt()
    {
        QFETCH(bool, pending);
        Transfers t;
        if (pending)
            t.manager.appendUpload(item(u"waiting"_s, CloudTransferWaiting));
        int posted = 0;
        QObject observer;
        NotificationCenter::sharedInstance().observe(QString(NotificationName::ChangeCallback), &observer,
                                                     [&](const Notification &) { ++posted; });
        auto list = t.open();
        // The window is really on screen before it is closed, so that close() acts as it would for
        // a user.
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        list->close();
        QCOMPARE(posted, pending ? 1 : 0);
    }

    void folderOpensOnlyOnCompletedRows()
    {
        Transfers t;
        QList<QUrl> opened;
        UrlOpener::install(std::make_unique<RecordingOpener>(&opened));
        // The name holds a parent step and a space, so the folder opened has to be the one
        // RecordFolder derives from it, not the raw name.
        const TransferRecord done = item(u"../trip 7"_s, CloudTransferDone);
        t.manager.appendUpload(item(u"waiting"_s, CloudTransferWaiting));
        t.manager.appendUpload(done);
        t.manager.completeUpload(done);
        t.manager.setSelectIndex(QVDownloadManager::UploadList);
        auto list = t.open();
        // Row 0 of the upload tab is a waiting record: the click does nothing and the row shows no
        // folder icon.
        list->clickItem(0);
        QVERIFY(opened.isEmpty());
        QVERIFY(list->model()->iconName(list->model()->index(0, columnOf("icon"))).isEmpty());

        list->tabView()->selectAtIndex(2, true);
        // The completed tab has a single record, so row 1 is past its end and the click must be
        // ignored.
        list->clickItem(1);
        QVERIFY(opened.isEmpty());
        list->clickItem(0);
        QCOMPARE(opened.size(), 1);
        const QString folder = RecordFolder::pathFor(u"../trip 7"_s);
        QCOMPARE(opened.first(), QUrl::fromLocalFile(folder));
        // The test makes no folder itself, so the code under test has to have created it.
        QVERIFY(QDir(folder).exists());
        // The recorder is taken out while `opened` still exists, because it writes through a
        // pointer to it.
        UrlOpener::install(nullptr);
    }

    // Downloads queued while the queue is paused wait on the downloading tab; the start
    // button lets them run, and a record whose files cannot be fetched shows the error icon.
    void pausedDownloadsWaitUntilStarted()
    {
        Transfers t;
        LocalCloudServer server;
        QVERIFY(server.start());
        // The source refers to the local `server`, so it is cleared again at the end of the test.
        CloudHosts::shared().setPlatformSource([&server] { return server.baseUrl(); });
        QVCloundUser::sharedClient()->setToken(u"tok-1"_s);
        setCloudTimeLimitCap(5000);
        QJsonArray entries;
        for (int i = 0; i < 2; ++i) {
            entries.append(QJsonObject{{u"id"_s, QString::number(500 + i)},
                                       {u"dataName"_s, u"R%1"_s.arg(i)},
                                       {u"localId"_s, u"L%1"_s.arg(i)},
                                       {u"createTime"_s, u"2026-05-04 10:00:00"_s},
                                       {u"fileList"_s, QJsonArray{QJsonObject{{u"fileUrl"_s, server.url(u"/gone/%1"_s.arg(i))},
                                                                              {u"fileName"_s, u"R%1.pdf"_s.arg(i)}}}}});
        }
        // With hasNextPage false, this one page is the whole listing: two records, R0 and R1, each
        // with one file that the server answers with 404.
        const QJsonObject reply{{u"code"_s, 0}, {u"data"_s, QJsonObject{{u"list"_s, entries}, {u"hasNextPage"_s, false}}}};
        server.setResponse(QString::fromLatin1(QVDownloadManager::kFileListPath),
                           CloudServerResponse::json(QJsonDocument(reply).toJson()));
        server.setResponse(u"/gone/0"_s, CloudServerResponse::json("{}", 404));
        server.setResponse(u"/gone/1"_s, CloudServerResponse::json("{}", 404));

        auto list = t.open();
        // Paused before the listing is requested; otherwise a download could start, and fail,
        // before the waiting state is checked.
        list->taskButtonClick(list->stopButton());
        t.manager.downloadCloundFiles();
        QTRY_COMPARE_WITH_TIMEOUT(t.manager.downloadingArray().size(), 2, TestSupport::kPatienceMs);
        QCOMPARE(list->titleArray(), TransferListCells::tabTitles(0, 2, 0));
        // The test chooses no tab, so two rows here also mean that the list is showing the
        // downloads.
        QCOMPARE(rowsShown(*list), 2);
        QCOMPARE(list->model()->iconName(list->model()->index(0, columnOf("status"))), u"clound_waiting"_s);
        QCOMPARE(t.manager.runningDownloads(), 0);

        list->taskButtonClick(list->startButton());
        // A failed record stays in the downloading list, which is why it can still be read there.
        // The icon gets a wait of its own below, as the table may catch up after the record's
        // state changes.
        QTRY_VERIFY_WITH_TIMEOUT(t.manager.downloadingArray().first()->cloundStatus == CloudTransferDownloadFailed,
                                 TestSupport::kPatienceMs);
        QTRY_COMPARE_WITH_TIMEOUT(list->model()->iconName(list->model()->index(0, columnOf("status"))), u"clound_error"_s,
                                  TestSupport::kPatienceMs);
        CloudHosts::shared().setPlatformSource({});
    }

    // The manager has one callback slot; a list opened later must not leave an earlier one
    // (the history page's) showing stale counts.
    void everyOpenListFollowsTheManager()
    {
        Transfers t;
        auto kept = t.open();
        auto later = t.open();
        int released = 0;
        // Counts calls of the earlier list's own callback: queueing an upload must not trigger it,
        // completing one must.
        kept->setSenderdClickedBlockd([&](const QString &) { ++released; });
        const TransferRecord done = item(u"done"_s, CloudTransferWaiting);
        t.manager.appendUpload(done);
        QCOMPARE(kept->titleArray(), TransferListCells::tabTitles(1, 0, 0));
        QCOMPARE(later->titleArray(), TransferListCells::tabTitles(1, 0, 0));
        QCOMPARE(released, 0);
        t.manager.completeUpload(done);
        QCOMPARE(kept->titleArray(), TransferListCells::tabTitles(0, 0, 1));
        QVERIFY(released > 0);
        // Destroying the later list must not cut the earlier one off: the next upload still brings
        // its counts to 1, 0, 1.
        later.reset();
        t.manager.appendUpload(item(u"next"_s, CloudTransferWaiting));
        QCOMPARE(kept->titleArray(), TransferListCells::tabTitles(1, 0, 1));
    }
};

// The moc output is included below because the Q_OBJECT class is declared in this source file, not
// in a header.
CORVANE_TEST_MAIN(TestTransferList)
#include "tst_transferlist.moc"
