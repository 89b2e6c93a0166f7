#include "cloud/FileDownload.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The name a downloaded file is saved under comes from the server: one plain file name.
class tst_DownloadName : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void serverNamesBecomePlainFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("saved");
        QTest::newRow("plain") << u"报告 1.pdf"_s << u"报告 1.pdf"_s;
        QTest::newRow("separators") << u"../a/b\\c:d"_s << u"_a_b_c_d"_s;
        // "gpj.exe" would show as "exe.jpg"; the override is named by its code, as in every list.
        QTest::newRow("right-to-left override") << u"\u202Egpj.exe"_s << u"〈U+202E〉gpj.exe"_s;
        QTest::newRow("isolates, marks and zero width")
            << u"a\u2066b\u200Ec\u200Bd.pdf"_s << u"a〈U+2066〉b〈U+200E〉c〈U+200B〉d.pdf"_s;
        QTest::newRow("controls") << u"a\nb\u0085c"_s << u"a〈U+000A〉b〈U+0085〉c"_s;
        QTest::newRow("Persian ZWNJ kept") << u"\u0645\u06CC\u200C\u062E.pdf"_s << u"\u0645\u06CC\u200C\u062E.pdf"_s;
        QTest::newRow("emoji ZWJ kept") << u"\U0001F469\u200D\U0001F4BB.pdf"_s << u"\U0001F469\u200D\U0001F4BB.pdf"_s;
        // Cut at 200 bytes between whole characters: "a" and 49 emoji of 4 bytes fill 197, the
        // 50th does not fit, and no half of one is left.
        QTest::newRow("long, by whole characters") << (u"a"_s + u"😀"_s.repeated(60)) << (u"a"_s + u"😀"_s.repeated(49));
        QTest::newRow("nothing left") << u"..."_s << u"fallback"_s;
    }
    void serverNamesBecomePlainFileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, saved);
        QCOMPARE(FileDownload::safeFileName(name, u"fallback"_s), saved);
    }
};

CORVANE_TEST_MAIN(tst_DownloadName)
#include "tst_downloadname.moc"
