// CSF files that earlier builds of this program wrote (tests/data/earlier-builds, each named
// after the commit that wrote it) import in this one, their texts whole: what the earlier
// build's audit trail showed is what the imported entries hold.

#include "devices/Device.h"
#include "foundation/store/LocalStore.h"
#include "reports/files/QVCommonFileCreator.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>

class tst_CsfEarlierBuilds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void importsWhatTheEarlierBuildWrote_data()
    {
        QTest::addColumn<QString>("file");
        // One deletion of 80 data sets in a single trail entry, and a remark of the remark
        // field's full length, both longer than a text of the reading itself.
        QTest::newRow("623c6e6, long trail entries") << QStringLiteral("623c6e6/long-trail-entries");
    }
    void importsWhatTheEarlierBuildWrote()
    {
        QFETCH(QString, file);
        StoreTestProfile profile;
        QFile shownFile(TestSupport::testDataPath(QStringLiteral("data/earlier-builds/%1.shown.json").arg(file)));
        QVERIFY(shownFile.open(QIODevice::ReadOnly));
        const QJsonArray shown = QJsonDocument::fromJson(shownFile.readAll()).object().value(u"entries").toArray();
        QVERIFY(!shown.isEmpty());

        QString error;
        const std::optional<QJsonValue> document = QVCommonFileCreator::decodeCSFFile(
            TestSupport::testDataPath(QStringLiteral("data/earlier-builds/%1.csf").arg(file)), &error);
        QVERIFY2(document, qPrintable(error));
        const std::shared_ptr<Device> device = QVCommonFileCreator().convertToModelWithDictionary(document, &error);
        QVERIFY2(device, qPrintable(error));

        // The entries share their second: they are told apart by their operation.
        StoreQuery imported = StoreQuery::byAttribute(QStringLiteral("imported"), true);
        imported.orderBy(QStringLiteral("opttype"), true);
        const QList<UserLog> entries = LocalStore::shared().findAll<UserLog>(imported).value;
        QList<QJsonObject> expectedEntries;
        for (const QJsonValue &entry : shown)
            expectedEntries.append(entry.toObject());
        std::sort(expectedEntries.begin(), expectedEntries.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value(u"opttype").toInt() < b.value(u"opttype").toInt();
        });
        QCOMPARE(entries.size(), expectedEntries.size());
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QJsonObject &expected = expectedEntries.at(i);
            QCOMPARE(entries.at(i).detail, expected.value(u"detail").toString());
            QCOMPARE(entries.at(i).username, expected.value(u"username").toString());
            QCOMPARE(int(entries.at(i).opttype.value_or(-1)), expected.value(u"opttype").toInt());
        }
    }
};

CORVANE_TEST_MAIN(tst_CsfEarlierBuilds)
#include "tst_csfearlierbuilds.moc"
