/*
 * Checks the JSON body that goes to the cloud for a logger's record, and the HTTP calls that carry
 * it and query it back. Sample loggers are turned into stored records, then either built into a
 * body directly or sent through QVFileNet to a local server that keeps each request for
 * inspection. Network replies arrive later through a callback that fills an Outcome, so those
 * tests start a call, wait for the callback, and then look at the reply and at what the server
 * received. The tests share one server, one token and one process time zone: the zone is set
 * before the application starts, and the server's replies and request log are reset before each
 * test row.
 */
#include "cloud/CloudHosts.h"
#include "cloud/CloudHttp.h"
#include "cloud/QVCloundUser.h"
#include "cloud/QVFileNet.h"
#include "cloud/RecordJsonBody.h"
#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/cloud/LocalCloudServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

#include <ctime>

using namespace Qt::StringLiterals;

namespace {

// The local server finds its prepared reply and its logged request by these paths, so a change of
// path in the client shows up here as a request that was not received.
const QString kPostPath = u"/api/device/DeviceCloudRecord/addRecorderToCloudFromBluetooth"_s;
const QString kOriginPath = u"/api/device/DeviceCloudRecord/getOriginParam"_s;
const QString kDataPath = u"/api/device/DeviceCloudRecord/data"_s;

QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// Passing std::nullopt as humidity gives a record without a second value, which differs from a
// humidity of 0.
DeviceDataRecord sample(const QDateTime &date, float temperature, std::optional<float> humidity)
{
    DeviceDataRecord record;
    record.date = date;
    record.Temperature = temperature;
    record.Humidity = humidity;
    return record;
}

// A USB humidity logger after a read: its own statistics differ from what its records give,
// and it has a password.
DevicePtr usbHumidityLogger()
{
    DevicePtr d = DeviceClasses::create(u"MirEX8TH"_s);
    DeviceConfig &c = *d->config;
    c.Serial = u"EM5198200099"_s;
    c.FirmwareVer = 1.6;
    c.mode = 16905;
    c.TravelNum = u"T-0042"_s;
    c.TravelDesc = u"Vaccines, cold room 3"_s;
    c.Interval = 300;
    c.StartDelay = 0;
    c.StartMode = 1;
    c.TempUnits = 0;
    // Zone code 8 stands for UTC+08:00, as zones() checks. The times below are given in UTC, so
    // 01:05 here is 09:05 on the logger's clock.
    c.TimeZone = 8;
    c.TimeZoneMin = 0;
    c.StopMode = 1;
    c.StopModeActual = 2;
    c.TimeShow = 4;
    c.CalibrationTemp = 0.5;
    c.CalibrationHumi = -1.0;
    c.IntervalShortened = 0;
    c.KeyTone = 1;
    c.Alarmtone = 1;
    c.WarningInterval = 10;
    c.TempAlarmType = 1;
    c.TempAlarmHigh1 = 8.0;
    c.TempAlarmHigh2 = 300.0;
    c.TempAlarmLow1 = 2.0;
    c.HumiAlarmHigh = 70.0;
    c.HumiAlarmLow = 20.0;
    c.HumiAlarmHighDelay = 600;
    c.HumiAlarmLowDelay = 0;
    c.HHType = 1;
    c.HLType = 1;
    c.LoopWhenFull = 0;
    c.StorageMode = 0;
    c.dailyExtremum = 1;
    c.PDFLanguage = 1;
    c.MultiBoot = 0;
    c.AllowPause = 1;
    c.isPasswordEnable = 1;
    // Set so that goldenBodies() has something to search for: the text must not turn up anywhere
    // in the request. That test dereferences Password, so each logger it uses needs one.
    c.Password = u"pw739146"_s;
    c.backLightTimeShow = 2;
    c.TemporaryPDF = 1;
    c.timingSettings = utc(2024, 10, 22, 1, 0, 0);
    c.StartTime = utc(2024, 10, 22, 1, 5, 0);
    c.numberAfterStop = 0;
    c.LedFlashing = 1;
    c.TagSwitch = 1;
    c.deviceName = u"ColdRoom3"_s;
    c.protolVer = 2;
    c.actualNumber = 3;
    // These figures disagree with the records below on purpose. The records give a maximum of 5.5,
    // a minimum of 3.5 and a humidity range of 44.0 to 52.5, while the statistics say 6.1, 3.2 and
    // 41.5 to 55.0. A body made from the wrong source therefore cannot match by chance.
    DeviceStatistics &s = *d->statistics;
    s.MaxTemp = 6.1f;
    s.MinTemp = 3.2f;
    s.AvgTemp = 4.5f;
    s.MaxHumi = 55.0f;
    s.MinHumi = 41.5f;
    s.AvgHumi = 48.0f;
    s.MeanKineticTemp = 4.6f;
    s.HHState = 0;
    s.HLState = 0;
    s.RecordCount = 3;
    s.StartRecordTime = utc(2024, 10, 22, 1, 6, 45);
    s.StopRecordTime = utc(2024, 10, 22, 1, 16, 45);
    // The records lie 300 seconds apart, matching Interval, and the first and last fall on
    // StartRecordTime and StopRecordTime. Keep the three in step when changing any of them.
    d->RecordList = {sample(utc(2024, 10, 22, 1, 6, 45), 4.0f, 45.0f), sample(utc(2024, 10, 22, 1, 11, 45), 5.5f, 52.5f),
                     sample(utc(2024, 10, 22, 1, 16, 45), 3.5f, 44.0f)};
    return d;
}

// A serial logger showing Fahrenheit, whose records were not read: its statistics are in
// Celsius and its record count says nothing.
DevicePtr serialFahrenheitLogger()
{
    DevicePtr d = DeviceClasses::create(u"KQ4"_s);
    DeviceConfig &c = *d->config;
    c.Serial = u"KQ4-000731"_s;
    c.FirmwareVer = 2.7;
    c.comProtolVer = 1;
    c.TempUnits = DeviceConfig::SerialFahrenheit;
    c.sensorType = 19;
    c.TravelNum = u"0000731"_s;
    c.Interval = 600;
    c.StartDelay = 0x25;
    c.StopMode = 0;
    c.Alarmtone = 1;
    c.CalibrationTemp = -0.3;
    c.TempAlarmHigh1 = 30.0;
    c.TempAlarmLow1 = -10.0;
    c.LoopWhenFull = 1;
    c.isPasswordEnable = 0;
    c.Password = u"pw5821"_s;
    // With RecordCount at 0 and no records in the list, this is the one count the logger offers;
    // readCount() shows the same fallback on its own.
    c.actualNumber = 250;
    // Values stay in Celsius although the logger shows Fahrenheit. Under the conversion that
    // extremes() checks, 25.0 becomes 77.0 and -5.5 becomes 22.1.
    DeviceStatistics &s = *d->statistics;
    s.MaxTemp = 25.0f;
    s.MinTemp = -5.5f;
    s.AvgTemp = 12.0f;
    s.MeanKineticTemp = 14.2f;
    s.RecordCount = 0;
    s.StartRecordTime = utc(2024, 11, 1, 6, 0, 0);
    s.StopRecordTime = utc(2024, 11, 3, 13, 30, 0);
    return d;
}

// The record of the stored data set, as the shell makes it from the store.
ApiPRalFileVo recordOf(const DevicePtr &logger, const QString &dataName, const QString &comment, bool withDevice)
{
    ApiPRalFileVo record;
    record.dataName = dataName;
    record.comment = comment;
    record.config = std::make_shared<DeviceConfig>(*logger->config);
    if (withDevice)
        record.device = logger->copy();
    else
        record.deviceTypeName = *logger->deviceName();
    return record;
}

// Returns an empty object both when the file cannot be opened and when its content is not a JSON
// object, so callers must check for emptiness before comparing.
QJsonObject goldenJson(const QString &name)
{
    QFile file(TestSupport::testDataPath(u"data/golden/"_s + name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Names every key whose value differs, so a failing comparison says where.
QString differences(const QJsonObject &actual, const QJsonObject &expected, const QString &prefix = QString())
{
    QStringList lines;
    // Keys from both sides are joined, so a key that was sent but not expected is reported as well
    // as one that is missing. Looking up a key that is absent gives an undefined value, which
    // differs from every real one, including null.
    QStringList keys = actual.keys() + expected.keys();
    keys.removeDuplicates();
    for (const QString &key : std::as_const(keys)) {
        const QJsonValue a = actual.value(key);
        const QJsonValue e = expected.value(key);
        if (a.isObject() && e.isObject()) {
            // Nested objects are walked with a dotted prefix, giving names such as
            // bluetoothDataFromShang.timeZoneDesc. Arrays are not walked: they are compared and
            // printed whole.
            const QString inner = differences(a.toObject(), e.toObject(), prefix + key + u'.');
            if (!inner.isEmpty())
                lines.append(inner);
        } else if (a != e) {
            // QJsonDocument takes an array or object at its top, so each value is wrapped in a
            // one-element array; 5 prints as [5] and a missing key as [null]. Passing all four
            // texts to a single arg() call matters too: chained calls would replace a %1 that
            // happened to occur inside a value.
            lines.append(u"%1%2: sent %3, expected %4"_s.arg(prefix, key, QString::fromUtf8(QJsonDocument(QJsonArray{a}).toJson(QJsonDocument::Compact)),
                                                                QString::fromUtf8(QJsonDocument(QJsonArray{e}).toJson(QJsonDocument::Compact))));
        }
    }
    return lines.join(u'\n');
}

// The separate flag is what the tests wait on, because an empty reply with no error would
// otherwise look the same as a callback that has not come yet.
struct Outcome
{
    bool called = false;
    QJsonValue reply;
    std::optional<CloudError> error;
};

QVFileNet::RecordReplyDone recordInto(Outcome &outcome)
{
    // The callback holds a reference, not a copy, so the Outcome must live until the call has been
    // made.
    return [&outcome](const QJsonValue &reply, const std::optional<CloudError> &error) {
        outcome.called = true;
        outcome.reply = reply;
        outcome.error = error;
    };
}

// Fixed facts for tests that look at other parts of the body. The fields not set here keep their
// defaults.
RecordJsonBody::Facts someFacts()
{
    RecordJsonBody::Facts facts;
    facts.localId = u"abc"_s;
    facts.createTime = utc(2024, 1, 1, 0, 0, 0);
    return facts;
}

// Builds the body without any network traffic. If build() gives nothing, the result is an empty
// object, so a test that only checks for absent keys would pass; such a test also needs a check on
// a key that must be there.
QJsonObject bodyFor(const DevicePtr &logger)
{
    return RecordJsonBody::build(recordOf(logger, u"R"_s, QString(), true), *logger, someFacts()).value_or(QJsonObject());
}

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per row,
// with init() before each row. Rows can therefore change the server's replies without affecting
// the next one.
class tst_RecordJson : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Settings times travel in the computer's zone; the golden bodies were written for
        // this one.
        qputenv("TZ", "Asia/Shanghai");
        // Changing the environment variable alone is not enough: tzset() makes the C library read
        // it again. Both come before the application object is set up, so that no local time is
        // worked out in the machine's own zone first.
        tzset();
        TestSupport::initTestApplication();
        QVERIFY(m_server.start());
        CloudHosts::shared().setRecordServerBase(m_server.baseUrl() + u"/"_s);
        // The time-out rows of failures() need the client's own limit to run out before
        // kPatienceMs does, otherwise the wait in the test would end first.
        setCloudTimeLimitCap(1500);
    }

    void init()
    {
        m_server.clearRequests();
        m_server.setHandler(nullptr);
        // Each path answers with success by default, and setting it again here also undoes a reply
        // that a row of failures() has replaced. The id 77 is what queries() looks for in the
        // reply.
        for (const QString &path : {kPostPath, kOriginPath, kDataPath})
            m_server.setResponse(path, CloudServerResponse::json(R"({"code":0,"data":{"id":"77"}})"));
        QVCloundUser::sharedClient()->setToken(u"tok-9"_s);
    }

    // What the development server receives, against bodies written by hand from the
    // platform's field table.
    void goldenBodies_data()
    {
        QTest::addColumn<DevicePtr>("logger");
        QTest::addColumn<QString>("dataName");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("withDevice");
        QTest::addColumn<qint64>("alarmState");
        QTest::addColumn<bool>("signDisabled");
        QTest::addColumn<QDateTime>("createTime");
        QTest::addColumn<QString>("localId");
        QTest::addColumn<QString>("golden");
        // The cells must have exactly the column's type, because Qt Test checks it at run time; a
        // plain 1 would be an int and be rejected for the qint64 column. The two rows also cover
        // both forms of recordOf(), with the device and with just its type name.
        QTest::newRow("USB humidity logger")
            << usbHumidityLogger() << u"EM5198200099_20241022"_s << u"Cold room 3 weekly check"_s << true << qint64(1)
            << false << utc(2024, 10, 22, 1, 20, 0).addMSecs(750) << u"6f1c0d9e8b7a4c3d2e1f0a9b8c7d6e5f"_s
            << u"record-json-usb-humidity.json"_s;
        QTest::newRow("serial Fahrenheit logger")
            << serialFahrenheitLogger() << u"KQ4-000731_20241103"_s << QString() << false << qint64(0) << true
            << utc(2024, 11, 3, 14, 0, 0) << u"0a1b2c3d4e5f60718293a4b5c6d7e8f9"_s
            << u"record-json-serial-fahrenheit.json"_s;
    }
    void goldenBodies()
    {
        QFETCH(DevicePtr, logger);
        QFETCH(QString, dataName);
        QFETCH(QString, comment);
        QFETCH(bool, withDevice);
        QFETCH(qint64, alarmState);
        QFETCH(bool, signDisabled);
        QFETCH(QDateTime, createTime);
        QFETCH(QString, localId);
        QFETCH(QString, golden);
        const QJsonObject expected = goldenJson(golden);
        // Stops here when the golden file is missing or unreadable, rather than reporting every
        // key of the body as a difference.
        QVERIFY(!expected.isEmpty());
        // Taken before sending, to compare at the end. For the USB logger it is 6.1 while its
        // records give 5.5, so a recalculation on the logger itself would be noticed.
        const std::optional<float> loggerMax = logger->statistics->MaxTemp;

        Outcome outcome;
        QVFileNet::addRecorderToCloudFromBluetoothWithLog(recordOf(logger, dataName, comment, withDevice), alarmState,
                                                          signDisabled, createTime, *logger, localId, recordInto(outcome));
        QTRY_VERIFY_WITH_TIMEOUT(outcome.called, TestSupport::kPatienceMs);
        // The message must not dereference an absent error, since QVERIFY2 may evaluate it even
        // when the check passes.
        QVERIFY2(!outcome.error, qPrintable(outcome.error ? outcome.error->message : QString()));

        const std::optional<CloudServerRequest> request = m_server.lastRequest(kPostPath);
        QVERIFY(request);
        QCOMPARE(request->method, "POST"_ba);
        QCOMPARE(request->header("authorization"), "bearer tok-9"_ba);
        QVERIFY(request->header("content-type").startsWith("application/json"));
        const QJsonObject sent = QJsonDocument::fromJson(request->body).object();
        QVERIFY2(sent == expected, qPrintable(differences(sent, expected)));
        // Searching the raw bytes finds the password under any key and at any depth, and does so
        // even if the golden file were to contain it by mistake.
        QVERIFY(!request->body.contains(logger->config->Password->toUtf8()));
        // The statistics were recomputed on a copy.
        QCOMPARE(logger->statistics->MaxTemp, loggerMax);
    }

    // Extremes outside what the logger measures go as "-1000"; Fahrenheit conversion only
    // for the serial table's unit, and for the second channel only when it is a temperature.
    void extremes_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("sensorType"); // -1: absent
        QTest::addColumn<QVariantList>("statistics"); // MaxTemp, MinTemp, MaxHumi, MinHumi; invalid: absent
        QTest::addColumn<QVariantList>("expected");   // maxValue1, minValue1, maxValue2, minValue2
        // An invalid variant leaves the statistic unset, while the text "-1000" is what the body
        // must then hold. It is a string, whereas real extremes are numbers.
        const QVariant none;
        const QVariant no = u"-1000"_s;
        // The bounds themselves are shut out: a minimum of -50.0 or a humidity of 0.0 counts as no
        // value, while -49.5 in the next row goes through.
        QTest::newRow("no-value mark and -50 minimum") << u"MirEX8TH"_s << 0 << 0 << -1
                                                       << QVariantList{888.8f, -50.0f, 888.8f, 0.0f}
                                                       << QVariantList{no, no, no, no};
        QTest::newRow("minimum just above -50") << u"MirEX8TH"_s << 0 << 0 << -1 << QVariantList{20.0f, -49.5f, 60.0f, 30.5f}
                                                << QVariantList{20.0, -49.5, 60.0, 30.5};
        QTest::newRow("350 within the older protocols' range") << u"MirEX8TH"_s << 2 << 0 << -1
                                                               << QVariantList{350.0f, 1.0f, none, none}
                                                               << QVariantList{350.0, 1.0, no, no};
        QTest::newRow("350 beyond the newer protocols' range") << u"MirEX8TH"_s << 0 << 0 << -1
                                                               << QVariantList{350.0f, 1.0f, none, none}
                                                               << QVariantList{no, 1.0, no, no};
        QTest::newRow("USB Fahrenheit sent as measured") << u"MirEX8TH"_s << 0 << 1 << -1
                                                         << QVariantList{77.0f, 35.6f, 60.0f, 40.0f}
                                                         << QVariantList{77.0, 35.6, 60.0, 40.0};
        // Worked through: 25.0 * 1.8 + 32 = 77.0 and 0.5 * 1.8 + 32 = 32.9. The humidities 60 and
        // 40 stay as they are.
        QTest::newRow("serial Fahrenheit converts temperatures") << u"KQ4HC"_s << 0 << 19 << -1
                                                                 << QVariantList{25.0f, 0.5f, 60.0f, 40.0f}
                                                                 << QVariantList{77.0, 32.9, 60.0, 40.0};
        // Sensor type 23 makes the second channel a temperature, so the fields otherwise used for
        // humidity are converted too: -18.0 * 1.8 + 32 = -0.4.
        QTest::newRow("serial second temperature probe") << u"KQ4HC"_s << 0 << 19 << 23
                                                         << QVariantList{25.0f, 0.5f, 25.0f, -18.0f}
                                                         << QVariantList{77.0, 32.9, 77.0, -0.4};
        QTest::newRow("serial Celsius unchanged") << u"KQ4HC"_s << 0 << 49 << -1 << QVariantList{25.3f, 0.5f, 60.0f, 40.0f}
                                                  << QVariantList{25.3, 0.5, 60.0, 40.0};
        // The humidity statistics are filled in although this model has no such channel, which
        // shows that the model decides and not the presence of a value.
        QTest::newRow("no second channel") << u"KQ4"_s << 0 << 49 << -1 << QVariantList{25.0f, 1.0f, 60.0f, 40.0f}
                                           << QVariantList{25.0, 1.0, no, no};
    }
    void extremes()
    {
        QFETCH(QString, model);
        QFETCH(int, protocol);
        QFETCH(int, unit);
        QFETCH(int, sensorType);
        QFETCH(QVariantList, statistics);
        QFETCH(QVariantList, expected);
        DevicePtr logger = DeviceClasses::create(model);
        QVERIFY(logger);
        logger->config->protolVer = quint32(protocol);
        logger->config->TempUnits = unit;
        if (sensorType >= 0)
            logger->config->sensorType = sensorType;
        // The order must match the columns of the statistics list. Pointers to the optionals let
        // an absent cell leave its field untouched instead of writing 0.
        std::optional<float> *fields[] = {&logger->statistics->MaxTemp, &logger->statistics->MinTemp,
                                          &logger->statistics->MaxHumi, &logger->statistics->MinHumi};
        for (int i = 0; i < 4; ++i) {
            if (statistics.at(i).isValid())
                *fields[i] = statistics.at(i).toFloat();
        }
        const QJsonObject body = bodyFor(logger);
        const QStringList keys{u"maxValue1"_s, u"minValue1"_s, u"maxValue2"_s, u"minValue2"_s};
        // The comparison is exact in type and value. A float such as 35.6f widened to double is
        // about 35.5999985, so the body must hold the rounded 35.6 to match.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(body.value(keys.at(i)), QJsonValue::fromVariant(expected.at(i)));
    }

    void zones_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("zone");
        QTest::addColumn<QString>("timezone");
        QTest::addColumn<QString>("description");
        QTest::newRow("east") << u"MirEX8TH"_s << 8 << u"UTC+08:00"_s << u"UTC +08:00"_s;
        // Codes up to 12 are hours east. From 13 on they count back from 24, so 20 gives 20 - 24 =
        // -4 and 13 gives -11.
        QTest::newRow("west") << u"MirEX8TH"_s << 20 << u"UTC-04:00"_s << u"UTC -04:00"_s;
        QTest::newRow("twelve is east") << u"MirEX8TH"_s << 12 << u"UTC+12:00"_s << u"UTC +12:00"_s;
        QTest::newRow("thirteen is west") << u"MirEX8TH"_s << 13 << u"UTC-11:00"_s << u"UTC -11:00"_s;
        // A serial logger's code shows up in the description alone; timezone is still in the body,
        // but without text.
        QTest::newRow("serial logger") << u"KQ4HC"_s << 8 << QString() << u"UTC +08:00"_s;
        QTest::newRow("code out of range") << u"MirEX8TH"_s << 30 << u"<none>"_s << u"<none>"_s;
    }
    void zones()
    {
        QFETCH(QString, model);
        QFETCH(int, zone);
        QFETCH(QString, timezone);
        QFETCH(QString, description);
        DevicePtr logger = DeviceClasses::create(model);
        logger->config->TimeZone = zone;
        const QJsonObject body = bodyFor(logger);
        // Tells a key that is left out from one that is present with no text, which toString()
        // alone would show alike.
        const auto shown = [](const QJsonValue &value) { return value.isUndefined() ? u"<none>"_s : value.toString(); };
        QCOMPARE(shown(body.value(u"timezone"_s)), timezone);
        QCOMPARE(shown(body.value(u"bluetoothDataFromShang"_s).toObject().value(u"timeZoneDesc"_s)), description);
    }

    void readCount_data()
    {
        QTest::addColumn<int>("recordCount"); // -1: absent
        QTest::addColumn<int>("actualNumber");
        QTest::addColumn<int>("expected");
        // A RecordCount of 0 or none means unknown, and actualNumber is used. If that is 0 as
        // well, or if RecordCount is known, the size of RecordList counts: the last row gives 2,
        // not 5.
        QTest::newRow("count unknown: the logger's stored number") << 0 << 250 << 250;
        QTest::newRow("count absent: the logger's stored number") << -1 << 250 << 250;
        QTest::newRow("nothing stored: the records read") << 0 << 0 << 2;
        QTest::newRow("count known: the records read") << 5 << 250 << 2;
    }
    void readCount()
    {
        QFETCH(int, recordCount);
        QFETCH(int, actualNumber);
        QFETCH(int, expected);
        DevicePtr logger = DeviceClasses::create(u"MirEX8TH"_s);
        if (recordCount >= 0)
            logger->statistics->RecordCount = recordCount;
        logger->config->actualNumber = actualNumber;
        logger->RecordList = {sample(utc(2024, 1, 1, 0, 0, 0), 5.0f, 50.0f), sample(utc(2024, 1, 1, 0, 5, 0), 6.0f, 51.0f)};
        QCOMPARE(bodyFor(logger).value(u"readCount"_s).toInteger(), expected);
    }

    // Nothing the reading lacks is made up: no sample values for absent settings.
    void absentValuesAreLeftOut()
    {
        DevicePtr logger = DeviceClasses::create(u"MirEX8TH"_s);
        const QJsonObject body = bodyFor(logger);
        for (const QString &key : {u"deviceSN"_s, u"modelValue"_s, u"hardwareVersionNumber"_s, u"travelNumber"_s,
                                   u"travelDesc"_s, u"recordCount"_s, u"startAtStamp"_s, u"maxTem"_s, u"mKT"_s,
                                   u"firstRecordTime"_s})
            QVERIFY2(!body.contains(key), qPrintable(key));
        // These two keys are present even for a blank logger, which also proves that a body was
        // built and that the absence checks above did not run on an empty object.
        QCOMPARE(body.value(u"userDesc"_s), QJsonValue(u""_s));
        const QJsonObject block = body.value(u"bluetoothDataFromShang"_s).toObject();
        QCOMPARE(block.value(u"upperLimitTemp"_s), QJsonValue(QJsonArray()));
        QVERIFY(!block.contains(u"password"_s));
        QVERIFY(!block.contains(u"alarmModeHumi"_s));
        // A humidity limit alone is enough to bring in the alarm mode, as 1. An explicit
        // HumiAlarmType then takes its place. The body is built afresh each time because the
        // earlier one does not follow changes to the logger.
        logger->config->HumiAlarmHigh = 80.0;
        QCOMPARE(bodyFor(logger).value(u"bluetoothDataFromShang"_s).toObject().value(u"alarmModeHumi"_s), QJsonValue(1));
        logger->config->HumiAlarmType = 2;
        QCOMPARE(bodyFor(logger).value(u"bluetoothDataFromShang"_s).toObject().value(u"alarmModeHumi"_s), QJsonValue(2));
    }

    void unnamedRecordIsNotSent()
    {
        DevicePtr logger = usbHumidityLogger();
        Outcome outcome;
        QVFileNet::addRecorderToCloudFromBluetoothWithLog(recordOf(logger, QString(), QString(), true), 0, false,
                                                          QDateTime::currentDateTimeUtc(), *logger, u"L1"_s,
                                                          recordInto(outcome));
        // Even an error found before anything is sent is reported later from the event loop, not
        // inside the call. Callers may thus rely on the callback not running before the function
        // returns.
        QVERIFY(!outcome.called);
        QTRY_VERIFY_WITH_TIMEOUT(outcome.called, TestSupport::kPatienceMs);
        QVERIFY(outcome.error);
        QVERIFY(outcome.error->message.contains(u"没有名称"_s));
        QVERIFY(m_server.requests().isEmpty());
    }

    void queries_data()
    {
        QTest::addColumn<bool>("data");
        QTest::addColumn<QString>("recordId");
        QTest::newRow("origin parameters") << false << u"1024"_s;
        QTest::newRow("data") << true << u"1024"_s;
        QTest::newRow("empty id sends no parameter") << false << QString();
    }
    void queries()
    {
        QFETCH(bool, data);
        QFETCH(QString, recordId);
        Outcome outcome;
        if (data)
            QVFileNet::deviceCloudRecordGetData(recordId, recordInto(outcome));
        else
            QVFileNet::deviceCloudRecordGetOriginParam(recordId, recordInto(outcome));
        QTRY_VERIFY_WITH_TIMEOUT(outcome.called, TestSupport::kPatienceMs);
        QVERIFY(!outcome.error);
        // The caller gets the whole reply, including the outer object with its code, so the id is
        // reached through data.
        QCOMPARE(outcome.reply.toObject().value(u"data"_s).toObject().value(u"id"_s), QJsonValue(u"77"_s));
        const std::optional<CloudServerRequest> request = m_server.lastRequest(data ? kDataPath : kOriginPath);
        QVERIFY(request);
        QCOMPARE(request->method, "GET"_ba);
        QCOMPARE(request->header("authorization"), "bearer tok-9"_ba);
        // An empty id must leave the parameter out altogether. Checking the value alone would not
        // show this, as queryItemValue() returns an empty text for a missing item as well.
        QCOMPARE(request->query.hasQueryItem(u"recordId"_s), !recordId.isEmpty());
        QCOMPARE(request->query.queryItemValue(u"recordId"_s), recordId);
    }

    // Every failure reaches the caller with what failed and why.
    void failures_data()
    {
        QTest::addColumn<bool>("post");
        QTest::addColumn<CloudServerResponse>("response");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("says");
        CloudServerResponse stall;
        stall.stall = true;
        const CloudServerResponse status500 = CloudServerResponse::json(R"({"code":500})", 500);
        const CloudServerResponse malformed = CloudServerResponse::json(R"({"code":0,)");
        // Here the code is a string, while the successful reply uses the number 0, so the client
        // has to cope with both forms. The server's own message must be passed on along with the
        // code.
        const CloudServerResponse refused = CloudServerResponse::json(R"({"code":"2003","message":"设备未绑定"})");
        // The same four failures run against the sending call and a query, so both paths must
        // report them alike.
        for (const bool post : {true, false}) {
            const QByteArray what = post ? "post: " : "query: ";
            QTest::newRow(what + "time-out") << post << stall << int(CloudError::Kind::Timeout) << QString();
            QTest::newRow(what + "status 500") << post << status500 << int(CloudError::Kind::HttpStatus) << u"状态码500"_s;
            QTest::newRow(what + "malformed JSON") << post << malformed << int(CloudError::Kind::NotJson) << u"不是有效的JSON"_s;
            QTest::newRow(what + "refused") << post << refused << int(CloudError::Kind::Refused) << u"代码为2003: 设备未绑定"_s;
        }
    }
    void failures()
    {
        QFETCH(bool, post);
        QFETCH(CloudServerResponse, response);
        QFETCH(int, kind);
        QFETCH(QString, says);
        m_server.setResponse(post ? kPostPath : kDataPath, response);
        Outcome outcome;
        if (post) {
            DevicePtr logger = usbHumidityLogger();
            QVFileNet::addRecorderToCloudFromBluetoothWithLog(recordOf(logger, u"R7"_s, QString(), true), 0, false,
                                                              QDateTime::currentDateTimeUtc(), *logger, u"L7"_s,
                                                              recordInto(outcome));
        } else {
            QVFileNet::deviceCloudRecordGetData(u"31"_s, recordInto(outcome));
        }
        QTRY_VERIFY_WITH_TIMEOUT(outcome.called, TestSupport::kPatienceMs);
        QVERIFY(outcome.error);
        QCOMPARE(int(outcome.error->kind), kind);
        // The error has to name what it concerns: the record's name, R7, when sending, and the
        // record id, 31, when querying.
        QVERIFY2(outcome.error->message.contains(post ? u"R7"_s : u"31"_s), qPrintable(outcome.error->message));
        QVERIFY2(outcome.error->message.contains(says), qPrintable(outcome.error->message));
    }

private:
    // One server serves the whole run, so its address stays valid for the base set in
    // initTestCase(), and its request log would carry over between tests if init() did not clear
    // it.
    LocalCloudServer m_server;
};

// The moc output is included below because a Q_OBJECT class defined in a .cpp file has no header
// from which it would be compiled separately.
CORVANE_TEST_GUILESS_MAIN(tst_RecordJson)
#include "tst_recordjson.moc"
