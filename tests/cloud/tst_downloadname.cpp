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
        // "gpj.exe" would show as "exe.jpg".
        QTest::newRow("right-to-left override") << u"\u202Egpj.exe"_s << u"_gpj.exe"_s;
        QTest::newRow("isolates, marks and zero width") << u"a\u2066b\u200Ec\u200Bd.pdf"_s << u"a_b_c_d.pdf"_s;
        QTest::newRow("controls") << u"a\nb\u0085c"_s << u"a_b_c"_s;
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
