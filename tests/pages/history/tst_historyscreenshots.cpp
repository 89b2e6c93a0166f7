// Pictures of the history page with a seeded store, in Chinese and English:
// CORVANE_SCREENSHOT_DIR=<folder> writes history-<lang>-<size>.png there (run under Xvfb),
// and transfers-<lang>-<tab>.png of the transfer list with items in every state.
#include "HistoryFixtures.h"

#include "cloud/QVDownloadManager.h"
#include "cloud/QVUploadService.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/history/QVHistoryViewController.h"
#include "pages/history/list/QVHistoryCenterViewController.h"
#include "pages/history/transfer/QVTransportListViewController.h"
#include "support/InterfaceLanguage.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestHistoryScreenshots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void pictures()
    {
        const QString out = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
        if (out.isEmpty())
            QSKIP("set CORVANE_SCREENSHOT_DIR to write the pictures");
        StoreTestProfile profile;
        const QDateTime now = QDateTime::currentDateTime();
        struct Seed { const char *model; const char *serial; qint64 unit; bool partial; const char *remark; };
        const Seed seeds[] = {
            {"MirEX8TH", "MX8-20417", 0, false, "到货检查完毕"}, {"KQ51H", "KQ5-11873", 0, false, ""},
            {"HDQ6", "HDQ-90211", 49, false, "冷库 3 号"},    {"MirEX8TH", "MX8-20418", 1, true, ""},
            {"MirEX8T", "MX8T-0091", 0, false, "Shipment 42"}, {"KQ51H", "KQ5-11874", 0, false, ""},
        };
        int i = 0;
        for (const Seed &seed : seeds) {
            DevicePtr d = HistoryFixtures::reading(QString::fromLatin1(seed.model), QString::fromLatin1(seed.serial),
                                                   seed.unit, 40);
            const QString logid = HistoryFixtures::store(*d, now.addSecs(-3600 * (7 * i + 2)), seed.partial,
                                                         seed.partial ? 60 : -1);
            if (*seed.remark) {
                DeviceLog log = *LocalStore::shared().findFirst<DeviceLog>(u"logid"_s, logid).value;
                log.comment = QString::fromUtf8(seed.remark);
                if (i == 0) {
                    log.alarmState = 1;
                }
                QVERIFY(LocalStore::shared().save(log));
            }
            ++i;
        }
        for (const QString &lang : {u"zh"_s, u"en"_s}) {
            std::optional<ScopedInterfaceLanguage> english;
            if (lang == u"en")
                english.emplace(LocalizedStringManager({u"en-US"_s}, u":/translations"_s).strings().value_or(StringsTable{}));
            for (const QSize size : {QSize(1920, 1000), QSize(1200, 700)}) {
                QVHistoryViewController page;
                page.resize(size);
                page.show();
                QTRY_VERIFY_WITH_TIMEOUT(page.centerVC()->datas().size() == 6, TestSupport::kPatienceMs);
                QTest::qWait(200);
                const QString file = QDir(out).filePath(u"history-%1-%2x%3.png"_s.arg(lang).arg(size.width()).arg(size.height()));
                QVERIFY(page.grab().save(file));
            }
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
            record->taskTime = u"2026.12.13 10:0%1:00"_s.arg(int(manager.unDownloadArray().size()));
            record->cloundStatus = state;
            manager.appendUpload(record);
            return record;
        };
        add("MX8-20417_20261213100000", CloudTransferUploading, "MirEX8TH");
        add("KQ5-11873_20261213093000", CloudTransferWaiting, "KQ51H");
        add("冷库 3 号_20261212180000", CloudTransferUploadFailed, "HDQ6");
        manager.completeUpload(add("MX8T-0091_20261211120000", CloudTransferDone, "MirEX8T"));
        for (const QString &lang : {u"zh"_s, u"en"_s}) {
            std::optional<ScopedInterfaceLanguage> english;
            if (lang == u"en")
                english.emplace(LocalizedStringManager({u"en-US"_s}, u":/translations"_s).strings().value_or(StringsTable{}));
            for (qint64 tab : {0, 2}) {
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

CORVANE_TEST_MAIN(TestHistoryScreenshots)
#include "tst_historyscreenshots.moc"
