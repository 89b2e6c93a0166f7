// Pictures of the history page with a seeded store, in Chinese and English:
// CORVANE_SCREENSHOT_DIR=<folder> writes history-<lang>-<size>.png there (run under Xvfb),
// transfers-<lang>-<tab>.png of the transfer list with items in every state, and
// history-import-<lang>-<step>.png while a file of 300,000 records imports: the screen while
// it is read, the progress window while its records are converted and once cancelled, and
// the screen with the notice that the import was cancelled.
#include "HistoryFixtures.h"

#include "cloud/QVDownloadManager.h"
#include "cloud/QVUploadService.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/history/QVHistoryViewController.h"
#include "pages/history/list/QVHistoryCenterViewController.h"
#include "pages/history/transfer/QVTransportListViewController.h"
#include "frame/progress/QVProgressWndController.h"
#include "reports/files/QVCommonFileCreator.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "support/InterfaceLanguage.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Each picture slot skips itself without an output folder; otherwise it fills a store profile,
// import file or transfer manager of its own, shows the real windows, waits for a visible state
// and saves it as PNG. The slots share nothing but the application set up by initTestCase. The
// language passes run Chinese first with no override, then English through a scoped object
// declared before the windows, so it outlives them. A failed check leaves its slot at once, and
// that slot's later pictures are not written.
class TestHistoryScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void pictures()
    {
        // Unset and empty both skip. The folder has to exist already: saving an image does not
        // create it, and the failed save fails the test.
        const QString out = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
        if (out.isEmpty())
            QSKIP("set CORVANE_SCREENSHOT_DIR to write the pictures");
        StoreTestProfile profile;
        const QDateTime now = QDateTime::currentDateTime();
        struct Seed { const char *model; const char *serial; qint64 unit; bool partial; const char *remark; };
        // The page loop below waits for exactly six rows, so adding or removing a seed means
        // changing that number too.
        const Seed seeds[] = {
            {"MirEX8TH", "MX8-20417", 0, false, "到货检查完毕"}, {"KQ51H", "KQ5-11873", 0, false, ""},
            {"HDQ6", "HDQ-90211", 49, false, "冷库 3 号"},    {"MirEX8TH", "MX8-20418", 1, true, ""},
            {"MirEX8T", "MX8T-0091", 0, false, "Shipment 42"}, {"KQ51H", "KQ5-11874", 0, false, ""},
        };
        int i = 0;
        for (const Seed &seed : seeds) {
            DevicePtr d = HistoryFixtures::reading(QString::fromLatin1(seed.model), QString::fromLatin1(seed.serial),
                                                   seed.unit, 40);
            // Start times step back seven hours per seed: 2 hours ago for the first, 37 for the
            // sixth, so the list spans more than one calendar day. Partial seeds pass 60 as the
            // last argument, the others -1.
            const QString logid = HistoryFixtures::store(*d, now.addSecs(-3600 * (7 * i + 2)), seed.partial,
                                                         seed.partial ? 60 : -1);
            // An empty remark starts with the terminating zero, so that log stays as stored.
            // Otherwise the log is read back by its id and edited as a copy, which reaches the
            // store only through save.
            if (*seed.remark) {
                DeviceLog log = *LocalStore::shared().findFirst<DeviceLog>(u"logid"_s, logid).value;
                log.comment = QString::fromUtf8(seed.remark);
                // Sits inside the remark branch, so the alarm mark depends on the first seed
                // keeping a remark.
                if (i == 0) {
                    log.alarmState = 1;
                }
                QVERIFY(LocalStore::shared().save(log));
            }
            ++i;
        }
        for (const QString &lang : {u"zh"_s, u"en"_s}) {
            // Empty in the "zh" pass, which relies on the language already in force. If the
            // English table cannot be loaded, an empty one is used and the pass goes on.
            std::optional<ScopedInterfaceLanguage> english;
            if (lang == u"en")
                english.emplace(LocalizedStringManager({u"en-US"_s}, u":/translations"_s).strings().value_or(StringsTable{}));
            for (const QSize size : {QSize(1920, 1000), QSize(1200, 700)}) {
                QVHistoryViewController page;
                page.resize(size);
                page.show();
                QTRY_VERIFY_WITH_TIMEOUT(page.centerVC()->datas().size() == 6, TestSupport::kPatienceMs);
                // The rows being in datas() does not mean they are painted; this lets the event
                // loop run on before the grab.
                QTest::qWait(200);
                const QString file = QDir(out).filePath(u"history-%1-%2x%3.png"_s.arg(lang).arg(size.width()).arg(size.height()));
                QVERIFY(page.grab().save(file));
            }
        }
    }

    void importProgressPictures()
    {
        const QString out = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
        if (out.isEmpty())
            QSKIP("set CORVANE_SCREENSHOT_DIR to write the pictures");
        StoreTestProfile profile;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"MX8-20417.csf"_s);
        // The size keeps the import running long enough for the waits below to catch each stage.
        const DevicePtr source = HistoryFixtures::reading(u"MirEX8TH"_s, u"MX8-20417"_s, 0, 300000);
        QVERIFY(QVCommonFileCreator().exportCommonFile(path, *source));
        // Grabs the whole screen, so windows lying over the page are included, which a widget's
        // own grab() would leave out. It returns the result because QVERIFY inside a lambda would
        // leave only the lambda.
        const auto screen = [&out](const QString &lang, const char *step) {
            const QString file = QDir(out).filePath(u"history-import-%1-%2.png"_s.arg(lang, QLatin1String(step)));
            return QGuiApplication::primaryScreen()->grabWindow(0).save(file);
        };
        for (const QString &lang : {u"zh"_s, u"en"_s}) {
            std::optional<ScopedInterfaceLanguage> english;
            if (lang == u"en")
                english.emplace(LocalizedStringManager({u"en-US"_s}, u":/translations"_s).strings().value_or(StringsTable{}));
            QPointer<QVProgressWndController> progress;
            bool told = false;
            // Shows each window without blocking, so importCommonFiles can return while the import
            // runs and the test can watch it. The notice is pictured before the handler returns,
            // and told turns true only if that picture was saved.
            ScopedModalRunner runner([&](QVBaseWindowController &window) {
                if (auto *shown = qobject_cast<QVProgressWndController *>(&window)) {
                    shown->show();
                    progress = shown;
                } else if (qobject_cast<QVAlertWndController *>(&window)) {
                    window.show();
                    QTest::qWait(300);
                    told = screen(lang, "cancelled");
                }
                return 0;
            });
            QVHistoryViewController page;
            page.resize(1600, 900);
            page.show();
            QTest::qWait(200);
            // Stands in for the file dialog, which would otherwise wait for a user.
            page.centerVC()->setFileChooser([path] { return path; });
            page.centerVC()->importCommonFiles();
            QVERIFY(progress);
            // While the file is read and parsed: the share grows, no count yet.
            const auto percent = [&progress] { return progress->progressLabel()->text().section(u' ', 0, 0).toInt(); };
            // The share is the label's text before the first space: "12 %" would give 12, while
            // text that is no number gives 0 and keeps the wait going.
            QTRY_VERIFY_WITH_TIMEOUT(progress->device() && percent() > 0, TestSupport::kPatienceMs);
            QTest::qWait(100);
            QVERIFY(screen(lang, "reading"));
            // Then the records taken into the reading are counted.
            QTRY_VERIFY_WITH_TIMEOUT(progress->countLabel()->text().section(u'/', 0, 0).toInt() > 0,
                                     TestSupport::kPatienceMs);
            // The count is the part before the slash, so "5000/300000" would give 5000; an empty
            // label gives 0 and is waited out.
            QVERIFY(progress->grab().save(QDir(out).filePath(u"history-import-%1-records.png"_s.arg(lang))));
            // The window as Cancel leaves it until the import has stopped, which is soon.
            progress->cancelButton()->clickCallback()();
            // Grabbed straight after the callback, without a wait in between that would let the
            // import finish stopping.
            QVERIFY(progress->grab().save(QDir(out).filePath(u"history-import-%1-cancelling.png"_s.arg(lang))));
            // Covers both the notice appearing and its picture being saved; a failed save also
            // ends here as a timeout.
            QTRY_VERIFY_WITH_TIMEOUT(told, TestSupport::kPatienceMs);
        }
    }

    void transferListPictures()
    {
        const QString out = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
        if (out.isEmpty())
            QSKIP("set CORVANE_SCREENSHOT_DIR to write the pictures");
        StoreTestProfile profile;
        QTemporaryDir dir;
        QVDownloadManager manager;
        QVUploadService service(&manager, dir.filePath(u"queue.json"_s));
        const auto add = [&](const char *name, qint64 state, const char *model) {
            auto record = std::make_shared<ApiPRalFileVo>();
            record->dataName = QString::fromUtf8(name);
            record->deviceTypeName = QString::fromLatin1(model);
            // The minute is the array's size before this record is appended: 0 gives 10:00:00, 3
            // gives 10:03:00. There is room for one digit only, so this suits fewer than ten
            // entries.
            record->taskTime = u"2026.12.13 10:0%1:00"_s.arg(int(manager.unDownloadArray().size()));
            record->cloundStatus = state;
            manager.appendUpload(record);
            return record;
        };
        add("MX8-20417_20261213100000", CloudTransferUploading, "MirEX8TH");
        add("KQ5-11873_20261213093000", CloudTransferWaiting, "KQ51H");
        add("冷库 3 号_20261212180000", CloudTransferUploadFailed, "HDQ6");
        // This record is appended like the others first; add returns it so that the same object
        // can be completed.
        manager.completeUpload(add("MX8T-0091_20261211120000", CloudTransferDone, "MirEX8T"));
        for (const QString &lang : {u"zh"_s, u"en"_s}) {
            std::optional<ScopedInterfaceLanguage> english;
            if (lang == u"en")
                english.emplace(LocalizedStringManager({u"en-US"_s}, u":/translations"_s).strings().value_or(StringsTable{}));
            for (qint64 tab : {0, 2}) {
                // Selected before the list is built, so each new list starts from this tab. The
                // items are added once and appear in both languages.
                manager.setSelectIndex(tab);
                QVTransportListViewController list(&manager, &service);
                // As showDialogWindow does: built before it shows.
                list.loadWindowIfNeeded();
                list.show();
                QTest::qWait(300);
                const QString file = QDir(out).filePath(u"transfers-%1-%2.png"_s.arg(lang).arg(tab));
                QVERIFY(list.grab().save(file));
                list.close();
            }
        }
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
CORVANE_TEST_MAIN(TestHistoryScreenshots)
#include "tst_historyscreenshots.moc"
