#include "devices/statistics/DeviceStatistics.h"
#include "foundation/dates/DateDisplay.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/ZoneScope.h"
#include "support/simulator/SimulatedUsbLogger.h"

#include <QTest>
#include <QTimeZone>

// A reading through the night summer time begins or ends, on a computer in a zone that
// changes that night. A logger's clock does not change with summer time: it keeps the offset
// it was set with. Every record must show the logger's wall clock, no two records may share
// an instant, and the recording lasts what the logger recorded, whatever the computer's zone.
class TestUsbReadSummerTime : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    void recordsKeepTheLoggersClock_data();
    void recordsKeepTheLoggersClock();
};

namespace {

constexpr int kNightRecords = 30;  // 00:00 to 04:50
constexpr qint64 kNightInterval = 600;

// The logger's wall clock at a record, as the data files write it; worked out from the row's
// start without any zone.
QString wallText(const QDate &day, const QTime &start, int index)
{
    const QDateTime wall = QDateTime(day, start, Qt::UTC).addSecs(index * kNightInterval);
    return QLocale::c().toString(wall, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

} // namespace

void TestUsbReadSummerTime::recordsKeepTheLoggersClock_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("offset"); // the logger clock's offset from UTC, seconds

    const QDate berlinSpring(2024, 3, 31), berlinAutumn(2024, 10, 27);
    const QDate newYorkSpring(2024, 3, 10), newYorkAutumn(2024, 11, 3);
    const QString eight = QStringLiteral("KQ5"), compact = QStringLiteral("HDQ_8A"), pro = QStringLiteral("HDQ6GPro");
    // Each form: 8-byte records carry the logger's packed wall clock, the 4-byte forms take
    // their times from the start time and the interval.
    QTest::newRow("Berlin spring, 8-byte") << QByteArray("Europe/Berlin") << eight << 0 << berlinSpring << 3600;
    QTest::newRow("Berlin spring, compact") << QByteArray("Europe/Berlin") << compact << 0xD009 << berlinSpring << 3600;
    QTest::newRow("Berlin spring, Pro") << QByteArray("Europe/Berlin") << pro << 0 << berlinSpring << 3600;
    QTest::newRow("Berlin autumn, 8-byte") << QByteArray("Europe/Berlin") << eight << 0 << berlinAutumn << 7200;
    QTest::newRow("Berlin autumn, compact") << QByteArray("Europe/Berlin") << compact << 0xD009 << berlinAutumn << 7200;
    QTest::newRow("New York spring, 8-byte") << QByteArray("America/New_York") << eight << 0 << newYorkSpring << -18000;
    QTest::newRow("New York spring, Pro") << QByteArray("America/New_York") << pro << 0 << newYorkSpring << -18000;
    QTest::newRow("New York autumn, 8-byte") << QByteArray("America/New_York") << eight << 0 << newYorkAutumn << -14400;
    QTest::newRow("New York autumn, compact")
        << QByteArray("America/New_York") << compact << 0xD009 << newYorkAutumn << -14400;
    // Winter time at offset 0, summer time at +1.
    QTest::newRow("London spring, 8-byte") << QByteArray("Europe/London") << eight << 0 << berlinSpring << 0;
    QTest::newRow("London spring, Pro") << QByteArray("Europe/London") << pro << 0 << berlinSpring << 0;
    // No change that night.
    QTest::newRow("Shanghai, 8-byte") << QByteArray("Asia/Shanghai") << eight << 0 << berlinSpring << 28800;
    QTest::newRow("UTC, compact") << QByteArray("UTC") << compact << 0xD009 << berlinSpring << 0;
}

void TestUsbReadSummerTime::recordsKeepTheLoggersClock()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, className);
    QFETCH(int, mode);
    QFETCH(QDate, day);
    QFETCH(int, offset);
    const ZoneScope inZone(zone);
    const QTime midnight(0, 0);

    UsbLoggerImage image = SimulatedUsbLogger::imageFor(className, kNightRecords, quint16(mode));
    image.memory.intervalSeconds = kNightInterval;
    image.memory.startTime = QDateTime(day, midnight, QTimeZone(offset));
    image.memory.clock = image.memory.sampleTime(kNightRecords);
    image.render();
    SimulatedUsbLogger rig(className, image);
    QVERIFY2(rig.open(), qPrintable(rig.device().lastError()));
    QVERIFY2(rig.device().readData(), qPrintable(rig.device().lastError()));

    const UsbDevice &device = rig.device();
    QCOMPARE(device.RecordList.size(), kNightRecords);
    const qint64 firstInstant = QDateTime(day, midnight, Qt::UTC).toSecsSinceEpoch() - offset;
    for (int i = 0; i < kNightRecords; ++i) {
        const std::optional<QDateTime> &date = device.RecordList.at(i).date;
        QVERIFY2(date, qPrintable(QStringLiteral("record %1 has no time").arg(i)));
        QCOMPARE(formatGeneralData(*date), wallText(day, midnight, i));
        QCOMPARE(date->toSecsSinceEpoch(), firstInstant + i * kNightInterval);
    }
    QVERIFY(device.statistics->StartRecordTime);
    QCOMPARE(formatGeneralData(*device.statistics->StartRecordTime), wallText(day, midnight, 0));
    QCOMPARE(device.statistics->StartRecordTime->toSecsSinceEpoch(), firstInstant);
}

CORVANE_TEST_GUILESS_MAIN(TestUsbReadSummerTime)
#include "tst_usbreadsummertime.moc"
