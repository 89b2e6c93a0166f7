/*
 * Checks how a data set's name becomes a folder name and which data file a row is opened from. The
 * first test runs names through RecordFolder and confirms that the resulting path lies directly in
 * the report folder. The second creates files in such a folder and asks HistoryOpening for the
 * path before and after they exist, removing the folder at both ends.
 */
#include "cloud/RecordFolder.h"
#include "pages/history/jobs/HistoryOpening.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

class TestHistoryCsfPath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        QStandardPaths::setTestModeEnabled(true);
    }

    void namesBecomeOneComponent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("component");
        QTest::newRow("plain") << u"SN1_20240301"_s << u"SN1_20240301"_s;
        // A dot followed by another dot becomes an underscore, and so does a slash: each "../"
        // turns into "_._", which gives "_.__._x".
        QTest::newRow("climbing out") << u"../../x"_s << u"_.__._x"_s;
        QTest::newRow("backslashes") << u"..\\evil"_s << u"_._evil"_s;
        QTest::newRow("hidden") << u".profile"_s << u"_profile"_s;
        QTest::newRow("dots in a row") << u"v1...2.csf"_s << u"v1__.2.csf"_s;
        QTest::newRow("single dots stay") << u"trip.7.csf"_s << u"trip.7.csf"_s;
        // The dot rule alone would leave "_.", but a name of nothing but these two dots gets the
        // same fallback as an empty one.
        QTest::newRow("dot dot") << u".."_s << u"default"_s;
        QTest::newRow("empty") << QString() << u"default"_s;
        QTest::newRow("control characters") << QStringView(u"a\nb\x01" u"c").toString() << u"a〈U+000A〉b〈U+0001〉c"_s;
        QTest::newRow("absolute") << u"/etc/passwd"_s << u"_etc_passwd"_s;
        // "gpj.exe" would show as "exe.jpg": the override is named by its code, as wherever the
        // name is shown, so two names that differ by it never give one file.
        QTest::newRow("right-to-left override") << u"\u202Egpj.exe"_s << u"〈U+202E〉gpj.exe"_s;
        QTest::newRow("isolates and marks") << u"a\u2067b\u200Fc\u200Bd"_s << u"a〈U+2067〉b〈U+200F〉c〈U+200B〉d"_s;
        // The opening bracket is itself replaced by its code, so typed text cannot end up equal to
        // the code of a real override.
        QTest::newRow("a code typed") << u"〈U+202E〉x"_s << u"〈U+3008〉U+202E〉x"_s;
        QTest::newRow("Persian ZWNJ kept") << u"\u0645\u06CC\u200C\u062E"_s << u"\u0645\u06CC\u200C\u062E"_s;
        QTest::newRow("emoji ZWJ kept") << u"\U0001F469\u200D\U0001F4BB"_s << u"\U0001F469\u200D\U0001F4BB"_s;
        // The code for U+202E takes eight characters. The cut drops it whole instead of leaving a
        // piece behind the 190 letters.
        QTest::newRow("long, not inside a code") << (u"a"_s.repeated(190) + u"\u202Eb"_s) << u"a"_s.repeated(190);
        // The emoji takes two UTF-16 units, and the cut after 197 letters leaves no lone half.
        QTest::newRow("long, not inside a surrogate pair") << (u"a"_s.repeated(197) + u"😀b"_s) << u"a"_s.repeated(197);
    }

    void namesBecomeOneComponent()
    {
        QFETCH(QString, name);
        QFETCH(QString, component);
        QCOMPARE(RecordFolder::safeComponent(name), component);
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The parent must be exactly this folder, so a name can add one level and not climb out.
        QCOMPARE(QFileInfo(RecordFolder::pathFor(name)).dir().absolutePath(),
                 QDir(documents).absoluteFilePath(u"Corvane/pdf"_s));
    }

    // "<name>.csf" wins over "<name>_<logid>.csf"; asking creates no folder.
    void csfFileOfARow()
    {
        HistoryRow row;
        row.logName = u"../cargo"_s;
        row.logid = u"id-1"_s;
        const QString folder = RecordFolder::pathFor(row.logName);
        // A folder left by an earlier run would spoil both checks that follow.
        QDir(folder).removeRecursively();
        // With neither file present, the answer is the name that includes the log id.
        QCOMPARE(HistoryOpening::csfFilePath(row), QDir(folder).filePath(u"_._cargo_id-1.csf"_s));
        QVERIFY(!QFileInfo::exists(folder));

        QVERIFY(QDir().mkpath(folder));
        // The files stay empty, because their presence alone decides which path is given.
        for (const QString &file : {u"_._cargo.csf"_s, u"_._cargo_id-1.csf"_s}) {
            QFile f(QDir(folder).filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(HistoryOpening::csfFilePath(row), QDir(folder).filePath(u"_._cargo.csf"_s));
        QDir(folder).removeRecursively();
    }
};

CORVANE_TEST_MAIN(TestHistoryCsfPath)
#include "tst_historycsfpath.moc"
