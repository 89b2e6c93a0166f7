#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "reports/common/ReportValues.h"
#include "support/TestSupport.h"

#include <QTest>

using ReportValues::Band;
using Kind = ReportValues::SampleText::Kind;

Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<float>)
Q_DECLARE_METATYPE(Band)
Q_DECLARE_METATYPE(Kind)

class tst_ReportValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // Which first limits colour a sample: a limit takes part when its whole part lies below
    // S; an unused (or absent) limit never colours anything.
    void colourLimits_data()
    {
        QTest::addColumn<quint32>("protolVer");
        QTest::addColumn<std::optional<double>>("high");
        QTest::addColumn<std::optional<double>>("low");
        QTest::addColumn<float>("value");
        QTest::addColumn<Band>("band");
        QTest::newRow("above the upper limit") << 0u << std::optional(8.0) << std::optional(2.0) << 8.1f << Band::Above;
        QTest::newRow("on the upper limit") << 0u << std::optional(8.0) << std::optional(2.0) << 8.0f << Band::Within;
        QTest::newRow("below the lower limit") << 0u << std::optional(8.0) << std::optional(2.0) << 1.9f << Band::Below;
        QTest::newRow("upper limit unused (S 300)") << 0u << std::optional(300.0) << std::optional(300.0) << 299.0f
                                                    << Band::Within;
        QTest::newRow("300 is a limit for generation 2 (S 400)")
            << 2u << std::optional(300.0) << std::optional(-400.0) << 301.0f << Band::Above;
        QTest::newRow("written lower limit -S stays below every sample")
            << 0u << std::optional(300.0) << std::optional(-300.0) << -99.9f << Band::Within;
        QTest::newRow("absent limits colour nothing") << 0u << std::optional<double>() << std::optional<double>()
                                                      << -5.0f << Band::Within;
        QTest::newRow("absent upper limit is not 0") << 0u << std::optional<double>() << std::optional(-10.0) << 5.0f
                                                     << Band::Within;
    }
    void colourLimits()
    {
        QFETCH(quint32, protolVer);
        QFETCH(std::optional<double>, high);
        QFETCH(std::optional<double>, low);
        QFETCH(float, value);
        QFETCH(Band, band);
        DeviceConfig config;
        config.protolVer = protolVer;
        config.TempAlarmHigh1 = high;
        config.TempAlarmLow1 = low;
        config.HumiAlarmHigh = high;
        config.HumiAlarmLow = low;
        const auto limits = ReportValues::ColourLimits::forConfig(config);
        QCOMPARE(ReportValues::bandOf(value, limits.temperatureHigh, limits.temperatureLow), band);
        QCOMPARE(ReportValues::bandOf(value, limits.humidityHigh, limits.humidityLow), band);
    }

    // What one channel of a sample prints. The marker values are exact: -100.4 is a reading.
    void sampleTexts_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<std::optional<float>>("temperature");
        QTest::addColumn<std::optional<float>>("humidity");
        QTest::addColumn<bool>("lowBattery");
        QTest::addColumn<int>("pauseFlag");
        QTest::addColumn<Kind>("temperatureKind");
        QTest::addColumn<QString>("temperatureText");
        QTest::addColumn<Kind>("humidityKind");
        QTest::addColumn<QString>("humidityText");
        const std::optional<float> none;
        QTest::newRow("readings") << "MirEX8TH" << std::optional(-5.5f) << std::optional(45.3f) << false << 0
                                  << Kind::Reading << "-5.5" << Kind::Reading << "45.3";
        QTest::newRow("no value -100") << "MirEX8TH" << std::optional(-100.0f) << std::optional(-100.0f) << false << 0
                                       << Kind::NoValue << "NC" << Kind::NoValue << "NC";
        QTest::newRow("no value -1000") << "MirEX8TH" << std::optional(-1000.0f) << std::optional(50.0f) << false << 0
                                        << Kind::NoValue << "NC" << Kind::Reading << "50.0";
        QTest::newRow("-100.4 is a reading") << "MirEX8TH" << std::optional(-100.4f) << none << false << 0
                                             << Kind::Reading << "-100.4" << Kind::Missing << "故障";
        QTest::newRow("missing probe +400") << "MirEX8TH" << std::optional(5.0f) << std::optional(400.0f) << false << 0
                                            << Kind::Reading << "5.0" << Kind::NoProbe << "--";
        QTest::newRow("missing probe -400") << "MirEX8TH" << std::optional(5.0f) << std::optional(-400.0f) << false << 0
                                            << Kind::Reading << "5.0" << Kind::NoProbe << "--";
        QTest::newRow("fault flag") << "MirEX8TH" << none << none << true << 1 << Kind::Missing << "NC" << Kind::Missing
                                    << "NC";
        QTest::newRow("pause of the pause-capable model") << "ZI4DadHUsb" << none << none << false << 1
                                                          << Kind::Missing << "暂停" << Kind::Missing << "暂停";
        QTest::newRow("pause flag on another model") << "MirEX8TH" << none << none << false << 1 << Kind::Missing
                                                     << "故障" << Kind::Missing << "故障";
    }
    void sampleTexts()
    {
        QFETCH(QString, model);
        QFETCH(std::optional<float>, temperature);
        QFETCH(std::optional<float>, humidity);
        QFETCH(bool, lowBattery);
        QFETCH(int, pauseFlag);
        const DevicePtr device = DeviceClasses::create(model);
        DeviceDataRecord record;
        record.date = QDateTime(QDate(2024, 3, 1), QTime(8, 0));
        record.Temperature = temperature;
        record.Humidity = humidity;
        record.isLowBattery = lowBattery;
        record.PauseFlagBit = qint8(pauseFlag);
        const auto t = ReportValues::temperatureText(*device, record);
        const auto h = ReportValues::humidityText(*device, record);
        QTEST(t.kind, "temperatureKind");
        QTEST(t.text, "temperatureText");
        QTEST(h.kind, "humidityKind");
        QTEST(h.text, "humidityText");
    }

    void fahrenheitMarkers()
    {
        // A converted Fahrenheit logger writes its "no value" as -148.0.
        const DevicePtr device = DeviceClasses::create(QStringLiteral("HDQ6"));
        device->config->TempUnits = 19;
        DeviceDataRecord record;
        record.Temperature = -148.0f;
        QCOMPARE(ReportValues::temperatureText(*device, record).kind, Kind::NoValue);
        device->config->TempUnits = 49;
        QCOMPARE(ReportValues::temperatureText(*device, record).kind, Kind::Reading);
    }

    void statistics_data()
    {
        QTest::addColumn<std::optional<float>>("value");
        QTest::addColumn<double>("bound");
        QTest::addColumn<QString>("text");
        QTest::newRow("value") << std::optional(12.34f) << 300.0 << "12.3°C";
        QTest::newRow("no sample mark") << std::optional(888.8f) << 400.0 << "N/A";
        QTest::newRow("absent") << std::optional<float>() << 300.0 << "N/A";
        QTest::newRow("at the bound") << std::optional(300.0f) << 300.0 << "N/A";
        QTest::newRow("below a bound of 400") << std::optional(350.0f) << 400.0 << "350.0°C";
    }
    void statistics()
    {
        QFETCH(std::optional<float>, value);
        QFETCH(double, bound);
        QTEST(ReportValues::statisticText(value, bound, QStringLiteral("°C")), "text");
    }

    void switchedOffLimits()
    {
        QVERIFY(ReportValues::isLimitSwitchedOff(std::nullopt, 300));
        QVERIFY(ReportValues::isLimitSwitchedOff(300.0, 300));
        QVERIFY(ReportValues::isLimitSwitchedOff(-300.0, 300));
        QVERIFY(!ReportValues::isLimitSwitchedOff(300.0, 400));
        QVERIFY(!ReportValues::isLimitSwitchedOff(299.9, 300));
    }

    void placeholders()
    {
        using ReportValues::fillPlaceholders;
        QCOMPARE(fillPlaceholders(QStringLiteral("从%@至%@"), {QStringLiteral("a"), QStringLiteral("b")}),
                 QStringLiteral("从a至b"));
        // A file named "%@.pdf" is printed as it is, not filled again.
        QCOMPARE(fillPlaceholders(QStringLiteral("文件名:%@ (%@)"), {QStringLiteral("%@.pdf"), QStringLiteral("x")}),
                 QStringLiteral("文件名:%@.pdf (x)"));
        QCOMPARE(fillPlaceholders(QStringLiteral("%@-%@"), {QStringLiteral("only")}), QStringLiteral("only-"));
    }
};

QTEST_GUILESS_MAIN(tst_ReportValues)
#include "tst_reportvalues.moc"
