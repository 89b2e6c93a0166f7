// The value texts and decisions every report shares.

#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "reports/common/ReportValues.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QTest>

using ReportValues::Band;
using ReportValues::SampleState;

// Qt Test runs each test slot once for every row its matching _data() slot adds, and it stores the
// row's cells by metatype. The optional and enum types used as columns here therefore have to be
// declared, or addColumn and QFETCH would not compile for them.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<float>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(Band)
Q_DECLARE_METATYPE(SampleState)

class tst_ReportValues : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by name once, before the first test function, so the shared setup is
    // in place for every row that follows.
    void initTestCase() { TestSupport::initTestApplication(); }

    // printf's "%0.1f": a value halfway between two tenths goes to the even one when it is
    // exact in binary (6.25), and a small negative value keeps its sign.
    void decimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("tenths") << 45.3 << "45.3";
        QTest::newRow("whole") << 5.0 << "5.0";
        QTest::newRow("exact half rounds to even") << 6.25 << "6.2";
        QTest::newRow("other exact half") << 6.75 << "6.8";
        // The double nearest to 0.05 lies slightly above it, so this is no tie and goes up to 0.1.
        // Only values such as 6.25 and 6.75, which binary holds exactly, reach the round-to-even
        // rule.
        QTest::newRow("just above a half") << 0.05 << "0.1";
        QTest::newRow("negative zero") << -0.04 << "-0.0";
        QTest::newRow("negative") << -100.4 << "-100.4";
    }
    void decimals()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(ReportValues::decimal(value), text);
        // The Latin-1 form has to give the same characters as the QString form, so one table of
        // rows serves both.
        QCOMPARE(ReportValues::decimalLatin1(value), text.toLatin1());
    }

    void durations_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // 90061 is 86400 + 3600 + 60 + 1, so each unit shows exactly one and a swapped or skipped
        // unit would be noticed.
        QTest::newRow("one of each") << qint64(90061) << "1D 1H 1M 1S";
        QTest::newRow("zero") << qint64(0) << "0D 0H 0M 0S";
        // Each part carries its own sign: -61 / 60 is -1 and the remainder is -1. Rounding down
        // instead would give -1D 23H 58M 59S.
        QTest::newRow("negative parts truncate toward zero") << qint64(-61) << "0D 0H -1M -1S";
        // 86400 * 30000 is 2592000000, more than a signed 32-bit integer can hold. The LL suffix
        // makes the multiplication itself 64-bit, so the expected input does not overflow before
        // it reaches the function.
        QTest::newRow("beyond 32 bits") << qint64(1) + 86400LL * 30000 << "30000D 0H 0M 1S";
    }
    void durations()
    {
        QFETCH(qint64, seconds);
        QTEST(ReportValues::daysDuration(seconds), "text");
    }

    void zones_data()
    {
        QTest::addColumn<std::optional<qint64>>("zone");
        QTest::addColumn<std::optional<qint64>>("minutes");
        QTest::addColumn<QString>("text");
        // Codes up to 12 are printed directly as hours east, and absent minutes print as 00.
        QTest::newRow("east") << std::optional<qint64>(8) << std::optional<qint64>() << "UTC +08:00";
        QTest::newRow("last east code") << std::optional<qint64>(12) << std::optional<qint64>(0) << "UTC +12:00";
        // From code 13 on, the hours west are 24 minus the code: 13 gives 11. The minutes are
        // appended unchanged, with the sign standing only in front of the hours.
        QTest::newRow("first west code, minutes") << std::optional<qint64>(13) << std::optional<qint64>(30)
                                                  << "UTC -11:30";
        // 24 - 24 leaves 0 hours, yet the code still belongs to the west side and keeps its minus
        // sign. An absent code, by contrast, prints +00:00.
        QTest::newRow("24 is zero west") << std::optional<qint64>(24) << std::optional<qint64>() << "UTC -00:00";
        QTest::newRow("minutes take two digits") << std::optional<qint64>(5) << std::optional<qint64>(5)
                                                 << "UTC +05:05";
        QTest::newRow("absent code") << std::optional<qint64>() << std::optional<qint64>() << "UTC +00:00";
    }
    void zones()
    {
        QFETCH(std::optional<qint64>, zone);
        QFETCH(std::optional<qint64>, minutes);
        QTEST(ReportValues::zoneText(zone, minutes), "text");
    }

    // Which first limits colour a sample: a limit takes part when it lies strictly between
    // -S and S; an unused (or absent) limit never colours anything. Samples are compared at
    // their own single precision.
    void colourLimits_data()
    {
        QTest::addColumn<quint32>("protolVer");
        QTest::addColumn<std::optional<double>>("high");
        QTest::addColumn<std::optional<double>>("low");
        QTest::addColumn<float>("value");
        QTest::addColumn<Band>("band");
        QTest::newRow("above the upper limit") << 0u << std::optional(8.0) << std::optional(2.0) << 8.1f << Band::Above;
        // The comparison is strict, so a sample equal to its limit stays within the band.
        QTest::newRow("on the upper limit") << 0u << std::optional(8.0) << std::optional(2.0) << 8.0f << Band::Within;
        // As a float, 8.1 is about 8.1000004, while the double 8.1 is slightly below 8.1.
        // Comparing the two as doubles would put the sample above a limit it equals, so the limit
        // has to be brought to float first.
        QTest::newRow("on a limit without an exact binary form")
            << 0u << std::optional(8.1) << std::optional(-8.1) << 8.1f << Band::Within;
        QTest::newRow("below the lower limit") << 0u << std::optional(8.0) << std::optional(2.0) << 1.9f << Band::Below;
        // The lower limit is the telling one here: 299 is less than 300, so the sample would be
        // coloured Below if a limit equal to S still took part.
        QTest::newRow("upper limit unused (S 300)") << 0u << std::optional(300.0) << std::optional(300.0) << 299.0f
                                                    << Band::Within;
        // With S at 400, the upper limit of 300 lies inside the range and 301 exceeds it. The
        // lower limit sits exactly at -S and stays out.
        QTest::newRow("300 is a limit for generation 2 (S 400)")
            << 2u << std::optional(300.0) << std::optional(-400.0) << 301.0f << Band::Above;
        QTest::newRow("written lower limit -S is unused")
            << 0u << std::optional(300.0) << std::optional(-300.0) << -299.9f << Band::Within;
        // Reading an absent limit as 0 would turn -5 into Below, which is why the sample is
        // negative.
        QTest::newRow("absent limits colour nothing") << 0u << std::optional<double>() << std::optional<double>()
                                                      << -5.0f << Band::Within;
        // Here 5 would be Above if the missing upper limit were taken as 0. The lower limit of -10
        // still applies and is not crossed.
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
        // Both channels get the same pair of limits, so each row checks that temperature and
        // humidity follow one rule.
        config.TempAlarmHigh1 = high;
        config.TempAlarmLow1 = low;
        config.HumiAlarmHigh = high;
        config.HumiAlarmLow = low;
        const auto limits = ReportValues::ColourLimits::forConfig(config);
        // bandOf takes the upper limit before the lower one. Both are plain numeric arguments of
        // the same kind, so swapping them would still compile.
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
        QTest::addColumn<SampleState>("temperatureState");
        QTest::addColumn<QString>("temperatureText");
        QTest::addColumn<SampleState>("humidityState");
        QTest::addColumn<QString>("humidityText");
        // A cell's type must match its column exactly, and Qt Test checks this only at run time. A
        // typed empty optional fits where std::nullopt would not, and the readings need their f
        // suffix so that std::optional deduces float.
        const std::optional<float> none;
        QTest::newRow("readings") << "MirEX8TH" << std::optional(-5.5f) << std::optional(45.3f) << false << 0
                                  << SampleState::Reading << "-5.5" << SampleState::Reading << "45.3";
        QTest::newRow("no value -100") << "MirEX8TH" << std::optional(-100.0f) << std::optional(-100.0f) << false << 0
                                       << SampleState::NoValue << "NC" << SampleState::NoValue << "NC";
        QTest::newRow("no value -1000") << "MirEX8TH" << std::optional(-1000.0f) << std::optional(50.0f) << false << 0
                                        << SampleState::NoValue << "NC" << SampleState::Reading << "50.0";
        // A marker must match exactly, so -100.4 is not mistaken for -100. The absent humidity has
        // no flag to explain it and falls through to Fault.
        QTest::newRow("-100.4 is a reading") << "MirEX8TH" << std::optional(-100.4f) << none << false << 0
                                             << SampleState::Reading << "-100.4" << SampleState::Fault << "故障";
        QTest::newRow("missing probe +400") << "MirEX8TH" << std::optional(5.0f) << std::optional(400.0f) << false << 0
                                            << SampleState::Reading << "5.0" << SampleState::NoProbe << "--";
        QTest::newRow("missing probe -400") << "MirEX8TH" << std::optional(5.0f) << std::optional(-400.0f) << false << 0
                                            << SampleState::Reading << "5.0" << SampleState::NoProbe << "--";
        // The 400 marker is decided before the battery flag is looked at, so humidity reports
        // NoProbe while the absent temperature beside it takes LowBattery.
        QTest::newRow("a missing probe is named whatever the flags")
            << "MirEX8TH" << none << std::optional(400.0f) << true << 0 << SampleState::LowBattery << "NC"
            << SampleState::NoProbe << "--";
        // A value has to lie below the sentinel to count as a reading. 300.0 and 300.5 are both
        // refused and, with no flag set, end as Fault.
        QTest::newRow("at the sentinel: does not count") << "MirEX8TH" << std::optional(300.0f) << std::optional(300.5f)
                                                         << false << 0 << SampleState::Fault << "故障"
                                                         << SampleState::Fault << "故障";
        QTest::newRow("just below the sentinel") << "MirEX8TH" << std::optional(299.9f) << none << false << 0
                                                 << SampleState::Reading << "299.9" << SampleState::Fault << "故障";
        // Low battery wins over a set pause flag. Its text is the same "NC" that NoValue prints,
        // so only the state column tells the two apart.
        QTest::newRow("fault flag") << "MirEX8TH" << none << none << true << 1 << SampleState::LowBattery << "NC"
                                    << SampleState::LowBattery << "NC";
        QTest::newRow("pause of the pause-capable model") << "ZI4DadHUsb" << none << none << false << 1
                                                          << SampleState::Paused << "暂停" << SampleState::Paused
                                                          << "暂停";
        // The same flag that pauses ZI4DadHUsb has no such meaning for this model, so the absent
        // values are reported as Fault.
        QTest::newRow("pause flag on another model") << "MirEX8TH" << none << none << false << 1 << SampleState::Fault
                                                     << "故障" << SampleState::Fault << "故障";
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
        // The rules hold what depends on the device, such as whether it can pause. The record
        // alone is not enough to choose between Paused and Fault.
        const auto rules = ReportValues::SampleRules::forDevice(*device);
        const auto t = ReportValues::temperatureText(record, rules);
        const auto h = ReportValues::humidityText(record, rules);
        QTEST(t.state, "temperatureState");
        QTEST(t.text, "temperatureText");
        QTEST(h.state, "humidityState");
        QTEST(h.text, "humidityText");
    }

    // A converted Fahrenheit logger writes its "no value" as -148.0, on the second channel
    // too when that carries a temperature (a double-temperature sensor or probe type 7).
    void fahrenheitMarkers_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("sensorType");
        QTest::addColumn<int>("probeType");
        QTest::addColumn<bool>("secondTemperature");
        // -100 °C is -100 * 1.8 + 32 = -148 °F. A humidity is never converted, so -148.0 on a
        // humidity channel is not a marker and counts as a reading.
        QTest::newRow("humidity") << "HDQ6" << 0 << 0 << false;
        QTest::newRow("double temperature") << "HDQ6" << 21 << 0 << true;
        QTest::newRow("probe type 7") << "HDQ6GPro" << 0 << 7 << true;
    }
    void fahrenheitMarkers()
    {
        QFETCH(QString, model);
        QFETCH(int, sensorType);
        QFETCH(int, probeType);
        QFETCH(bool, secondTemperature);
        const DevicePtr device = DeviceClasses::create(model);
        // The sensor type, probe type and unit have to be set before forDevice() runs, because the
        // rules are worked out from them.
        device->config->sensorType = sensorType;
        device->config->NewProbeType = probeType;
        device->config->TempUnits = 19;
        DeviceDataRecord record;
        record.Temperature = -148.0f;
        record.Humidity = -148.0f;
        auto rules = ReportValues::SampleRules::forDevice(*device);
        QCOMPARE(rules.secondTemperature, secondTemperature);
        QCOMPARE(ReportValues::temperatureState(record, rules), SampleState::NoValue);
        QCOMPARE(ReportValues::humidityState(record, rules),
                 secondTemperature ? SampleState::NoValue : SampleState::Reading);
        // With this unit -148.0 is no marker, so the same record now holds a reading. The rules
        // are built again after the change rather than expected to follow the config.
        device->config->TempUnits = 49;
        rules = ReportValues::SampleRules::forDevice(*device);
        QCOMPARE(ReportValues::temperatureState(record, rules), SampleState::Reading);
    }

    void markLines_data()
    {
        QTest::addColumn<int>("sensorType");
        QTest::addColumn<bool>("secondChannel");
        QTest::addColumn<std::optional<float>>("temperature");
        QTest::addColumn<QString>("line");
        // The line is the number, a colon, the text, the temperature, then "&" and the second
        // channel. A humidity takes %RH whatever temperature unit is passed in.
        QTest::newRow("humidity") << 0 << true << std::optional(20.1f) << "2:when 20.1℃ &50.0%RH";
        // Sensor type 21 makes the second channel a temperature, so it takes the unit passed in
        // instead of %RH.
        QTest::newRow("second temperature") << 21 << true << std::optional(20.1f) << "2:when 20.1℃ &50.0℃";
        // Without a second channel the "&" part is dropped, but the space after the temperature
        // stays and belongs to the expected text.
        QTest::newRow("no second channel") << 0 << false << std::optional(20.1f) << "2:when 20.1℃ ";
        // A missing value prints "NC" without a unit, and the second channel is still printed.
        QTest::newRow("no value") << 0 << true << std::optional(-100.0f) << "2:when NC &50.0%RH";
    }
    void markLines()
    {
        QFETCH(int, sensorType);
        QFETCH(bool, secondChannel);
        QFETCH(std::optional<float>, temperature);
        const DevicePtr device = DeviceClasses::create(QStringLiteral("HDQ6"));
        device->config->sensorType = sensorType;
        DeviceDataRecord mark;
        mark.Temperature = temperature;
        mark.Humidity = 50.0f;
        // The rules decide which unit the second channel gets; whether that channel is printed at
        // all is passed to markLine separately.
        const auto rules = ReportValues::SampleRules::forDevice(*device);
        QTEST(ReportValues::markLine(2, QStringLiteral("when"), mark, rules, QStringLiteral("℃"), secondChannel), "line");
    }

    void figures_data()
    {
        QTest::addColumn<std::optional<float>>("value");
        QTest::addColumn<quint32>("protolVer");
        QTest::addColumn<QString>("text");
        QTest::newRow("value") << std::optional(12.34f) << 0u << "12.3°C";
        // 888.8 is beyond the bound of 400, so it prints as N/A rather than as a temperature.
        QTest::newRow("no sample mark") << std::optional(888.8f) << 2u << "N/A";
        QTest::newRow("absent") << std::optional<float>() << 0u << "N/A";
        // The bound itself is excluded: 300.0 is N/A when the sentinel is 300, while 350.0 below
        // prints normally because its sentinel is 400.
        QTest::newRow("at the bound") << std::optional(300.0f) << 0u << "N/A";
        QTest::newRow("below a bound of 400") << std::optional(350.0f) << 2u << "350.0°C";
        QTest::newRow("no-value marker") << std::optional(-100.0f) << 0u << "N/A";
    }
    void figures()
    {
        QFETCH(std::optional<float>, value);
        QFETCH(quint32, protolVer);
        // No device is needed here: the rules keep their defaults and only the sentinel is taken
        // from the protocol version.
        ReportValues::SampleRules rules;
        rules.sentinel = DeviceConfig::limitSentinel(protolVer);
        QTEST(ReportValues::temperatureFigure(value, rules, QStringLiteral("°C")), "text");
    }

    void switchedOffLimits()
    {
        // An absent limit counts as switched off, just like one written at the bound.
        QVERIFY(ReportValues::isLimitSwitchedOff(std::nullopt, 300));
        QVERIFY(ReportValues::isLimitSwitchedOff(300.0, 300));
        QVERIFY(ReportValues::isLimitSwitchedOff(-300.0, 300));
        // Anything at or beyond the bound is off, not only the exact value: 300.9 is off for 300,
        // while 299.9 is still a real limit.
        QVERIFY(ReportValues::isLimitSwitchedOff(300.9, 300));
        // The same 300 is an ordinary limit once the bound is 400, so the caller has to pass the
        // bound that fits its device.
        QVERIFY(!ReportValues::isLimitSwitchedOff(300.0, 400));
        QVERIFY(!ReportValues::isLimitSwitchedOff(299.9, 300));
    }

    void placeholders()
    {
        using ReportValues::fillPlaceholders;
        // Placeholders are filled from left to right, each taking the next argument.
        QCOMPARE(fillPlaceholders(QStringLiteral("从%@至%@"), {QStringLiteral("a"), QStringLiteral("b")}),
                 QStringLiteral("从a至b"));
        // A file named "%@.pdf" is printed as it is, not filled again.
        QCOMPARE(fillPlaceholders(QStringLiteral("文件名:%@ (%@)"), {QStringLiteral("%@.pdf"), QStringLiteral("x")}),
                 QStringLiteral("文件名:%@.pdf (x)"));
        // When the arguments run out, the remaining placeholders are removed instead of being
        // printed as they stand.
        QCOMPARE(fillPlaceholders(QStringLiteral("%@-%@"), {QStringLiteral("only")}), QStringLiteral("only-"));
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included here, after the
// class. Without it the meta-object behind Q_OBJECT would be undefined at link time.
CORVANE_TEST_GUILESS_MAIN(tst_ReportValues)
#include "tst_reportvalues.moc"
