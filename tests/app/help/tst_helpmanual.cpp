#include "app/help/HelpManual.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The text without its layout: the PDF breaks lines where the page ends and draws list
// marks, the source marks headings and list items.
QString withoutLayout(const QString &text)
{
    QString kept;
    for (const QString &raw : text.split(u'\n')) {
        QString line = raw.trimmed();
        if (line.startsWith(u"## "_s))
            line = line.mid(3);
        else if (line.startsWith(u"# "_s))
            line = line.mid(2);
        else if (line.startsWith(u"- "_s))
            line = line.mid(2);
        kept += line;
    }
    kept.remove(QRegularExpression(u"\\s"_s));
    // Bullets drawn by the layout; hyphens, which the text extraction drops where a
    // hyphenated word ends a line.
    kept.remove(u'•');
    kept.remove(u'-');
    return kept;
}

} // namespace

// The manuals shipped with the program read back as the text they were drawn from, so that
// they can be searched and copied: no look-alike code points in place of the ideographs.
class tst_HelpManual : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            QFAIL("pdftotext (poppler-utils) is not installed");
    }

    void textLayerMatchesTheSource_data()
    {
        QTest::addColumn<bool>("languageZh");
        QTest::addColumn<QString>("source");
        QTest::newRow("English") << false << u"docs/help/help.en.txt"_s;
        QTest::newRow("Chinese") << true << u"docs/help/help.zh.txt"_s;
    }
    void textLayerMatchesTheSource()
    {
        QFETCH(bool, languageZh);
        QFETCH(QString, source);
        QFile text(TestSupport::sourcePath(source));
        QVERIFY2(text.open(QIODevice::ReadOnly), qPrintable(text.fileName()));
        const HelpManual::Document manual = HelpManual::documentFile(languageZh);
        QVERIFY2(manual.path, qPrintable(manual.error));
        QProcess pdftotext;
        pdftotext.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, *manual.path, u"-"_s});
        QVERIFY(pdftotext.waitForFinished(60000));
        QCOMPARE(pdftotext.exitCode(), 0);
        QString drawn = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QString expected = QString::fromUtf8(text.readAll());
        drawn = withoutLayout(drawn);
        expected = withoutLayout(expected);
        if (drawn != expected) {
            qsizetype at = 0;
            while (at < drawn.size() && at < expected.size() && drawn.at(at) == expected.at(at))
                ++at;
            QFAIL(qPrintable(u"the manual reads \"%1\" where its source says \"%2\""_s.arg(drawn.mid(at, 20), expected.mid(at, 20))));
        }
    }
};

CORVANE_TEST_MAIN(tst_HelpManual)
#include "tst_helpmanual.moc"
