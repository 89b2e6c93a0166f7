/*
 * Decodes stored serial replies into DeviceConfig and DeviceStatistics and compares a dump of
 * their fields with expected lists, then encodes a settings frame from the same two replies and
 * compares its bytes. The fixtures are read from disk by two loaders that end the run when loading
 * fails.
 */
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "support/FieldDump.h"
#include "support/HexFixture.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QTest>

// The serial settings replies and the settings write frame against hand-made fixtures
// (tests/data/golden/serial-*.hex) and their expected fields.
namespace {

HexFixture fixture(const char *name)
{
    QString error;
    const std::optional<HexFixture> f =
        HexFixture::load(TestSupport::testDataPath(QStringLiteral("data/golden/%1.hex").arg(QLatin1StringView(name))), &error);
    // qFatal ends the whole run. QVERIFY could not be used here, since it returns without a value.
    if (!f)
        qFatal("%s", qPrintable(error));
    return *f;
}

FieldDump::Fields expectedFields(const char *name)
{
    QString error;
    const std::optional<FieldDump::Fields> f =
        FieldDump::load(TestSupport::testDataPath(QStringLiteral("data/golden/%1.fields").arg(QLatin1StringView(name))), &error);
    if (!f)
        qFatal("%s", qPrintable(error));
    return *f;
}

// Joins the reported differences into one failure message. It has to be a macro: QVERIFY2 returns
// from the enclosing function, and from a helper function the test itself would go on.
#define COMPARE_FIELDS(expected, actual)                                                                  \
    do {                                                                                                  \
        const QStringList differences = FieldDump::differences(expected, actual);                         \
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));                  \
    } while (false)

} // namespace

class tst_SerialSettingsGolden : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void settingsReply()
    {
        DeviceConfig read;
        read.fromComBuf(fixture("serial-settings-reply").bytes, true);
        COMPARE_FIELDS(expectedFields("serial-settings-reply"), FieldDump::of(read));
    }

    void additionalReply()
    {
        const QByteArray reply = fixture("serial-additional-reply").bytes;
        DeviceConfig config;
        // One reply feeds both decoders. The prefixes keep equal field names apart in the merged
        // list.
        config.fromComAdditionalBuf(reply);
        DeviceStatistics statistics;
        statistics.fromComBuf(reply);
        COMPARE_FIELDS(expectedFields("serial-additional-reply"),
                       FieldDump::prefixed(FieldDump::of(config), QStringLiteral("config."))
                           + FieldDump::prefixed(FieldDump::of(statistics), QStringLiteral("statistics.")));
    }

    void writeFrame()
    {
        DeviceConfig config;
        // The frame draws on both replies, so both are decoded into one config before it is
        // encoded. comWriteLength() and toComBuf() must get the same flag.
        config.fromComBuf(fixture("serial-settings-reply").bytes, true);
        config.fromComAdditionalBuf(fixture("serial-additional-reply").bytes);
        const HexFixture frame = fixture("serial-settings-write");
        QCOMPARE(config.comWriteLength(true), frame.bytes.size());
        const QStringList bytes = frame.writerDifferences([&](QByteArray &buf) { config.toComBuf(buf, true); });
        QVERIFY2(bytes.isEmpty(), qPrintable(bytes.join(QLatin1Char('\n'))));
    }
};

CORVANE_TEST_GUILESS_MAIN(tst_SerialSettingsGolden)
#include "tst_serialsettingsgolden.moc"
