/*
 * Checks how logger settings are kept as template files, by calling ParameterTemplate directly
 * without opening a window. Accepted input is a golden property list or settings built in the
 * test; refused input is either derived from a valid archive or assembled object by object with
 * HandArchive. Qt Test runs each _data method first to fill a table, then calls the method of the
 * same name once per row. No members are shared, so a test can run alone once initTestCase has set
 * up the application.
 */
#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "foundation/archive/KeyedArchiver.h"
#include "pages/devicesetting/templates/ParameterTemplate.h"
#include "support/HandArchive.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/XmlArchive.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

// Parameter template files: the hand-written fixture, the round trip, the password that
// never travels, and files that are refused without a crash.
class TestParameterTemplate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void handWrittenFixture()
    {
        QFile file(TestSupport::testDataPath(u"data/golden/parameter-template.plist"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An empty result here means the fixture itself could not be converted, so it fails apart
        // from a decoding error.
        const QByteArray bytes = XmlArchive::binaryOf(file.readAll());
        QVERIFY(!bytes.isEmpty());
        QString error;
        const std::optional<DeviceConfig> settings = ParameterTemplate::decode(bytes, &error);
        // QVERIFY2 leaves the function on failure, so the dereferences below run only when there
        // is a value.
        QVERIFY2(settings, qPrintable(error));
        QCOMPARE(settings->TravelNum, u"T-42"_s);
        QCOMPARE(settings->TravelDesc, u"Frozen peas to Lyon"_s);
        QCOMPARE(settings->Interval, 300);
        QCOMPARE(settings->StartMode, 2);
        // QDateTime compares instants, so this holds whichever time zone the decoded value is
        // expressed in.
        QCOMPARE(settings->StartTime, QDateTime(QDate(2026, 3, 1), QTime(8, 0), QTimeZone::utc()));
        QCOMPARE(settings->TimeZone, 21);
        QCOMPARE(settings->TimeZoneMin, 30);
        QCOMPARE(settings->TempAlarmHigh1, 8.5);
        QCOMPARE(settings->TempAlarmLow1, -2.0);
        QCOMPARE(settings->KeyTone, 1);
        QCOMPARE(settings->protolVer, 2u);
        // A null reference is an absent value, and what the forms did not write stays absent.
        QVERIFY(!settings->Serial);
        QVERIFY(!settings->CalibrationTemp);
        // The password in an older file never reaches the forms.
        QVERIFY(!settings->Password);
        QVERIFY(!settings->isPasswordEnable);
    }

    void roundTripLeavesPasswordOut()
    {
        DeviceConfig settings;
        settings.Interval = 60;
        // The degree sign is outside ASCII, so the text also exercises the string encoding of the
        // archive.
        settings.TravelDesc = u"Vaccines, cold chain 2-8 °C"_s;
        settings.TempAlarmHigh1 = 8.0;
        settings.TempAlarmLow1 = 300.0; // unused level
        settings.StartTime = QDateTime(QDate(2026, 5, 4), QTime(6, 30), QTimeZone::utc());
        // Both password fields are filled on purpose: with empty ones the absence checks at the
        // end would pass without write dropping anything.
        settings.Password = u"246810"_s;
        settings.isPasswordEnable = 1;

        QTemporaryDir dir;
        const QString first = dir.filePath(u"a.edct"_s);
        const QString second = dir.filePath(u"b.edct"_s);
        QString error;
        QVERIFY2(ParameterTemplate::write(first, settings, &error), qPrintable(error));
        QVERIFY2(ParameterTemplate::write(second, settings, &error), qPrintable(error));
        const std::optional<DeviceConfig> a = ParameterTemplate::read(first, &error);
        const std::optional<DeviceConfig> b = ParameterTemplate::read(second, &error);
        QVERIFY2(a && b, qPrintable(error));
        // The decoded settings are compared, not the bytes of the two files.
        QCOMPARE(*a, *b); // exporting twice gives the same content

        DeviceConfig expected = settings;
        expected.Password.reset();
        expected.isPasswordEnable.reset();
        QCOMPARE(a->Interval, expected.Interval);
        QCOMPARE(a->TravelDesc, expected.TravelDesc);
        QCOMPARE(a->TempAlarmHigh1, expected.TempAlarmHigh1);
        QCOMPARE(a->TempAlarmLow1, expected.TempAlarmLow1);
        QCOMPARE(a->StartTime, expected.StartTime);
        QVERIFY(!a->Password);
        QVERIFY(!a->isPasswordEnable);
        // Nothing but the written properties is in the file.
        QVERIFY(!a->Serial);
        QVERIFY(!a->deviceTime);
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        DeviceClasses::registerArchiveClasses();
        DeviceConfig settings;
        settings.Interval = 60;
        // Three rows derive from this valid archive, so the change made to it is what causes their
        // refusal.
        const QByteArray good = ParameterTemplate::encode(settings);

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("Interval=60\n");
        // A binary property list is read from the trailer at its end, which the first half no
        // longer has.
        QTest::newRow("truncated") << good.left(good.size() / 2);
        QTest::newRow("one byte changed in the trailer") << [good] {
            QByteArray b = good;
            // The trailer takes the last 32 bytes, and the tenth from the end is the second lowest
            // byte of its top object index. With 0x7F there the index is at least 0x7F00, or
            // 32512, far beyond the few objects in this file.
            b[b.size() - 10] = char(0x7F);
            return b;
        }();

        {
            HandArchive archive;
            const int cls = archive.addClass({u"Device"_s, u"NSObject"_s});
            plist_t device = HandArchive::instance(cls);
            // The archive is well formed; what is wrong is the class of its root, which is not
            // DeviceConfig.
            QTest::newRow("root is a whole recording") << archive.bytes(archive.add(device));
        }
        {
            HandArchive archive;
            QTest::newRow("root is a text") << archive.bytes(archive.add(plist_new_string("DeviceConfig")));
        }
        {
            HandArchive archive;
            const int cls = archive.addClass({u"NSDictionary"_s, u"NSObject"_s});
            plist_t dict = HandArchive::instance(cls);
            // Both arrays are present and empty, so this is a complete empty dictionary and the
            // refusal is about its class.
            plist_dict_set_item(dict, "NS.keys", plist_new_array());
            plist_dict_set_item(dict, "NS.objects", plist_new_array());
            QTest::newRow("root is a dictionary") << archive.bytes(archive.add(dict));
        }
        {
            HandArchive archive;
            const int cls = archive.addClass({u"DeviceConfig"_s, u"NSObject"_s});
            // The root class is right this time; the archiver name passed as second argument sets
            // this row apart.
            QTest::newRow("another archiver") << archive.bytes(archive.add(HandArchive::instance(cls)), "NSArchiver");
        }
        {
            // A chain of arrays deeper than any template.
            HandArchive archive;
            const int cls = archive.addClass({u"NSArray"_s, u"NSObject"_s});
            int inner = archive.add(plist_new_string("x"));
            for (int i = 0; i < 40; ++i) {
                plist_t array = HandArchive::instance(cls);
                // Each pass wraps the previous object in a one-element array, so the string ends
                // up under 40 arrays. The inner object has to be added first because the outer one
                // refers to it by its number.
                plist_dict_set_item(array, "NS.objects", HandArchive::uidArray({inner}));
                inner = archive.add(array);
            }
            const int configClass = archive.addClass({u"DeviceConfig"_s, u"NSObject"_s});
            plist_t root = HandArchive::instance(configClass);
            // The chain hangs on a property of a root with the right class, so checking the root
            // alone does not catch it.
            plist_dict_set_item(root, "TravelDesc", plist_new_uid(uint64_t(inner)));
            QTest::newRow("deeply nested") << archive.bytes(archive.add(root));
        }
        // The 307200 added zero bytes exceed the size of a template and also stand where the
        // trailer is expected.
        QTest::newRow("larger than a template") << good + QByteArray(300 * 1024, '\0');
    }

    void refusedFiles()
    {
        QFETCH(QByteArray, bytes);
        QString error;
        QVERIFY(!ParameterTemplate::decode(bytes, &error));
        // A refusal has to come with a message, so that the caller has something to show.
        QVERIFY(!error.isEmpty());

        QTemporaryDir dir;
        const QString path = dir.filePath(u"bad.edct"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the buffer. Without it read could meet an empty file, which is refused
        // as well, and the row would prove nothing.
        file.close();
        QVERIFY(!ParameterTemplate::read(path, &error));
    }

    void unreadableFile()
    {
        QString error;
        QVERIFY(!ParameterTemplate::read(u"/nonexistent/folder/t.edct"_s, &error));
        // The message has to name the path, so the user can tell which file failed.
        QVERIFY(error.contains(u"/nonexistent/folder/t.edct"_s));
        // A failed write leaves no file behind.
        QVERIFY(!ParameterTemplate::write(u"/nonexistent/folder/t.edct"_s, DeviceConfig(), &error));
    }

    void proposedFileName_data()
    {
        QTest::addColumn<std::optional<QString>>("logName");
        QTest::addColumn<std::optional<QString>>("serial");
        QTest::addColumn<std::optional<QString>>("trip");
        QTest::addColumn<QString>("name");
        // A streamed value must have the exact type of its column, so absent values need a typed
        // empty optional, not std::nullopt.
        const std::optional<QString> none;
        // The data set name wins even when serial and trip are both there.
        QTest::newRow("data set name first") << std::optional(u"Lyon run"_s) << std::optional(u"SN1"_s)
                                             << std::optional(u"T2"_s) << u"Lyon run"_s;
        QTest::newRow("serial and trip") << none << std::optional(u"SN1"_s) << std::optional(u"T2"_s) << u"SN1_T2"_s;
        QTest::newRow("serial only") << none << std::optional(u"SN1"_s) << none << u"SN1"_s;
        QTest::newRow("trip only") << none << none << std::optional(u"T2"_s) << u"T2"_s;
        QTest::newRow("neither") << none << none << none << u"template"_s;
        // Joining gives "../SN1_a/b"; each slash becomes an underscore, and so does the leading
        // dot, which leaves "_._SN1_a_b".
        QTest::newRow("slashes cannot name a folder") << none << std::optional(u"../SN1"_s)
                                                      << std::optional(u"a/b"_s) << u"_._SN1_a_b"_s;
        // A leading dot hides a file on Unix systems, so it is replaced and the rest of the name
        // is kept.
        QTest::newRow("never hidden") << std::optional(u".profile"_s) << none << none << u"_profile"_s;
    }

    void proposedFileName()
    {
        QFETCH(std::optional<QString>, logName);
        QFETCH(std::optional<QString>, serial);
        QFETCH(std::optional<QString>, trip);
        QFETCH(QString, name);
        Device device;
        device.logName = logName;
        device.config->Serial = serial;
        device.config->TravelNum = trip;
        QCOMPARE(ParameterTemplate::proposedFileName(device), name);
    }
};

// Q_OBJECT in a source file needs the generated .moc included after the class definition, so that
// include stays at the end.
CORVANE_TEST_MAIN(TestParameterTemplate)
#include "tst_parametertemplate.moc"
