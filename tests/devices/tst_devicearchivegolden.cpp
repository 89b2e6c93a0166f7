#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/dates/RecordingClock.h"
#include "foundation/model/DeviceLabelModel.h"
#include "foundation/model/UserLogModel.h"
#include "support/FieldDump.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/XmlArchive.h"
#include "support/ZoneScope.h"

#include <QFile>
#include <QTest>

#include <memory>

// A whole recording's keyed archive (an ACVN file) written by hand as an XML property list
// (tests/data/golden/device-archive.plist, and one without statistics). libplist turns it into the binary form the
// files use, so the fixture does not depend on our own archiver; the test unarchives it and
// compares every decoded field with device-archive.fields. A reading on one clock keeps it
// beside its instants (device-archive-clock.plist).
namespace {

void addText(FieldDump::Fields &fields, const QString &name, const QString &value)
{
    if (!value.isNull())
        fields.append({name, FieldDump::text(value)});
}

FieldDump::Fields fieldsOf(const Device &device)
{
    FieldDump::Fields fields;
    fields.append({QStringLiteral("class"), device.className()});
    if (const auto name = device.deviceName())
        fields.append({QStringLiteral("deviceName"), FieldDump::text(*name)});
    if (device.version)
        fields.append({QStringLiteral("version"), FieldDump::integer(*device.version)});
    fields += FieldDump::prefixed(FieldDump::of(*device.config), QStringLiteral("config."));
    fields += FieldDump::prefixed(FieldDump::of(*device.statistics), QStringLiteral("statistics."));
    const auto records = [&](const char *key, const DeviceDataRecordList &list) {
        fields.append({QStringLiteral("%1.count").arg(QLatin1StringView(key)), FieldDump::integer(list.size())});
        for (qsizetype i = 0; i < list.size(); ++i)
            fields += FieldDump::of(list[i], QStringLiteral("%1[%2].").arg(QLatin1StringView(key)).arg(i));
    };
    records("RecordList", device.RecordList);
    records("TagRecordList", device.TagRecordList);

    const auto labels = device.deviceLabel.value_or(QList<std::shared_ptr<DeviceLabelModel>>());
    fields.append({QStringLiteral("label.count"), FieldDump::integer(labels.size())});
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QString p = QStringLiteral("label[%1].").arg(i);
        addText(fields, p + QStringLiteral("logid"), labels[i]->logid);
        addText(fields, p + QStringLiteral("label"), labels[i]->label);
        addText(fields, p + QStringLiteral("username"), labels[i]->username);
        addText(fields, p + QStringLiteral("name"), labels[i]->name);
        if (labels[i]->createTime)
            fields.append({p + QStringLiteral("createTime"), FieldDump::date(*labels[i]->createTime)});
    }
    const auto entries = device.userLog.value_or(QList<std::shared_ptr<UserLogModel>>());
    fields.append({QStringLiteral("log.count"), FieldDump::integer(entries.size())});
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString p = QStringLiteral("log[%1].").arg(i);
        if (entries[i]->createTime)
            fields.append({p + QStringLiteral("createTime"), FieldDump::date(*entries[i]->createTime)});
        addText(fields, p + QStringLiteral("detail"), entries[i]->detail);
        addText(fields, p + QStringLiteral("opt"), entries[i]->opt);
        if (entries[i]->opttype)
            fields.append({p + QStringLiteral("opttype"), FieldDump::integer(*entries[i]->opttype)});
        if (entries[i]->type)
            fields.append({p + QStringLiteral("type"), FieldDump::integer(*entries[i]->type)});
        addText(fields, p + QStringLiteral("username"), entries[i]->username);
        addText(fields, p + QStringLiteral("logid"), entries[i]->logid);
        addText(fields, p + QStringLiteral("loginid"), entries[i]->loginid);
    }
    return fields;
}

} // namespace

class tst_DeviceArchiveGolden : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        FieldDump::showDatesInUtc(true);
    }

    void decodesEveryField_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("whole recording") << QStringLiteral("device-archive");
        // Settings and records only: the statistics are worked out from the records.
        QTest::newRow("no statistics") << QStringLiteral("device-archive-no-statistics");
    }

    void decodesEveryField()
    {
        QFETCH(QString, name);
        QFile file(TestSupport::testDataPath(QStringLiteral("data/golden/%1.plist").arg(name)));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
        QString error;
        const QByteArray binary = XmlArchive::binaryOf(file.readAll());
        if (binary.isEmpty())
            error = QStringLiteral("libplist cannot read the XML");
        QVERIFY2(!binary.isEmpty(), qPrintable(error));

        const std::shared_ptr<Device> device = Device::unarchive(binary, &error);
        QVERIFY2(device, qPrintable(error));
        const std::optional<FieldDump::Fields> expected =
            FieldDump::load(TestSupport::testDataPath(QStringLiteral("data/golden/%1.fields").arg(name)), &error);
        QVERIFY2(expected, qPrintable(error));
        const QStringList differences = FieldDump::differences(*expected, fieldsOf(*device));
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));

        // A stored recording: not a connected logger, its statistics share its parameter set.
        QVERIFY(!device->isConnecting);
        QCOMPARE(device->statistics->config, device->config);
    }

    // A recording read on a logger's clock through the night summer time began, its instants
    // kept with the clock's offset (device-archive-clock.plist): read on that clock, as the
    // logger showed them. The same archive without the key, or with an offset no zone has,
    // is read as the macOS program reads it: each instant in the computer's local time.
    void readsTheKeptClock_data()
    {
        QTest::addColumn<QString>("replaced");
        QTest::addColumn<QString>("by");
        QTest::addColumn<QStringList>("shown");
        const QString key = QStringLiteral(
            "<key>corvaneClockOffset</key><dict><key>CF$UID</key><integer>19</integer></dict>");
        const QStringList onTheClock{"01:40", "02:00", "02:20", "02:40"};
        const QStringList inLocalTime{"01:40", "03:00", "03:20", "03:40"};
        QTest::newRow("clock kept") << QString() << QString() << onTheClock;
        QTest::newRow("no clock") << key << QString() << inLocalTime;
        QTest::newRow("offset no zone has") << QStringLiteral("<integer>3600</integer>")
                                            << QStringLiteral("<integer>90000</integer>") << inLocalTime;
    }

    void readsTheKeptClock()
    {
        QFETCH(QString, replaced);
        QFETCH(QString, by);
        QFETCH(QStringList, shown);
        const ZoneScope inBerlin("Europe/Berlin");
        QFile file(TestSupport::testDataPath(QStringLiteral("data/golden/device-archive-clock.plist")));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
        QString xml = QString::fromUtf8(file.readAll());
        if (!replaced.isEmpty()) {
            QVERIFY(xml.contains(replaced));
            xml.replace(replaced, by);
        }
        const QByteArray binary = XmlArchive::binaryOf(xml.toUtf8());
        QVERIFY2(!binary.isEmpty(), "libplist cannot read the XML");
        QString error;
        const std::shared_ptr<Device> device = Device::unarchive(binary, &error);
        QVERIFY2(device, qPrintable(error));

        const QDateTime firstInstant(QDate(2024, 3, 31), QTime(0, 40), Qt::UTC);
        QStringList times;
        for (qsizetype i = 0; i < device->RecordList.size(); ++i) {
            const std::optional<QDateTime> &date = device->RecordList.at(i).date;
            QVERIFY(date);
            QCOMPARE(date->toUTC(), firstInstant.addSecs(i * 1200));
            times << RecordingClock::wallClockOf(*date).toString(QStringLiteral("HH:mm"));
        }
        QCOMPARE(times, shown);
        // The statistics worked out from the records show the same times.
        QVERIFY(device->statistics->StartRecordTime && device->statistics->StopRecordTime);
        QCOMPARE(RecordingClock::wallClockOf(*device->statistics->StartRecordTime).toString(QStringLiteral("HH:mm")),
                 shown.constFirst());
        QCOMPARE(RecordingClock::wallClockOf(*device->statistics->StopRecordTime).toString(QStringLiteral("HH:mm")),
                 shown.constLast());
    }
};

CORVANE_TEST_GUILESS_MAIN(tst_DeviceArchiveGolden)
#include "tst_devicearchivegolden.moc"
