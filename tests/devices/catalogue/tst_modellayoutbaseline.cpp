#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "support/FieldDump.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/ZoneScope.h"

#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QTest>

#include <optional>

// Every catalogue model under one fixed parameter set and fixed blocks: the settings block it
// writes, what it reads from blocks, and what it reads from a statistics block. The expected
// outputs (tests/data/baseline/model-layouts.txt) were recorded once from the code as it was
// before the model rules moved into the catalogue; they are a regression baseline, not a rule
// of what is right. A difference means the bytes a model exchanges with its logger changed.
namespace {

constexpr qsizetype kSettingsSize = DeviceConfig::UsbBlockSize;
constexpr qsizetype kStatisticsSize = 600;

DeviceConfig fixedParameters()
{
    DeviceConfig c;
    c.mode = 0x0045; // not one of the models that take the computer's time when configured
    c.Serial = QStringLiteral("SN-0A1B2C3");
    c.TravelNum = QStringLiteral("TRIP-77");
    c.TravelDesc = QStringLiteral("Baseline trip, 2 to 8 C");
    c.PDFLanguage = 3;
    c.deviceProperties = 13;
    c.lightDetection = 1;
    c.vibrationDetection = 1;
    c.parameterUnlocking = 1;
    c.LoopWhenFull = 1;
    c.StorageModeUSB = 0;
    c.FirmwareVerHightBit = 2;
    c.FirmwareVerLowBit = 9;
    c.StartMode = 2;
    c.StopMode = 5;
    c.MultiBoot = 1;
    c.AllowPause = 1;
    c.isPasswordEnable = 1;
    c.TProbeType = 1;
    c.HProbeType = 1;
    c.TempUnits = 1;
    c.TempAlarmType = 3;
    c.HumiAlarmType = 2;
    c.TH3Type = 1;
    c.TH2Type = 0;
    c.TH1Type = 1;
    c.TL1Type = 1;
    c.TL2Type = 0;
    c.TL3Type = 1;
    c.HHType = 1;
    c.HLType = 1;
    c.NewProbeType = 11;
    c.backLightTimeShow = 6;
    c.TimeZone = 21;
    c.deviceRecordingMode = 6;
    c.DeviceStatus = 3;
    c.isCSVEnable = 1;
    c.TemporaryPDF = 1;
    c.TimeShow = 7;
    c.deviceTime = QDateTime(QDate(2025, 11, 12), QTime(13, 14, 15));
    c.TimeZoneMin = 45;
    c.StartTime = QDateTime(QDate(2025, 11, 13), QTime(6, 30, 0));
    c.StartDelay = 5400;
    c.Capaticy = 64000;
    c.actualNumber = 4321;
    c.numberAfterStop = 77;
    c.Interval = 900;
    c.CalibrationTemp = -1.5;
    c.TempAlarmHigh3 = 40.5;
    c.TempAlarmHigh2 = 30.0;
    c.TempAlarmHigh1 = 8.0;
    c.TempAlarmLow1 = 300.0; // not in use: goes to the logger as -300
    c.TempAlarmLow2 = -25.5;
    c.USBStop = 1;
    c.CalibrationHumi = 2.5;
    c.TempAlarmHighDelay3 = 60;
    c.TempAlarmHighDelay2 = 600;
    c.TempAlarmHighDelay1 = 1800;
    c.TempAlarmLowDelay1 = 3600;
    c.TempAlarmLowDelay2 = 7200;
    c.HumiAlarmHigh = 80.0;
    c.HumiAlarmLow = 300.0;
    c.IntervalShortened = 2;
    c.KeyTone = 1;
    c.LedFlashing = 1;
    c.TagSwitch = 0x5A;
    c.DailyExtremum6Pro = 9;
    c.HumiAlarmHighDelay = 120;
    c.HumiAlarmLowDelay = 240;
    c.Alarmtone = 1;
    c.WarningInterval = 4;
    c.Password = QStringLiteral("246810");
    c.ConfigureCode = QStringLiteral("CFG-42");
    c.customizedURL = QStringLiteral("https://example.org/baseline/path-xyz");
    c.customizedProductModel = QStringLiteral("CUST-9");
    c.deviceName = QStringLiteral("Baseline room");
    c.sensor = 1;
    return c;
}

QByteArray randomBlock(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray block(size, '\0');
    for (char &b : block)
        b = char(random.bounded(256));
    return block;
}

QString fieldsText(const FieldDump::Fields &fields)
{
    QStringList parts;
    for (const auto &[name, value] : fields)
        parts << name + QLatin1Char('=') + value;
    return parts.join(QLatin1Char('|'));
}

// The outputs of one model, by name.
QList<std::pair<QString, QString>> outputsOf(const Device &model)
{
    const ModelDescriptor *row = model.descriptor();
    const bool humidity = model.hasHumidity();
    QList<std::pair<QString, QString>> out;

    QByteArray written(kSettingsSize, '\0');
    const DeviceConfig parameters = fixedParameters();
    parameters.toBuf(written, row);
    out.append({QStringLiteral("write"), QString::fromLatin1(written.toHex())});
    // What the logger holds after the writing (the writers changed their receiver before).
    out.append({QStringLiteral("writtenParameters"), fieldsText(FieldDump::of(parameters.forUsbWrite(row)))});

    QByteArray writtenD008(kSettingsSize, '\0');
    DeviceConfig d008 = fixedParameters();
    d008.mode = DeviceConfig::ModeD008;
    d008.toBuf(writtenD008, row);
    out.append({QStringLiteral("writeD008"), QString::fromLatin1(writtenD008.toHex())});

    out.append({QStringLiteral("readWritten"), fieldsText(FieldDump::of(DeviceConfig::initWithBuf(written, humidity, row)))});
    QByteArray random = randomBlock(kSettingsSize, 20251112);
    random[0] = char(0x00);
    random[1] = char(0x45);
    random[32] = char((random[32] & 0xF8) | 0x02); // a delayed start, so the delay is read
    random[149] = char(40);
    out.append({QStringLiteral("readRandom"), fieldsText(FieldDump::of(DeviceConfig::initWithBuf(random, humidity, row)))});
    random[0] = char(0xD0);
    random[1] = char(0x08);
    out.append({QStringLiteral("readRandomD008"),
                fieldsText(FieldDump::of(DeviceConfig::initWithBuf(random, humidity, row)))});

    DeviceConfig counts;
    counts.actualNumber = 777;
    QByteArray statistics = randomBlock(kStatisticsSize, 600600);
    statistics[132] = char(0x01); // a block count of 300
    statistics[133] = char(0x2C);
    out.append({QStringLiteral("statistics"),
                fieldsText(FieldDump::of(DeviceStatistics::initWithBuf(statistics, counts, row)))});
    out.append({QStringLiteral("statistics13"),
                fieldsText(FieldDump::of(DeviceStatistics::initWithBuf13(statistics, counts, row)))});
    return out;
}

using Outputs = QHash<QString, QString>; // "<class> <output>" -> value

Outputs currentOutputs()
{
    Outputs outputs;
    for (const QString &className : DeviceClasses::modelClassNames()) {
        const auto model = DeviceClasses::create(className);
        for (const auto &[key, value] : outputsOf(*model))
            outputs.insert(className + QLatin1Char(' ') + key, value);
    }
    return outputs;
}

// The file names each distinct output once ("value <id> <text>") and lists per model which
// output it gives ("model <class> <output>=<id> ...").
std::optional<Outputs> loadBaseline(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = file.errorString();
        return std::nullopt;
    }
    QHash<QString, QString> values;
    QList<QStringList> models;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.value(0) == QLatin1String("value") && parts.size() >= 2)
            values.insert(parts[1], line.section(QLatin1Char(' '), 2));
        else if (parts.value(0) == QLatin1String("model") && parts.size() >= 2)
            models.append(parts.mid(1));
        else {
            *error = QStringLiteral("unreadable line: %1").arg(line.left(80));
            return std::nullopt;
        }
    }
    Outputs outputs;
    for (const QStringList &model : models) {
        for (const QString &entry : model.mid(1)) {
            const QString key = entry.section(QLatin1Char('='), 0, 0);
            const QString id = entry.section(QLatin1Char('='), 1);
            if (!values.contains(id)) {
                *error = QStringLiteral("no value %1").arg(id);
                return std::nullopt;
            }
            outputs.insert(model[0] + QLatin1Char(' ') + key, values.value(id));
        }
    }
    return outputs;
}

QString firstDifference(const QString &key, const QString &expected, const QString &actual)
{
    if (key.endsWith(QLatin1String("write")) || key.endsWith(QLatin1String("writeD008"))) {
        const QByteArray e = QByteArray::fromHex(expected.toLatin1());
        const QByteArray a = QByteArray::fromHex(actual.toLatin1());
        const auto at = [](const QByteArray &bytes, qsizetype i) { return i < bytes.size() ? quint8(bytes[i]) : 0; };
        for (qsizetype i = 0; i < qMax(e.size(), a.size()); ++i) {
            if (at(e, i) != at(a, i))
                return QStringLiteral("byte %1: expected %2, now %3")
                    .arg(i)
                    .arg(at(e, i), 2, 16, QLatin1Char('0'))
                    .arg(at(a, i), 2, 16, QLatin1Char('0'));
        }
        return QString();
    }
    const auto split = [](const QString &text) {
        FieldDump::Fields fields;
        for (const QString &part : text.split(QLatin1Char('|'), Qt::SkipEmptyParts))
            fields.append({part.section(QLatin1Char('='), 0, 0), part.section(QLatin1Char('='), 1)});
        return fields;
    };
    return FieldDump::differences(split(expected), split(actual)).join(QStringLiteral("; "));
}

} // namespace

class tst_ModelLayoutBaseline : public QObject
{
    Q_OBJECT

private slots:
    // The baseline was recorded in UTC. A statistics block's times are read on the clock of
    // the recording's first reading and the dump shows them in the computer's zone: in a zone
    // with summer time, a time of the other season shows an hour off the logger's own.
    void initTestCase()
    {
        m_zone.emplace("UTC");
        TestSupport::initTestApplication();
    }
    void cleanupTestCase() { m_zone.reset(); }

    void everyModelExchangesTheBytesItDidBefore()
    {
        QString error;
        const std::optional<Outputs> baseline =
            loadBaseline(TestSupport::testDataPath(QStringLiteral("data/baseline/model-layouts.txt")), &error);
        QVERIFY2(baseline, qPrintable(error));
        const Outputs now = currentOutputs();
        QCOMPARE(baseline->size(), now.size());
        QStringList failures;
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            if (!baseline->contains(it.key()))
                failures << it.key() + QStringLiteral(": not in the baseline");
            else if (baseline->value(it.key()) != it.value())
                failures << it.key() + QStringLiteral(": ") + firstDifference(it.key(), baseline->value(it.key()), it.value());
        }
        failures.sort();
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

private:
    std::optional<ZoneScope> m_zone;
};

CORVANE_TEST_GUILESS_MAIN(tst_ModelLayoutBaseline)
#include "tst_modellayoutbaseline.moc"
