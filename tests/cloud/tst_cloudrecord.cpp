/*
 * Checks how cloud records are built and how their times are read, with no server involved.
 * Literal JSON or a stored data set goes in, and the resulting ApiPRalFileVo is compared field by
 * field. Server times get their own tests first, because the record's creation and update times
 * are expected to come out as the same UTC instants. The time zone set once at the start holds for
 * the whole run, so the expected seconds must not depend on it.
 */
#include "cloud/ApiPRalFileVo.h"
#include "cloud/CloudServerTime.h"
#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/store/StoreEntities.h"
#include "support/SuiteMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// A literal that does not parse yields an empty object instead of an error, so a typo in a test's
// JSON shows up only as failed comparisons later.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Related fields get different values (alarm state 2 and warning 1, 480 and 470 counts), so a
// mix-up between them fails a comparison. Both temperatures are exact in binary, so they compare
// equal as floats. The archive in `data` is left for each test to fill.
DeviceLog storedDataSet()
{
    DeviceLog log;
    log.logid = u"a1b2c3"_s;
    log.logName = u"Trip 7"_s;
    log.logTime = QDateTime::fromSecsSinceEpoch(1700000000);
    log.startTime = QDateTime::fromSecsSinceEpoch(1699990000);
    log.alarmState = 2;
    log.warning = 1;
    log.maxTemp = 25.5f;
    log.minTemp = -3.25f;
    log.recordCount = 480;
    log.readCount = 470;
    log.deviceType1 = u"KQ5"_s;
    log.sn = u"SN0042"_s;
    log.comment = u"cold chain"_s;
    log.cId = u"9001"_s;
    log.createTime = 1600000000;
    log.tempUnits = u"℃"_s;
    return log;
}

} // namespace

// Qt Test runs initTestCase first, then calls each test once per row of the `_data` slot that
// bears its name.
class tst_CloudRecord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Far from UTC, so that reading a server time as local time shows.
        qputenv("TZ", "Asia/Shanghai");
        // Setting the variable alone need not reach a C library that has already read its zone;
        // this makes it read TZ again.
        tzset();
    }

    // The platform writes its times in UTC; the computer's zone must not shift them.
    void serverTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds"); // -1: not a time
        // 08:00 UTC is 1709280000; taken as Shanghai time it would be 28800 seconds less,
        // 1709251200.
        QTest::newRow("space") << u"2024-03-01 08:00:00"_s << qint64(1709280000);
        QTest::newRow("T") << u"2024-03-01T08:00:00"_s << qint64(1709280000);
        QTest::newRow("padded") << u" 2024-03-01 08:00:00 "_s << qint64(1709280000);
        QTest::newRow("empty") << QString() << qint64(-1);
        QTest::newRow("date only") << u"2024-03-01"_s << qint64(-1);
        // 2024 is a leap year, but February still ends on the 29th: the day must be refused, not
        // rolled over into March.
        QTest::newRow("no such day") << u"2024-02-30 08:00:00"_s << qint64(-1);
        QTest::newRow("garbage") << u"yesterday"_s << qint64(-1);
    }
    void serverTime()
    {
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        const std::optional<QDateTime> time = parseCloudServerTime(text);
        QCOMPARE(time.has_value(), seconds >= 0);
        if (time)
            QCOMPARE(time->toSecsSinceEpoch(), seconds);
    }

    // The text decides when it parses; otherwise the stored number is returned, here 1234, which
    // no row's text could produce.
    void createTimeFromTextOrStored_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("text wins") << u"2024-03-01 08:00:00"_s << qint64(1709280000);
        QTest::newRow("empty") << QString() << qint64(1234);
        QTest::newRow("malformed") << u"2024/03/01"_s << qint64(1234);
    }
    void createTimeFromTextOrStored()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        ApiPRalFileVo record;
        record.storedCreateTime = 1234;
        record.createTimeString = text;
        QCOMPARE(record.createTime(), expected);
    }

    void fromJsonUsesThePlatformKeys()
    {
        // The members `sn` and `comment` are decoys: the serial number must come from `deviceSN`
        // and the remark from `userDesc`. Some numbers arrive as text on purpose.
        const ApiPRalFileVo r = ApiPRalFileVo::fromJson(json(R"({ "id": 77, "deviceSN": "SN1", "sn": "wrong", "userDesc": "remark", "comment": "wrong", "startAt": "2024-01-02 03:04:05", "createTime": "2024-03-01 08:00:00", "tempUnit": "℉", "signed": 1, "dataName": "A1", "localId": "L9", "recordCount": "480", "maxValue1": 12.5, "minValue2": "-4.5", "sensor2Available": 1, "unknownMember": [1, 2], "stopAt": {"time": 1704164645000, "year": 124}, "fileList": [ {"id": 1, "rid": 77, "fileType": 2, "fileUrl": "http:\/\/127.0.0.1/a.pdf", "fileName": "A1.pdf"}, "not a file", {"fileUrl": "http:\/\/127.0.0.1/a.csf", "fileName": "A1.csf", "deleteFlag": true} ] })"));
        QCOMPARE(r.ID, u"77"_s);
        QCOMPARE(r.sn, u"SN1"_s);
        QCOMPARE(r.comment, u"remark"_s);
        QCOMPARE(r.startAtString, u"2024-01-02 03:04:05"_s);
        // The start came as text, so the date object's time stays 0; `stopAt` came as an object
        // and fills it, in milliseconds.
        QCOMPARE(r.startAt.time, 0);
        QCOMPARE(r.createTimeString, u"2024-03-01 08:00:00"_s);
        QCOMPARE(r.createTime(), 1709280000);
        QCOMPARE(r.tempUnits, u"℉"_s);
        QCOMPARE(r.signed1, 1);
        QCOMPARE(r.dataName, u"A1"_s);
        QCOMPARE(r.localId, u"L9"_s);
        QCOMPARE(r.recordCount, 480);
        QCOMPARE(r.maxValue1, 12.5);
        QCOMPARE(r.minValue2, -4.5);
        QCOMPARE(r.sensor2Available, 1);
        QCOMPARE(r.stopAt.time, 1704164645000);
        QCOMPARE(r.cloundStatus, qint64(CloudTransferWaiting));
        // Three entries went in; the plain string is dropped and the files on either side of it
        // are kept in order.
        QCOMPARE(r.fileList.size(), 2);
        QCOMPARE(r.fileList.at(0).fileName, u"A1.pdf"_s);
        QCOMPARE(r.fileList.at(0).rid, 77);
        QCOMPARE(r.fileList.at(1).fileUrl, u"http://127.0.0.1/a.csf"_s);
        QVERIFY(r.fileList.at(1).deleteFlag);
    }

    void fromJsonToleratesOtherKinds()
    {
        // A date object where a text is usual, a number for the creation time, nonsense
        // numbers: the record is still made, with what can be read.
        const ApiPRalFileVo r = ApiPRalFileVo::fromJson(json(R"({ "startAt": {"time": 5000}, "createTime": 1600000000, "recordCount": "many", "fileList": {"fileName": "x"}, "updateTime": "2024-03-01 08:00:00" })"));
        QCOMPARE(r.startAt.time, 5000);
        QVERIFY(r.startAtString.isEmpty());
        // With no text to parse, a numeric creation time comes back unchanged.
        QCOMPARE(r.createTime(), 1600000000);
        QCOMPARE(r.recordCount, 0);
        QVERIFY(r.fileList.isEmpty());
        QCOMPARE(r.updateTime.toSecsSinceEpoch(), 1709280000);

        // The 3 is skipped without leaving an empty record in its place, so "b" ends up at index
        // 1.
        const QList<ApiPRalFileVo> list = ApiPRalFileVo::listFromJson(
            QJsonDocument::fromJson(R"([{"dataName":"a"}, 3, {"dataName":"b"}])").array());
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(1).dataName, u"b"_s);
    }

    void log2VOCopiesTheStoredDataSet()
    {
        const auto device = std::make_shared<Device>();
        device->config = std::make_shared<DeviceConfig>();
        device->statistics = std::make_shared<DeviceStatistics>();
        DeviceLog log = storedDataSet();
        // The device goes through a real archive, so the checks at the end cover reading it back
        // as well as copying the plain fields.
        log.data = Device::archivedData(*device);

        const ApiPRalFileVo r = ApiPRalFileVo::log2VO(log);
        QCOMPARE(r.localId, log.logid);
        QCOMPARE(r.logid, log.logid);
        QCOMPARE(r.dataName, log.logName);
        QCOMPARE(r.ID, log.cId);
        QCOMPARE(r.warning, 1);     // the data set's warning, not its alarm state
        QCOMPARE(r.alarmState, 2);
        QCOMPARE(r.deviceName, u"KQ5"_s);
        QCOMPARE(r.deviceTypeName, u"KQ5"_s);
        QCOMPARE(r.logSecondTime, 1700000000.0);
        QCOMPARE(r.storedCreateTime, 1600000000);
        QCOMPARE(r.recordCount, 480);
        QCOMPARE(r.readCount, 470);
        QCOMPARE(r.maxTemp, 25.5f);
        QCOMPARE(r.minTemp, -3.25f);
        QCOMPARE(r.tempUnits, u"℃"_s);
        // The start is written in local time with dots, unlike the platform's UTC texts:
        // 1699990000 is 19:26:40 UTC on 14 November 2023, so "2023.11.15 03:26:40" in Shanghai.
        QCOMPARE(r.startAtString,
                 QLocale::c().toString(log.startTime->toLocalTime(), u"yyyy.MM.dd HH:mm:ss"_s));
        QCOMPARE(r.cloundStatus, qint64(CloudTransferWaiting));
        QVERIFY(r.fileList.isEmpty());
        QVERIFY(r.taskTime.isEmpty());

        QVERIFY(r.device);
        QCOMPARE(r.device->identifier, std::optional<QString>(log.logid)); // archived without one
        QVERIFY(r.config);
        // These compare pointers: the record must share the restored device's own configuration
        // and statistics, not hold equal copies.
        QCOMPARE(r.config, r.device->config);
        QCOMPARE(r.statistics, r.device->statistics);
    }

    void log2VOWithoutReadableArchive_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        // It begins like a binary property list, so looking at the signature alone would not
        // reject it.
        QTest::newRow("garbage") << QByteArray("bplist00 not really");
    }
    void log2VOWithoutReadableArchive()
    {
        QFETCH(QByteArray, data);
        DeviceLog log = storedDataSet();
        log.data = data;
        const ApiPRalFileVo r = ApiPRalFileVo::log2VO(log);
        // An unreadable archive costs the record only its three device objects; the fields stored
        // beside the archive must still arrive.
        QVERIFY(!r.device);
        QVERIFY(!r.config);
        QVERIFY(!r.statistics);
        QCOMPARE(r.logid, log.logid);
        QCOMPARE(r.dataName, log.logName);
        QCOMPARE(r.recordCount, 480);
        QCOMPARE(r.maxTemp, 25.5f);
        QCOMPARE(r.sn, u"SN0042"_s);
    }

    void uuidIsThirtyTwoHexDigits()
    {
        const QString a = ApiPRalFileVo::GetUUID();
        QCOMPARE(a.size(), 32);
        // Lower case and without the dashes of the usual 36-character form.
        QVERIFY(QRegularExpression(u"^[0-9a-f]{32}$"_s).match(a).hasMatch());
        QVERIFY(a != ApiPRalFileVo::GetUUID());
    }
};

// The .moc file is included below because the Q_OBJECT class is declared in this source file, not
// in a header.
CORVANE_TEST_GUILESS_MAIN(tst_CloudRecord)
#include "tst_cloudrecord.moc"
