/*
 * Checks what each device class in the catalogue answers against expectations written out by hand.
 * The identity table has a row per class, while the yes/no and layout tables have a row per
 * question and walk through all models, so a missing yes and an unexpected one both fail. Devices
 * are built by class name, fresh for each check, so nothing set on one reaches the next. The later
 * tests write to a device's config first and check the answers that depend on it: customised
 * names, alarm limits and sensor choices.
 */
#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/com/ComModels.h"
#include "devices/comToUsb/ComToUsbModels.h"
#include "devices/usb/UsbModels.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTest>

#include <functional>

// The catalogue as the product tables give it, kept apart from the model table (identity in
// tests/data/catalogue/models.txt, the answers below by question) so that a slip in the
// model table shows up as a difference.
namespace {

using Query = std::function<bool(const Device &)>;

// These two lists feed the expected answers below, and serialGroupSize also walks kSerial. Adding
// a name here therefore changes several expectations at once.
const QStringList kSerial = {"KQ4", "KQ4HA", "KQ4HC", "KQ5Com", "KQ61", "KQ61g", "HDQ6", "HDQ6g", "HDQ8", "FNB61"};
const QStringList kBridged = {"KQ4T", "KQ4THC", "KQ5T", "HDQ6GPro"};

// Empty parts are dropped, so doubled or trailing spaces in the long name lists do no harm, and an
// empty string gives an empty list.
QStringList split(const char *names)
{
    return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QStringList allModels()
{
    return DeviceClasses::modelClassNames();
}

// Serves questions where the exceptions are the shorter list. A name that is not in the catalogue
// removes nothing, so a misspelt exception leaves the real model expected to say yes, and the row
// fails on it.
QStringList allExcept(const QStringList &excluded)
{
    QStringList names = allModels();
    for (const QString &name : excluded)
        names.removeAll(name);
    return names;
}

// Stops the whole run on an unknown class name. QVERIFY can't be used here because it returns
// without a value, and callers dereference the result straight away.
std::shared_ptr<Device> make(const QString &className)
{
    std::shared_ptr<Device> device = DeviceClasses::create(className);
    if (!device)
        qFatal("no class %s", qPrintable(className));
    return device;
}

} // namespace

class tst_ModelCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void everyModelIsItsOwnClass()
    {
        const QStringList names = allModels();
        // The count is pinned, so adding or dropping a model class has to be matched here as well
        // as in the tables.
        QCOMPARE(names.size(), 72);
        for (const QString &name : names) {
            const auto device = make(name);
            QCOMPARE(device->className(), name);
            // layoutsAndGroups dereferences the descriptor of each model without a check of its
            // own, so a null one must show up here.
            QVERIFY2(device->descriptor(), qPrintable(name));
        }
        // One sample for each transport. The temporary shared pointer lives until the end of the
        // full expression, so the raw pointer is still valid during the cast.
        QVERIFY(dynamic_cast<UsbDevice *>(make("KQ5").get()));
        QVERIFY(dynamic_cast<ComDevice *>(make("KQ5Com").get()));
        QVERIFY(dynamic_cast<ComToUsbDevice *>(make("KQ4THC").get()));
    }

    // Builds one row per line of models.txt. A line has nine cells separated by bars: class,
    // transport, ids, quoted name, capacity, probe type, highest and lowest temperature, and
    // humidity. Any malformed line ends the run instead of being skipped, so a model can't drop
    // out unnoticed.
    void identity_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("transport");
        QTest::addColumn<int>("vid");
        QTest::addColumn<int>("pid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("probe");
        QTest::addColumn<int>("tempMax");
        QTest::addColumn<int>("tempMin");
        QTest::addColumn<bool>("humidity");

        QFile file(TestSupport::testDataPath(QStringLiteral("data/catalogue/models.txt")));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("cannot open %s", qPrintable(file.fileName()));
        QStringList listed;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            QStringList cells = line.split(QLatin1Char('|'));
            for (QString &cell : cells)
                cell = cell.trimmed();
            // value() gives an empty string when the line is too short, so these two reads are
            // harmless before the cell count is checked below.
            const QStringList ids = cells.value(2).split(QLatin1Char(':'));
            const QString quoted = cells.value(3);
            // The length test matters for a cell holding a single quote mark, which both starts
            // and ends with one. The quotes let a model without a name be written as "", which has
            // length 2 and passes.
            if (cells.size() != 9 || ids.size() != 2 || quoted.size() < 2 || !quoted.startsWith(QLatin1Char('"'))
                || !quoted.endsWith(QLatin1Char('"')))
                qFatal("unreadable row: %s", qPrintable(line));
            const QString &cls = cells[0];
            listed << cls;
            // A dash stands for no transport and becomes an empty string. The ids are hexadecimal,
            // so 0010:0020 gives 16 and 32, while the other numbers are decimal. Humidity is true
            // only for a capital Y.
            QTest::newRow(qPrintable(cls)) << cls << (cells[1] == QLatin1String("-") ? QString() : cells[1])
                                           << ids[0].toInt(nullptr, 16) << ids[1].toInt(nullptr, 16)
                                           << quoted.mid(1, quoted.size() - 2) << cells[4].toInt()
                                           << cells[5].toInt() << cells[6].toInt() << cells[7].toInt()
                                           << (cells[8] == QLatin1String("Y"));
        }
        // Every model class is in the table, once.
        for (const QString &cls : allModels()) {
            // Zero means that a model was forgotten and two or more that it was repeated. The cast
            // gives the count the exact type that %lld expects on each platform.
            if (listed.count(cls) != 1)
                qFatal("%s is listed %lld times", qPrintable(cls), qint64(listed.count(cls)));
        }
    }
    void identity()
    {
        QFETCH(QString, className);
        QFETCH(QString, transport);
        QFETCH(int, vid);
        QFETCH(int, pid);
        QFETCH(QString, name);
        QFETCH(int, capacity);
        QFETCH(int, probe);
        QFETCH(int, tempMax);
        QFETCH(int, tempMin);
        QFETCH(bool, humidity);

        const auto device = make(className);
        // The first superclass is taken as the transport. value(0) gives an empty string when the
        // list is empty, which matches a row with a dash.
        QCOMPARE(DeviceClasses::superclasses(className).value(0), transport.isEmpty() ? QString() : transport);
        QCOMPARE(device->deviceName().value_or(QString()), name);
        // The comparison above can't tell an absent name from an empty one, because value_or turns
        // both into an empty string. This one requires a nameless model to return no value at all.
        QCOMPARE(device->deviceName().has_value(), !name.isEmpty());
        QCOMPARE(device->deviceCapaticy(), capacity);
        QCOMPARE(device->probeType(), probe);
        QCOMPARE(device->tempMax(), tempMax);
        QCOMPARE(device->tempMin(), tempMin);
        QCOMPARE(device->hasHumidity(), humidity);
        // A stored humidity flag (copies and settings reads set one) does not change a model's answer.
        device->setHasHumidity(!humidity);
        // The stored flag was set to the opposite of the expected answer, so a model that read it
        // back would fail. Without a descriptor the stored flag is the answer, as baseAnswers also
        // shows.
        QCOMPARE(device->hasHumidity(), device->descriptor() ? humidity : !humidity);
        // Nor does a stored display name.
        device->setDeviceName(QStringLiteral("stored"));
        if (device->descriptor())
            QCOMPARE(device->deviceName().value_or(QString()), name);

        // The macro turns each name in the three model lists into an entry with the ids from the
        // class's own static getters. The hash is static, so it is built once and shared by all
        // rows.
        static const QHash<QString, QPair<int, int>> classIdentifiers = {
#define CORVANE_IDS(Name) {QStringLiteral(#Name), {Name::getVid(), Name::getPid()}},
            CORVANE_USB_MODELS(CORVANE_IDS) CORVANE_SERIAL_MODELS(CORVANE_IDS) CORVANE_BRIDGED_MODELS(CORVANE_IDS)
#undef CORVANE_IDS
        };
        // This is the only place where the vid and pid columns are compared. A class outside the
        // three lists has its ids read from the table but not checked.
        if (classIdentifiers.contains(className)) {
            QCOMPARE(classIdentifiers.value(className).first, vid);
            QCOMPARE(classIdentifiers.value(className).second, pid);
        }
    }

    // Each row holds a question and the full list of models that say yes. All other models are
    // expected to say no, so a new model needs adding to each list where its answer is yes.
    void yesNoAnswers_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("yes");
        const auto row = [](const char *query, const QStringList &yes) { QTest::newRow(query) << QString::fromLatin1(query) << yes; };
        // HDQ6GPro counts as bridged but parts from the other serial and bridged models on some
        // questions, such as isAutoDisconnect and isSupportRecordMode. Those rows use the list
        // without it.
        const QStringList sb = kSerial + kBridged;
        QStringList sbNoPro = sb;
        sbNoPro.removeAll("HDQ6GPro");

        row("isSupportPassowrd", split("ZI4DadHUsb ZI4DadUsb KQ5 KQ17 KQ17N KQ19 KQ19N KQ51 Minipod Mirex5T Mirex5TE Mirex5TH Mirex5THE Mirex5TLE MirEx6PT MirEx6Pte MirEx8Ble Mirex8Device MirEx8Gle MirEx8Pte MirEx8S MirEX8TE MirEX8TH MirEX8THE MirEX8UTE MirEx_6 PRal10 Pral10E Pral10EH PRal10H Pral100 Pral100E Pral100EC Pral100EH Pral100EL Pral100Gle Pral100H PRalB100 PRalB100E PRalB100EH PRalB100H HDQ6GPro"));
        row("isDisposable", split("KQ17 KQ17N KQ18 KQ19 KQ19N KQ55 Minipod SunVikST5 MirEX1 MirEX1B MirEx1Fresh MirEX1TH MirEx1THFresh MirEx6PT MirEx6Pte MirEx_6"));
        row("isAutoDisconnect", split("KQ5 KQ11 KQ18 KQ19 KQ19N KQ21Device KQ55 SunVik20 SunVik20H SunVikST5 Mirex8Device MirEx_6") + sbNoPro);
        row("isSupportShadowData", split("ZI4DadHUsb ZI4DadUsb KQ17 KQ17N KQ51 Minipod MirEX1 MirEX1B MirEx1Fresh MirEX1TH MirEx1THFresh Mirex5T Mirex5TE Mirex5TH Mirex5THE Mirex5TLE MirEx6Pte MirEx8Ble Mirex8Device MirEx8Gle MirEx8Pte MirEx8S MirEX8T MirEX8TE MirEX8TH MirEX8THE MirEX8UTE MirEx_6 PRal10 Pral10E Pral10EH PRal10H Pral100 Pral100E Pral100EC Pral100EH Pral100EL Pral100Gle Pral100H PRalB100 HDQ6GPro"));
        row("isSupportFirmwareUpgrade", split("ZI4DadHUsb ZI4DadUsb KQ5 Mirex5T Mirex5TE Mirex5TH Mirex5THE Mirex5TLE PRal10 Pral10E Pral10EH PRal10H Pral100 Pral100E Pral100EC Pral100EH Pral100EL Pral100Gle Pral100H PRalB100 PRalB100E PRalB100EH PRalB100H HDQ6GPro"));
        row("isSupportLoopWhenFull", allExcept(split("KQ17 KQ17N KQ19 KQ19N KQ55 SunVikST5")));
        row("isSupportMultiBoot", split("KQ5 KQ11 KQ18 KQ19 KQ19N KQ21Device KQ51 KQ51H KQ55 Mirex5T Mirex5TE Mirex5TH Mirex5THE Mirex5TLE MirEx8Ble MirEx8Gle MirEx8Pte MirEX8T MirEX8TE MirEX8TH MirEX8THE MirEX8UTE PRal10 Pral10E Pral10EH PRal10H Pral100 Pral100E Pral100EC Pral100EH Pral100EL Pral100Gle Pral100H PRalB100 PRalB100E PRalB100EH PRalB100H HDQ_8A") + sb);
        // Ten serial and three bridged models make thirteen yes answers. A plain Device says yes
        // too, as baseAnswers checks, so the remaining models have to depart from that default.
        row("isSupportRecordMode", sbNoPro);
        row("isSupportShowTime", split("ZI4DadHUsb ZI4DadUsb KQ5 KQ11 KQ18 KQ19 KQ19N KQ21Device KQ51 KQ51H KQ55 Pral10EH PRal10H Pral100 Pral100EH Pral100EL Pral100H PRalB100H HDQ_8A HDQ6GPro"));
        // Not the opposite of isSupportShowTime: Pral100 says yes to both questions and KQ4 to
        // neither. The two lists have to be kept up separately.
        row("isRemoveShowTime", split("KQ17 KQ17N Minipod SunVik20 SunVik20H SunVikST5 FNB51 FNB51H MirEX1 MirEX1B MirEx1Fresh MirEX1TH MirEx1THFresh Mirex5T Mirex5TE Mirex5TH Mirex5THE Mirex5TLE MirEx6PT MirEx6Pte MirEx8Ble Mirex8Device MirEx8Gle MirEx8Pte MirEx8S MirEX8T MirEX8TE MirEX8TH MirEX8THE MirEX8UTE MirEx_6 PRal10 Pral10E Pral10EH PRal10H Pral100 Pral100E Pral100EC Pral100EH Pral100EL Pral100Gle Pral100H PRalB100 PRalB100E PRalB100EH PRalB100H"));
        row("isRemoveRecordMode", split("KQ17 KQ17N Mirex5T Mirex5TE Mirex5TH Mirex5THE Mirex5TLE PRal10 Pral10E Pral10EH PRal10H Pral100 Pral100E Pral100EH Pral100EL Pral100Gle Pral100H HDQ6GPro"));
        row("isSupportOnlyChinesepdf", split("PRalB100 PRalB100E PRalB100EH PRalB100H"));
        row("isProbeTypeSet", split("ZI4DadHUsb ZI4DadUsb KQ5 MirEX8TE HDQ_8A"));
        row("isLedFlashing", split("Mirex5T Mirex5TE Mirex5TH Mirex5THE Mirex5TLE PRal10 Pral10E Pral10EH PRal10H Pral100 Pral100E Pral100EC Pral100EH Pral100EL Pral100Gle Pral100H PRalB100 PRalB100E PRalB100EH PRalB100H HDQ6GPro"));
        row("QuickReset", allExcept(split("Minipod MirEx6PT MirEx6Pte")));
        row("keyToneEnable", allExcept(split("KQ5 KQ5Com")));
        row("alarmVoiceEnable", allExcept(split("KQ5 KQ5Com")));
        row("isAllowSetCofnig", allExcept(split("KQ18")));
        row("enableFormat", split("KQ51") + sb);
        row("isSupportAdditional", split("KQ61 KQ61g HDQ6 HDQ6g HDQ8 FNB61 HDQ6GPro"));
        // Asks what the model can do, not how it is set up. The current state is isDoubleTemp,
        // which secondTemperature checks from the stored sensor type.
        row("isSuportDoubleTemp", split("KQ61 KQ61g HDQ6 HDQ6g HDQ8 FNB61 HDQ6GPro"));
        // An empty list still tests something: each model in turn must answer no.
        row("isSupportCSV", {});
        row("hasTemperature", allModels());
    }
    void yesNoAnswers()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, yes);
        // std::function wraps each member pointer as a call on a const Device reference, so one
        // loop can put any question to any model. The keys must match the row names above exactly.
        static const QHash<QString, Query> queries = {
            {"isSupportPassowrd", &Device::isSupportPassowrd},
            {"isDisposable", &Device::isDisposable},
            {"isAutoDisconnect", &Device::isAutoDisconnect},
            {"isSupportShadowData", &Device::isSupportShadowData},
            {"isSupportFirmwareUpgrade", &Device::isSupportFirmwareUpgrade},
            {"isSupportLoopWhenFull", &Device::isSupportLoopWhenFull},
            {"isSupportMultiBoot", &Device::isSupportMultiBoot},
            {"isSupportRecordMode", &Device::isSupportRecordMode},
            {"isSupportShowTime", &Device::isSupportShowTime},
            {"isRemoveShowTime", &Device::isRemoveShowTime},
            {"isRemoveRecordMode", &Device::isRemoveRecordMode},
            {"isSupportOnlyChinesepdf", &Device::isSupportOnlyChinesepdf},
            {"isProbeTypeSet", &Device::isProbeTypeSet},
            {"isLedFlashing", &Device::isLedFlashing},
            {"QuickReset", &Device::QuickReset},
            {"keyToneEnable", &Device::keyToneEnable},
            {"alarmVoiceEnable", &Device::alarmVoiceEnable},
            {"isAllowSetCofnig", &Device::isAllowSetCofnig},
            {"enableFormat", &Device::enableFormat},
            {"isSupportAdditional", &Device::isSupportAdditional},
            {"isSuportDoubleTemp", &Device::isSuportDoubleTemp},
            {"isSupportCSV", &Device::isSupportCSV},
            {"hasTemperature", &Device::hasTemperature},
        };
        // An unknown key would make value() return an empty function, and calling that throws.
        // Stopping here gives a readable failure instead.
        QVERIFY(queries.contains(query));
        // A misspelt name would match no model in the loop below, so the list itself is checked
        // against the catalogue first.
        for (const QString &name : yes)
            QVERIFY2(allModels().contains(name), qPrintable(name));
        for (const QString &name : allModels()) {
            const bool expected = yes.contains(name);
            // The message names both the question and the model, as in "isSupportCSV of KQ5 should
            // be NO", because one row covers all models.
            QVERIFY2(queries.value(query)(*make(name)) == expected,
                     qPrintable(QStringLiteral("%1 of %2 should be %3").arg(query, name, expected ? "YES" : "NO")));
        }
    }

    // What tells the byte layouts and the model groups apart, by question.
    void layoutsAndGroups_data()
    {
        // Row names starting with "group" test membership of a model group. The others test a
        // layout or quirk flag.
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QStringList>("yes");
        const auto row = [](const char *flag, const char *yes) { QTest::newRow(flag) << QString::fromLatin1(flag) << split(yes); };
        // Reading and writing have separate flags: three models have the read flag, but of these
        // only HDQ6GPro has the write flag too.
        row("ProSettingsRead", "ZI4DadHUsb ZI4DadUsb HDQ6GPro");
        row("ProSettingsWrite", "HDQ6GPro");
        row("StatusAndLoopWrite", "ZI4DadHUsb ZI4DadUsb KQ17 KQ17N KQ19 KQ19N Minipod");
        // The adjacent literals are joined into one string, so each piece needs its trailing
        // space. Without it, MirEX1TH and MirEx1THFresh would merge into one name that matches no
        // model.
        row("RecordCountInStatistics",
            "KQ5 KQ18 KQ51 KQ51H SunVik20 SunVik20H SunVikST5 FNB51 FNB51H MirEX1 MirEX1B MirEx1Fresh MirEX1TH "
            "MirEx1THFresh Mirex5T Mirex5TE Mirex5TH Mirex5THE Mirex5TLE MirEx6PT MirEx6Pte MirEx8Ble Mirex8Device "
            "MirEx8Gle MirEx8Pte MirEx8S MirEX8T MirEX8TE MirEX8TH MirEX8THE MirEX8UTE MirEx_6 PRal10 Pral10E Pral10EH "
            "PRal10H Pral100 Pral100E Pral100EC Pral100EH Pral100EL Pral100Gle Pral100H PRalB100 PRalB100E PRalB100EH "
            "PRalB100H KQ4T KQ4THC KQ5T");
        row("Statistics13Layout", "HDQ_8A");
        row("group Hdq6Pro", "HDQ6GPro");
        row("group Zi4Dad", "ZI4DadHUsb ZI4DadUsb");
        row("group BridgedKq", "KQ4T KQ4THC KQ5T");
        row("group MirEx6Pte", "MirEx6Pte");
        row("MarksProbeFault", "KQ5Com KQ11 KQ18 KQ21Device KQ51 KQ51H KQ55 KQ4T");
        row("SlowFirmwarePace", "PRal10 Pral10E Pral10EH PRal10H Pral100 Pral100E Pral100EC Pral100EH Pral100EL "
                                "Pral100Gle Pral100H PRalB100 PRalB100E PRalB100EH PRalB100H");
        row("IgnoresRecordFaultBit", "KQ4T");
    }
    void layoutsAndGroups()
    {
        QFETCH(QString, flag);
        QFETCH(QStringList, yes);
        // Layouts and quirks are both asked through has(), which takes either enum, and groups
        // through in(). The lambdas give all three the same signature, so the loop below needs no
        // special cases.
        static const QHash<QString, std::function<bool(const ModelDescriptor &)>> flags = {
            {"ProSettingsRead", [](const ModelDescriptor &d) { return d.has(ModelLayout::ProSettingsRead); }},
            {"ProSettingsWrite", [](const ModelDescriptor &d) { return d.has(ModelLayout::ProSettingsWrite); }},
            {"StatusAndLoopWrite", [](const ModelDescriptor &d) { return d.has(ModelLayout::StatusAndLoopWrite); }},
            {"RecordCountInStatistics", [](const ModelDescriptor &d) { return d.has(ModelLayout::RecordCountInStatistics); }},
            {"Statistics13Layout", [](const ModelDescriptor &d) { return d.has(ModelLayout::Statistics13Layout); }},
            {"group Hdq6Pro", [](const ModelDescriptor &d) { return d.in(ModelGroup::Hdq6Pro); }},
            {"group Zi4Dad", [](const ModelDescriptor &d) { return d.in(ModelGroup::Zi4Dad); }},
            {"group BridgedKq", [](const ModelDescriptor &d) { return d.in(ModelGroup::BridgedKq); }},
            {"group MirEx6Pte", [](const ModelDescriptor &d) { return d.in(ModelGroup::MirEx6Pte); }},
            {"MarksProbeFault", [](const ModelDescriptor &d) { return d.has(ModelQuirk::MarksProbeFault); }},
            {"SlowFirmwarePace", [](const ModelDescriptor &d) { return d.has(ModelQuirk::SlowFirmwarePace); }},
            {"IgnoresRecordFaultBit", [](const ModelDescriptor &d) { return d.has(ModelQuirk::IgnoresRecordFaultBit); }},
        };
        QVERIFY(flags.contains(flag));
        for (const QString &name : allModels()) {
            const bool expected = yes.contains(name);
            // Reads the descriptor directly and not the device's own answers, so a wrong flag
            // shows up here even if no yes/no question depends on it.
            QVERIFY2(flags.value(flag)(*make(name)->descriptor()) == expected,
                     qPrintable(QStringLiteral("%1 of %2 should be %3").arg(flag, name, expected ? "set" : "clear")));
        }
    }

    void baseAnswers()
    {
        // A plain data set answers the defaults, whatever it carries.
        Device device;
        // No name has been stored yet, so the optional is empty. The last check of this test shows
        // that a stored name is then returned, unlike on a model with a descriptor.
        QVERIFY(!device.deviceName());
        QVERIFY(device.hasTemperature());
        QVERIFY(!device.hasHumidity());
        device.setHasHumidity(true);
        QVERIFY(device.hasHumidity());
        QVERIFY(device.QuickReset() && device.isSupportMultiBoot() && device.isSupportRecordMode());
        QVERIFY(device.isSupportLoopWhenFull() && device.isAutoDisconnect() && device.isAllowSetCofnig());
        QVERIFY(device.keyToneEnable() && device.alarmVoiceEnable());
        QVERIFY(!device.isSupportPassowrd() && !device.isSupportFirmwareUpgrade() && !device.isDisposable());
        QVERIFY(!device.isSupportShadowData() && !device.isSupportShowTime() && !device.isLedFlashing());
        QVERIFY(!device.enableFormat() && !device.isSupportAdditional() && !device.isSuportDoubleTemp());
        // The plain class has no transport behind it, so each operation reports failure: false
        // from the commands here, and -1 from read and write below, even with a valid 64-byte
        // buffer.
        QCOMPARE(device.readSetting(), false);
        QCOMPARE(device.writeSetting(), false);
        QCOMPARE(device.readStatistics(), false);
        QCOMPARE(device.stopLogging(), false);
        QCOMPARE(device.close(), false);
        QCOMPARE(device.syncDeviceClock(), false);
        unsigned char buffer[64] = {};
        QCOMPARE(device.read(buffer, 64), -1);
        QCOMPARE(device.write(buffer, 64), -1);
        device.setDeviceName(QStringLiteral("KQ-18"));
        QCOMPARE(device.deviceName(), std::optional<QString>(QStringLiteral("KQ-18")));
    }

    void serialGroupSize()
    {
        // A name missing from this hash would be looked up as 0, so a model added to kSerial also
        // needs its group size here.
        const QHash<QString, int> expected = {{"KQ4", 100}, {"KQ4HA", 100}, {"KQ4HC", 100}, {"KQ5Com", 500},
                                              {"KQ61", 200}, {"KQ61g", 200}, {"HDQ6", 200}, {"HDQ6g", 200},
                                              {"HDQ8", 200}, {"FNB61", 200}};
        for (const QString &name : kSerial) {
            // The cast gives null for a class that is not a ComDevice, so this also proves that
            // each name in kSerial belongs to that transport.
            const auto device = std::dynamic_pointer_cast<ComDevice>(make(name));
            QVERIFY(device);
            QCOMPARE(device->getCountPerGroup(), expected.value(name));
        }
        // The bare transport class has defaults of its own. Its 100 matches the KQ4 models, but it
        // says no to enableFormat, where yesNoAnswers expects yes from each serial model.
        QCOMPARE(ComDevice().getCountPerGroup(), 100);
        QCOMPARE(ComDevice().enableFormat(), false);
    }

    // Pairs a stored properties value with a custom text. In these rows the text can replace the
    // fixed name when the value is 2 or 5, but not when it is 0, 1 or absent.
    void customisedName_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QVariant>("properties"); // invalid: absent
        QTest::addColumn<QVariant>("custom");     // invalid: absent
        QTest::addColumn<QString>("expected");
        const QVariant absent;
        for (const char *cls : {"KQ5", "MirEx1Fresh", "MirEX1TH", "MirEx1THFresh", "Mirex5T", "Mirex5TE", "Mirex5TH", "Mirex5THE", "Mirex5TLE"}) {
            // The fixed name is read from a fresh device, so these rows test only whether it gets
            // replaced. Its spelling is checked by identity against models.txt.
            const QString fixed = make(cls)->deviceName().value();
            QTest::addRow("%s properties absent", cls) << QString(cls) << absent << QVariant("ACME-1") << fixed;
            QTest::addRow("%s properties 0", cls) << QString(cls) << QVariant(0) << QVariant("ACME-1") << fixed;
            QTest::addRow("%s properties 1", cls) << QString(cls) << QVariant(1) << QVariant("ACME-1") << fixed;
            QTest::addRow("%s customised", cls) << QString(cls) << QVariant(2) << QVariant("ACME-1") << QString("ACME-1");
            // An empty text still counts as a text, so the name becomes empty. Only an absent
            // text, as in the next row, falls back to the fixed name.
            QTest::addRow("%s customised empty", cls) << QString(cls) << QVariant(2) << QVariant(QString("")) << QString("");
            QTest::addRow("%s no text", cls) << QString(cls) << QVariant(2) << absent << fixed;
        }
        QTest::newRow("KQ5 fresh") << QString("KQ5") << absent << absent << QString("DE-5+");
        // MirEX1B is stricter than the classes above. With the value 2 it ignores both "ACME-1"
        // and an empty text, and it takes "MirEx1 Bio+" with the value 5 but not with 1.
        QTest::newRow("MirEX1B other text") << QString("MirEX1B") << QVariant(2) << QVariant("ACME-1") << QString("MirEx1 Bio");
        QTest::newRow("MirEX1B empty text") << QString("MirEX1B") << QVariant(2) << QVariant(QString("")) << QString("MirEx1 Bio");
        QTest::newRow("MirEX1B bio text") << QString("MirEX1B") << QVariant(5) << QVariant("MirEx1 Bio+") << QString("MirEx1 Bio+");
        QTest::newRow("MirEX1B properties 1") << QString("MirEX1B") << QVariant(1) << QVariant("MirEx1 Bio+") << QString("MirEx1 Bio");
        // Fixed-name models ignore the customisation.
        QTest::newRow("MirEX1 fixed") << QString("MirEX1") << QVariant(2) << QVariant("ACME-1") << QString("MirEx 1");
        QTest::newRow("HDQ6GPro fixed") << QString("HDQ6GPro") << QVariant(2) << QVariant("ACME-1") << QString("HDQ-6 Pro");
    }
    void customisedName()
    {
        QFETCH(QString, className);
        QFETCH(QVariant, properties);
        QFETCH(QVariant, custom);
        QFETCH(QString, expected);
        const auto device = make(className);
        // An invalid variant leaves the config field untouched, which is how absent differs from a
        // stored 0: QVariant(0) is valid and gets written.
        if (properties.isValid())
            device->config->deviceProperties = properties.toLongLong();
        if (custom.isValid())
            device->config->customizedProductModel = custom.toString();
        // Compared as an optional, so the row with an empty text needs a name that is present but
        // empty, not a missing one.
        QCOMPARE(device->deviceName(), std::optional<QString>(expected));
    }

    void unusedLimitValue_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<uint>("protolVer");
        QTest::addColumn<int>("expected");
        for (uint generation : {0u, 1u, 2u, 3u, 4u, 5u}) {
            // Generations 1 to 3 give 400, while 0, 4 and 5 give 300, so both edges of the range
            // are covered. KQ11 therefore goes from 400 at generation 3 to 300 at generation 4.
            const int byProtocol = generation >= 1 && generation <= 3 ? 400 : 300;
            QTest::addRow("Device %u", generation) << QString("Device") << generation << byProtocol;
            QTest::addRow("KQ11 %u", generation) << QString("KQ11") << generation << byProtocol;
            QTest::addRow("HDQ6GPro %u", generation) << QString("HDQ6GPro") << generation << byProtocol;
            // These four classes give 400 at each generation tried, including 0, 4 and 5, where
            // the others drop to 300.
            for (const char *cls : {"MirEx6PT", "MirEx6Pte", "MirEx8Pte", "MirEX8UTE"})
                QTest::addRow("%s %u", cls, generation) << QString(cls) << generation << 400;
        }
    }
    void unusedLimitValue()
    {
        QFETCH(QString, className);
        QFETCH(uint, protolVer);
        QFETCH(int, expected);
        const auto device = make(className);
        device->config->protolVer = protolVer;
        QCOMPARE(device->alarmNoMax(), expected);
        // The lower value must be the exact negative of the upper one, so one expected number
        // covers both: 300 also means -300.
        QCOMPARE(device->alarmNoMin(), -expected);
    }

    void secondTemperature_data()
    {
        QTest::addColumn<QVariant>("sensorType");
        QTest::addColumn<bool>("doubleTemp");
        QTest::newRow("absent") << QVariant() << false;
        // Codes 21, 23 and 25 mean two temperatures. Their neighbours 20, 22 and 24 are included
        // so that a plain range check would fail.
        for (int code : {19, 20, 21, 22, 23, 24, 25, 49})
            QTest::addRow("%d", code) << QVariant(code) << (code == 21 || code == 23 || code == 25);
    }
    void secondTemperature()
    {
        QFETCH(QVariant, sensorType);
        QFETCH(bool, doubleTemp);
        // The answer follows the stored sensor type and not the model. KQ5 says no to
        // isSuportDoubleTemp, yet with code 21 it must give the same result here as HDQ6.
        for (const char *cls : {"Device", "HDQ6", "KQ5"}) {
            const auto device = make(cls);
            if (sensorType.isValid())
                device->config->sensorType = sensorType.toLongLong();
            QCOMPARE(device->isDoubleTemp(), doubleTemp);
        }
    }

    void sensorOptions_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("key");
        QTest::addColumn<uint>("comProtolVer");
        QTest::addColumn<QList<int>>("kept");
        // The full list offered to the filter. Rows that expect it back describe models, keys or
        // generations where nothing is removed.
        const QList<int> all = {19, 21, 23, 25, 49};
        QTest::newRow("HDQ8") << QString("HDQ8") << QString("sensor") << 0u << QList<int>{19, 49};
        QTest::newRow("KQ61") << QString("KQ61") << QString("sensor") << 0u << QList<int>{19, 21, 49};
        QTest::newRow("KQ61g") << QString("KQ61g") << QString("sensor") << 0u << QList<int>{19, 21, 49};
        QTest::newRow("FNB61") << QString("FNB61") << QString("sensor") << 0u << QList<int>{19, 21, 49};
        QTest::newRow("KQ61 other key") << QString("KQ61") << QString("unit") << 0u << all;
        // For HDQ6 and HDQ6g the choice depends on comProtolVer. Generation 0 keeps 19, 21 and 49,
        // generation 1 adds 23, and generation 2 adds both 23 and 25. Generation 3 falls back to
        // the same three as generation 0.
        QTest::newRow("HDQ6 generation 0") << QString("HDQ6") << QString("sensor") << 0u << QList<int>{19, 21, 49};
        QTest::newRow("HDQ6 generation 1") << QString("HDQ6") << QString("sensor") << 1u << QList<int>{19, 21, 23, 49};
        QTest::newRow("HDQ6g generation 2") << QString("HDQ6g") << QString("sensor") << 2u << all;
        QTest::newRow("HDQ6g generation 3") << QString("HDQ6g") << QString("sensor") << 3u << QList<int>{19, 21, 49};
        QTest::newRow("KQ4 keeps all") << QString("KQ4") << QString("sensor") << 0u << all;
        QTest::newRow("HDQ6GPro keeps all") << QString("HDQ6GPro") << QString("sensor") << 0u << all;
        QTest::newRow("Device keeps all") << QString("Device") << QString("sensor") << 0u << all;
    }
    void sensorOptions()
    {
        QFETCH(QString, className);
        QFETCH(QString, key);
        QFETCH(uint, comProtolVer);
        QFETCH(QList<int>, kept);
        const auto device = make(className);
        // This is a different field from protolVer, which unusedLimitValue sets. It has to be
        // written before filterDict is called, because the filter's result depends on it.
        device->config->comProtolVer = comProtolVer;
        QList<DeviceDictEntry> options;
        for (int code : {19, 21, 23, 25, 49})
            options.append({QString::number(code), code});
        QList<int> result;
        // Only the numeric codes are collected, in the order returned, so the filter must keep the
        // original order as well as the right entries.
        for (const DeviceDictEntry &option : device->filterDict(key, options))
            result.append(option.value);
        QCOMPARE(result, kept);
        // Each of these two answers is tied to one exact generation, 1 here and 2 below. At 0 and
        // 3 both are false, and this holds for each class in the table.
        QCOMPARE(device->versionSensor(), comProtolVer == 1);
        QCOMPARE(device->versionSensor33(), comProtolVer == 2);
    }
};

CORVANE_TEST_GUILESS_MAIN(tst_ModelCatalogue)
#include "tst_modelcatalogue.moc"
