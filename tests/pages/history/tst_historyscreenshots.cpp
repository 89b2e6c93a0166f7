// Pictures of the history page with a seeded store, in Chinese and English:
// CORVANE_SCREENSHOT_DIR=<folder> writes history-<lang>-<size>.png there (run under Xvfb).
#include "HistoryFixtures.h"

#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/history/QVHistoryViewController.h"
#include "pages/history/list/QVHistoryCenterViewController.h"
#include "support/InterfaceLanguage.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"

#include <QDir>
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
                QTRY_VERIFY(page.centerVC()->datas().size() == 6);
                QTest::qWait(200);
                const QString file = QDir(out).filePath(u"history-%1-%2x%3.png"_s.arg(lang).arg(size.width()).arg(size.height()));
                QVERIFY(page.grab().save(file));
            }
        }
    }
};

QTEST_MAIN(TestHistoryScreenshots)
#include "tst_historyscreenshots.moc"
