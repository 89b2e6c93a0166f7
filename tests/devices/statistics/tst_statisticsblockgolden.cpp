/*
 * Reads whole statistics blocks from fixture files and compares the result with a stored list of
 * expected fields. Each row names a fixture, a model, the layout to use and a count for the
 * settings. The block is loaded and checked first, then the expected fields, and only then does
 * DeviceStatistics read the bytes through the entry point the row asks for.
 */
#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "support/FieldDump.h"
#include "support/HexFixture.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QTest>

// The USB statistics block against hand-made fixtures (tests/data/golden/usb-statistics-*.hex)
// and their expected fields.
class tst_StatisticsBlockGolden : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void fixtures_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("firmware13");
        QTest::addColumn<qint64>("settingsCount");
        // The general reader takes this model's count from the block, so 999 in the result would
        // mean the wrong source. In the 1.3 row the count does come from the settings.
        QTest::newRow("general") << "usb-statistics-general" << "MirEx8Pte" << false << qint64(999);
        QTest::newRow("1.3") << "usb-statistics-13" << "HDQ_8A" << true << qint64(54321);
    }

    void fixtures()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, className);
        QFETCH(bool, firmware13);
        QFETCH(qint64, settingsCount);
        const QString base = TestSupport::testDataPath(QStringLiteral("data/golden/") + fixture);
        QString error;
        const std::optional<HexFixture> block = HexFixture::load(base + QStringLiteral(".hex"), &error);
        // A failed check returns from the function, so the block is used below only if it was
        // loaded.
        QVERIFY2(block, qPrintable(error));
        // A short block is read as if filled up with zeros, so a truncated fixture would show up
        // as odd field values instead of a clear failure.
        QCOMPARE(block->bytes.size(), 600);
        const std::optional<FieldDump::Fields> expected = FieldDump::load(base + QStringLiteral(".fields"), &error);
        QVERIFY2(expected, qPrintable(error));

        const auto logger = DeviceClasses::create(className);
        DeviceConfig settings;
        settings.actualNumber = settingsCount;
        const DeviceStatistics read = firmware13
                                          ? DeviceStatistics::initWithBuf13(block->bytes, settings, logger->descriptor())
                                          : DeviceStatistics::initWithBuf(block->bytes, settings, logger->descriptor());
        const QStringList differences = FieldDump::differences(*expected, FieldDump::of(read));
        // Joins the differences one per line, so a single failure shows them together.
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    }
};

CORVANE_TEST_GUILESS_MAIN(tst_StatisticsBlockGolden)
#include "tst_statisticsblockgolden.moc"
