/*
 * Sends one made-up data set through the poster to an HTTP server inside the test and compares the
 * JSON body that arrives, field by field. The setup slot must run first, since it starts that
 * server and points the shared cloud hosts at it.
 */
#include "app/session/CloudRecordPoster.h"
#include "cloud/CloudHosts.h"
#include "cloud/CloudHttp.h"
#include "cloud/QVCloundUser.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/cloud/LocalCloudServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

// The post the shell makes after storing a reading reaches the record interface with the
// stored data set's identity.
class tst_CloudRecordPoster : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        QVERIFY(m_server.start());
        CloudHosts::shared().setRecordServerBase(m_server.baseUrl());
        setCloudTimeLimitCap(TestSupport::kCloudTimeLimitMs);
        QVCloundUser::sharedClient()->setToken(u"tok-p"_s);
    }

    void postsTheStoredDataSet()
    {
        const QString path = u"/api/device/DeviceCloudRecord/addRecorderToCloudFromBluetooth"_s;
        DevicePtr logger = DeviceClasses::create(u"MirEX8TH"_s);
        logger->config->Serial = u"EM51"_s;
        // A distinctive value, so that the last check can search the sent body for it.
        logger->config->Password = u"pw-secret"_s;
        DeviceLog log;
        log.logid = u"9f8e7d6c5b4a39281706f5e4d3c2b1a0"_s;
        log.logName = u"EM51_20250101"_s;
        log.comment = u"dock 4"_s;
        log.deviceType1 = u"MirEx 8 TH"_s;
        log.alarmState = 1;
        log.signDisabled = true;
        // The time is given in UTC so the expected seconds do not depend on the machine's time
        // zone.
        CloudRecordPoster().addRecorderToCloud(log, logger, QDateTime(QDate(2025, 1, 1), QTime(8, 0), QTimeZone::utc()));
        // The request may arrive only after the call has returned; until then lastRequest tests
        // false, and the lines below dereference it.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.lastRequest(path), TestSupport::kPatienceMs);
        const QJsonObject body = QJsonDocument::fromJson(m_server.lastRequest(path)->body).object();
        QCOMPARE(body.value(u"dataName"_s), QJsonValue(u"EM51_20250101"_s));
        QCOMPARE(body.value(u"localId"_s), QJsonValue(log.logid));
        QCOMPARE(body.value(u"userDesc"_s), QJsonValue(u"dock 4"_s));
        QCOMPARE(body.value(u"deviceTypeName"_s), QJsonValue(u"MirEx 8 TH"_s));
        QCOMPARE(body.value(u"deviceSN"_s), QJsonValue(u"EM51"_s));
        QCOMPARE(body.value(u"warning"_s), QJsonValue(1));
        // Filled from signDisabled, set to true above.
        QCOMPARE(body.value(u"signed"_s), QJsonValue(true));
        // Whole seconds since 1970: midnight UTC is 1735689600, plus 8 × 3600 = 28800.
        QCOMPARE(body.value(u"createTime"_s), QJsonValue(1735718400));
        // Searches the raw bytes, so the password is caught under whatever key.
        QVERIFY(!m_server.lastRequest(path)->body.contains("pw-secret"));
    }

private:
    LocalCloudServer m_server;
};

CORVANE_TEST_MAIN(tst_CloudRecordPoster)
#include "tst_cloudrecordposter.moc"
