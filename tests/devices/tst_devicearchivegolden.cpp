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
#include <QRegularExpression>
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
    // logger showed them, at any offset a zone has. Its records end within the hour after the
    // change, where a recording written in local time per record would have put the wall times
    // it moved forward out of the skipped hour: the same archive without the key (as the build
    // that first read loggers on one clock wrote it) cannot be told from that one, and is read
    // in local time, as its writer showed it. An offset no zone has is refused with a logged
    // reason, and the archive read as one without the key. A recording in local time says so.
    void readsTheKeptClock_data()
    {
        QTest::addColumn<QStringList>("replaced");
        QTest::addColumn<QStringList>("by");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("shown");
        const QString key = QStringLiteral(
            "<key>corvaneClockOffset</key><dict><key>CF$UID</key><integer>19</integer></dict>");
        const QString interval = QStringLiteral(
            "<key>Interval</key><dict><key>CF$UID</key><integer>6</integer></dict>");
        const QString offset = QStringLiteral("<integer>3600</integer>");
        const auto offsetOf = [](const char *value) { return QStringList{QStringLiteral("<integer>%1</integer>").arg(QLatin1StringView(value))}; };
        const QStringList onTheClock{"01:40", "02:00", "02:20", "02:40"};
        const QStringList inLocalTime{"01:40", "03:00", "03:20", "03:40"};
        QTest::newRow("clock kept") << QStringList() << QStringList() << false << onTheClock;
        QTest::newRow("no clock") << QStringList{key} << QStringList{QString()} << false << inLocalTime;
        QTest::newRow("no clock, no interval") << QStringList{key, interval} << QStringList{QString(), QString()} << false
                                               << inLocalTime;
        QTest::newRow("westmost zone, 12 h west") << QStringList{offset} << offsetOf("-43200") << false
                                                  << QStringList{"12:40", "13:00", "13:20", "13:40"};
        QTest::newRow("eastmost zone, 14 h east") << QStringList{offset} << offsetOf("50400") << false
                                                  << QStringList{"14:40", "15:00", "15:20", "15:40"};
        QTest::newRow("14 h west") << QStringList{offset} << offsetOf("-50400") << true << inLocalTime;
        QTest::newRow("15 h east") << QStringList{offset} << offsetOf("54000") << true << inLocalTime;
        QTest::newRow("25 h east") << QStringList{offset} << offsetOf("90000") << true << inLocalTime;
        QTest::newRow("smallest integer") << QStringList{offset} << offsetOf("-9223372036854775808") << true << inLocalTime;
        QTest::newRow("largest integer") << QStringList{offset} << offsetOf("9223372036854775807") << true << inLocalTime;
        // The key of a recording in local time in place of the clock's: read so, whatever
        // its instants show; false says nothing.
        const QString keyName = QStringLiteral("<key>corvaneClockOffset</key>");
        const QString localTimeName = QStringLiteral("<key>corvaneLocalTime</key>");
        QTest::newRow("said to be in local time") << QStringList{keyName, offset} << QStringList{localTimeName, QStringLiteral("<true/>")}
                                                  << false << inLocalTime;
        QTest::newRow("said not to be in local time") << QStringList{keyName, offset} << QStringList{localTimeName, QStringLiteral("<false/>")}
                                                      << false << inLocalTime;
        QTest::newRow("refused, no interval") << QStringList{offset, interval} << QStringList{offsetOf("-9223372036854775808").constFirst(), QString()}
                                              << true << inLocalTime;
    }

    void readsTheKeptClock()
    {
        QFETCH(QStringList, replaced);
        QFETCH(QStringList, by);
        QFETCH(bool, refused);
        QFETCH(QStringList, shown);
        const ZoneScope inBerlin("Europe/Berlin");
        QFile file(TestSupport::testDataPath(QStringLiteral("data/golden/device-archive-clock.plist")));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
        QString xml = QString::fromUtf8(file.readAll());
        for (qsizetype i = 0; i < replaced.size(); ++i) {
            QCOMPARE(xml.count(replaced.at(i)), 1);
            xml.replace(replaced.at(i), by.at(i));
        }
        if (refused)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("corvaneClockOffset.*left out")));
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
