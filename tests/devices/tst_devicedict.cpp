/*
 * Exercises the device dictionary from two sources: a fixture property list with awkward tables,
 * and the shared instance with its full set. The fixture slots pin down the loading and lookup
 * rules for ordering, duplicates, loose values and missing data, while the shared-instance slots
 * check that the listed tables are present and that named getters read the right one. Slots with a
 * _data partner run once per row it adds. The last test joins the loaded tables with the
 * translation files, so a Chinese name added to a table also needs an entry in each language
 * listed there.
 */
#include "devices/DeviceDict.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

class TestDeviceDict : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void sortedListAscendsByValue();
    void firstEntryWinsForEqualValues();
    void valuesAreReadAsIntegers_data();
    void valuesAreReadAsIntegers();
    void missingTableOrCode();
    void missingFileLeavesEveryTableEmpty();

    void resourceHoldsEveryTable_data();
    void resourceHoldsEveryTable();
    void namedGetters_data();
    void namedGetters();
    void unitTablesDoNotOverlap();
    void everyChineseNameIsTranslated_data();
    void everyChineseNameIsTranslated();

private:
    // Created in initTestCase, which Qt Test runs before the other slots, so they use it without a
    // null check.
    DeviceDict *fixture = nullptr;
};

void TestDeviceDict::initTestCase()
{
    TestSupport::initTestApplication();
    fixture = new DeviceDict(TestSupport::testDataPath(QStringLiteral("devices/data/DeviceDictFixture.plist")));
}

void TestDeviceDict::sortedListAscendsByValue()
{
    const auto list = fixture->getDictArray(QStringLiteral("Unordered"));
    QVERIFY(list.has_value());
    QCOMPARE(list->size(), 3);
    QCOMPARE(list->at(0), (DeviceDictEntry{QStringLiteral("一"), 1}));
    QCOMPARE(list->at(1), (DeviceDictEntry{QStringLiteral("二"), 2}));
    QCOMPARE(list->at(2), (DeviceDictEntry{QStringLiteral("三"), 3}));
    // The loaded table itself keeps the resource order.
    QCOMPARE(fixture->dicts().value(QStringLiteral("Unordered")).first().value, 3);

    // A table that exists but holds nothing gives an empty list, while an unknown table gives no
    // list at all (see missingTableOrCode).
    const auto empty = fixture->getDictArray(QStringLiteral("Empty"));
    QVERIFY(empty.has_value());
    QVERIFY(empty->isEmpty());
}

void TestDeviceDict::firstEntryWinsForEqualValues()
{
    QCOMPARE(fixture->getDictValue(QStringLiteral("Duplicates"), 5), QStringLiteral("first"));
}

void TestDeviceDict::valuesAreReadAsIntegers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    QTest::newRow("numeric text") << "text" << 19;
    QTest::newRow("non-numeric text reads 0") << "word" << 0;
    QTest::newRow("real is truncated") << "real" << 7;
    QTest::newRow("negative integer") << "negative" << -3;
    // A missing value and non-numeric text both come out as 0, so after loading neither can be
    // told from a genuine code 0.
    QTest::newRow("missing value reads 0") << "missing" << 0;
}

void TestDeviceDict::valuesAreReadAsIntegers()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    const auto entries = fixture->dicts().value(QStringLiteral("LooseValues"));
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const DeviceDictEntry &e) { return e.name == name; });
    // QVERIFY leaves the function on failure, so the end iterator is not dereferenced below.
    QVERIFY(it != entries.end());
    QCOMPARE(it->value, value);
}

void TestDeviceDict::missingTableOrCode()
{
    QVERIFY(!fixture->getDictArray(QStringLiteral("NoSuchTable")).has_value());
    QCOMPARE(fixture->getDictValue(QStringLiteral("NoSuchTable"), 1), QString());
    QCOMPARE(fixture->getDictValue(QStringLiteral("Unordered"), 4), QString());
    QCOMPARE(DeviceDict::sharedInstance()->getStartType(99), QString());
    // A null and an empty QString compare equal, so the check above passes for either; this one
    // requires the unknown code to give an empty string that is not null.
    QVERIFY(!DeviceDict::sharedInstance()->getStartType(99).isNull());
}

void TestDeviceDict::missingFileLeavesEveryTableEmpty()
{
    const DeviceDict none(QStringLiteral("/nonexistent/DeviceProperty.plist"));
    QVERIFY(none.dicts().isEmpty());
    QCOMPARE(none.getTempUnits(0), QString());
    QVERIFY(!none.getDictArray(QStringLiteral("TempUnits")).has_value());

    // Not a property list at all: treated like a missing file.
    const DeviceDict garbage(TestSupport::testDataPath(QStringLiteral("devices/tst_devicedict.cpp")));
    QVERIFY(garbage.dicts().isEmpty());
}

void TestDeviceDict::resourceHoldsEveryTable_data()
{
    QTest::addColumn<QString>("key");
    const char *keys[] = {
        "StartType", "TempUnits", "StopModeActual", "DeviceStatus", "ComDeviceStatus", "DeviceSwitch",
        "ComDeviceSwitch", "StopMode", "SensorTypeHDQ6Pro", "ProbeType", "SensorTypeHDQ8A", "DateFormat",
        "TimeFormat", "COMTempUnit", "AlarmTone", "StoreMode", "StoreModeUSB", "SensorType", "BackLight",
        "Language", "StopByKey", "AlarmInterval", "AlarmInterval6Pro", "DailyExtremum", "DailyExtremum6Pro",
        "DaylightSaving", "DeviceSwitch6Pro", "KeyPromptTone", "LanguageOnlyChinese", "LedFlashing",
        "OverrunIntervalLow", "RecordMode", "ShowTime", "StartDelayHDQ6Pro", "USBStop", "AlarmType",
        "COMShowTime"};
    // Each key becomes a row of its own, so one broken table is reported by name and the others
    // are still checked. A table not listed above goes unchecked here.
    for (const char *key : keys)
        QTest::newRow(key) << QString::fromLatin1(key);
}

void TestDeviceDict::resourceHoldsEveryTable()
{
    QFETCH(QString, key);
    const auto list = DeviceDict::sharedInstance()->getDictArray(key);
    QVERIFY(list.has_value());
    QVERIFY(!list->isEmpty());
    // The set drops repeated values, so its size falls below the list's when two entries share
    // one: values 1, 2, 2 give a set of 2 against a list of 3.
    QSet<qint32> values;
    for (const DeviceDictEntry &entry : *list) {
        QVERIFY2(!entry.name.isEmpty(), qPrintable(key));
        values.insert(entry.value);
    }
    // Pop-up menus select by value: a value used twice would make one entry unreachable.
    QCOMPARE(values.size(), list->size());
}

void TestDeviceDict::namedGetters_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // The getters run while the rows are built, so each row carries a finished string and the test
    // body only compares two strings.
    const DeviceDict *d = DeviceDict::sharedInstance();
    QTest::newRow("USB Celsius") << d->getTempUnits(0) << "℃";
    QTest::newRow("USB Fahrenheit") << d->getTempUnits(1) << "℉";
    // Codes only have meaning within their table: 19 is Fahrenheit here, but switched on in the
    // serial switch table and loop storage in the storage table.
    QTest::newRow("serial Fahrenheit 19") << d->getComTempUnits(19) << "℉";
    QTest::newRow("serial Celsius 49") << d->getComTempUnits(49) << "℃";
    QTest::newRow("date pattern 0") << d->getDateFormat(0) << "yyyy-MM-dd";
    QTest::newRow("time pattern 0") << d->getTimeFormat(0) << "HH:mm:ss";
    QTest::newRow("timed start 2") << d->getStartType(2) << "定时启动";
    QTest::newRow("delayed start 1") << d->getStartType(1) << "延时启动";
    QTest::newRow("serial switch on 19") << d->getComDeviceSwitch(19) << "开启";
    QTest::newRow("serial switch off 49") << d->getComDeviceSwitch(49) << "关闭";
    QTest::newRow("USB switch on") << d->getDeviceSwitch(1) << "开启";
    QTest::newRow("serial loop storage 19") << d->getStorageMode(19) << "循环存储";
    QTest::newRow("Pro loop storage 1") << d->getStorageModeUSB(1) << "循环存储";
    QTest::newRow("USB stopped 9") << d->getDeviceStatus(9) << "已停止";
    QTest::newRow("USB recording 7") << d->getDeviceStatus(7) << "记录中";
    QTest::newRow("serial recording 1") << d->getComDeviceStatus(1) << "记录中";
    QTest::newRow("serial stopped 2") << d->getComDeviceStatus(2) << "已停止";
    QTest::newRow("external probe") << d->getProbeType(1) << "外置";
    QTest::newRow("HDQ-8A reads its own table") << d->getProbeTypeHDQ8A(2) << "外置PT100";
    QTest::newRow("second temperature sensor 21") << d->getSensorType(21) << "外置温度探头";
    QTest::newRow("key stop allowed") << d->getStopByKey(1) << "允许";
    QTest::newRow("stop mode both") << d->getStopMode(3) << "按键停止/软件停止";
    QTest::newRow("stopped by key") << d->getStopModeActual(1) << "按键停止";
    QTest::newRow("Pro sensor") << d->getSensorTypeHDQ6Pro(0) << "内置温湿度传感器";
    QTest::newRow("alarm tone off") << d->getAlarmTone(0) << "关闭";
    QTest::newRow("backlight always") << d->getBackLight(15) << "常亮";
    QTest::newRow("PDF language") << d->getLanguage(1) << "英文";
}

void TestDeviceDict::namedGetters()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestDeviceDict::unitTablesDoNotOverlap()
{
    // Readers take the USB unit name first and fall back to the serial table only when it
    // is empty: a serial code present in the USB table would hide the serial name.
    const DeviceDict *d = DeviceDict::sharedInstance();
    // For example, code 19 finds nothing in the USB table, so the reader falls back and shows the
    // serial name ℉. The reverse is checked too: the USB codes 0 and 1 are absent from the serial
    // table.
    QCOMPARE(d->getTempUnits(19), QString());
    QCOMPARE(d->getTempUnits(49), QString());
    QCOMPARE(d->getComTempUnits(0), QString());
    QCOMPARE(d->getComTempUnits(1), QString());
}

// Parses a .strings file line by line into original and translated text. A file that cannot be
// opened gives an empty table, which the caller has to treat as a failure.
static QHash<QString, QString> readStrings(const QString &path)
{
    QHash<QString, QString> table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return table;
    // A quoted part is a run of ordinary characters or backslash pairs, so an escaped quote does
    // not end it. The pattern covers the whole line, which skips comments, blank lines and entries
    // spread over several lines. Escapes are captured as written, not decoded.
    static const QRegularExpression line(QString::fromUtf8(R"re(^\s*"((?:[^"\\]|\\.)*)"\s*=\s*"((?:[^"\\]|\\.)*)"\s*;\s*$)re"));
    for (const QString &text : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const auto m = line.match(text);
        if (m.hasMatch())
            table.insert(m.captured(1), m.captured(2));
    }
    return table;
}

void TestDeviceDict::everyChineseNameIsTranslated_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("es") << "es";
    QTest::newRow("pt") << "pt";
}

void TestDeviceDict::everyChineseNameIsTranslated()
{
    QFETCH(QString, language);
    const auto strings = readStrings(TestSupport::sourcePath(QStringLiteral("resources/translations/%1/deviceproperty.strings").arg(language)));
    // Catches an unreadable file here, before it would show up as a missing translation.
    QVERIFY(!strings.isEmpty());
    // Names without a Han character, such as ℃ or yyyy-MM-dd, are skipped and need no entry.
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    const auto &tables = DeviceDict::sharedInstance()->dicts();
    for (auto it = tables.constBegin(); it != tables.constEnd(); ++it) {
        for (const DeviceDictEntry &entry : it.value()) {
            if (!entry.name.contains(han))
                continue;
            // value() gives an empty string for an absent key, so a missing entry and a blank
            // translation fail alike. The message names the table and the entry.
            QVERIFY2(!strings.value(entry.name).isEmpty(),
                     qPrintable(QStringLiteral("%1: %2").arg(it.key(), entry.name)));
        }
    }
}

CORVANE_TEST_GUILESS_MAIN(TestDeviceDict)
#include "tst_devicedict.moc"
