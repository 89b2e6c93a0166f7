/*
 * Takes each fixture through one round trip: load a hex block, decode it into a DeviceConfig,
 * compare that with the expected fields, then encode the same object and compare the bytes. The
 * device class named in the row supplies the humidity flag and the descriptor for decoding, and
 * the same descriptor for encoding, so both directions work for one model. A row configured with
 * the computer's clock gets a further check of the time written into the block.
 */
#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/codecs/DateBytes.h"
#include "support/FieldDump.h"
#include "support/HexFixture.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QTest>

// The USB settings block against hand-made fixtures (tests/data/golden/usb-settings-*.hex)
// and their expected fields: every field decoded from its own bytes, and written back to
// exactly those bytes.
namespace {

QString goldenPath(const QString &name)
{
    return TestSupport::testDataPath(QStringLiteral("data/golden/") + name);
}

} // namespace

class tst_UsbSettingsGolden : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void fixtures_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("className");
        QTest::addColumn<bool>("configuredWithComputerClock");
        QTest::newRow("normal") << "usb-settings-normal" << "MirEX8TH" << false;
        QTest::newRow("Pro") << "usb-settings-pro" << "HDQ6GPro" << true;
        QTest::newRow("0xD008") << "usb-settings-d008" << "HDQ_8A" << false;
    }

    void fixtures()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, className);
        QFETCH(bool, configuredWithComputerClock);
        QString error;
        const std::optional<HexFixture> block = HexFixture::load(goldenPath(fixture + QStringLiteral(".hex")), &error);
        QVERIFY2(block, qPrintable(error));
        // The size is settled before decoding, so a short or long fixture fails here and not as a
        // list of wrong fields.
        QCOMPARE(block->bytes.size(), DeviceConfig::UsbBlockSize);
        const std::optional<FieldDump::Fields> expected = FieldDump::load(goldenPath(fixture + QStringLiteral(".fields")), &error);
        QVERIFY2(expected, qPrintable(error));

        const auto logger = DeviceClasses::create(className);
        const DeviceConfig read = DeviceConfig::initWithBuf(block->bytes, logger->hasHumidity(), logger->descriptor());
        const QStringList fields = FieldDump::differences(*expected, FieldDump::of(read));
        QVERIFY2(fields.isEmpty(), qPrintable(fields.join(QLatin1Char('\n'))));

        // Clock readings on both sides of the write, each widened by a second, bracket a time
        // stamped during it.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QByteArray overZeros;
        const QStringList bytes = block->writerDifferences([&](QByteArray &buf) {
            read.toBuf(buf, logger->descriptor());
            // The first buffer written is kept; a later call leaves it alone.
            if (overZeros.isEmpty())
                overZeros = buf;
        });
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        QVERIFY2(bytes.isEmpty(), qPrintable(bytes.join(QLatin1Char('\n'))));
        if (configuredWithComputerClock) {
            // The fixture leaves these bytes to the writer: this model code is configured with
            // the computer's clock, not with the logger's.
            const std::optional<QDateTime> configured = DateBytes::initWithBytes(overZeros, 40);
            QVERIFY(configured);
            // The lower bound is also cut to a whole second: a write begun at 12:00:01.700 may
            // carry a time from 12:00:00.000 on.
            QVERIFY(*configured >= before.addMSecs(-before.time().msec()) && *configured <= after);
        }
    }
};

CORVANE_TEST_GUILESS_MAIN(tst_UsbSettingsGolden)
#include "tst_usbsettingsgolden.moc"
