// The drawing operations in page coordinates (origin bottom left), the duration texts, and
// the repair of the fonts' text maps.

#include "PdfInspection.h"

#include "reports/pdf/PDFCreator.h"
#include "reports/pdf/PdfDocument.h"
#include "reports/pdf/PdfProtection.h"
#include "reports/pdf/PdfToUnicode.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace Inspect = PdfInspection;

class tst_PdfPrimitives : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void durations_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("delay");
        QTest::addColumn<QString>("time");
        QTest::newRow("zero") << qint64(0) << "0D 0H 0M 0S" << "0D 0H 0M 0S";
        QTest::newRow("an hour, a minute, a second") << qint64(3661) << "0D 1H 1M 1S" << "0D 1H 1M 1S";
        QTest::newRow("a day more") << qint64(90061) << "1D 1H 1M 1S" << "1D 1H 1M 1S";
        QTest::newRow("negative") << qint64(-1) << "" << QString();
    }
    void durations()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, time);
        QTEST(PDFCreator::formatDelay(seconds), "delay");
        if (!time.isNull())
            QCOMPARE(PDFCreator::formatTime(seconds), time);
    }

    void endOfDay()
    {
        QCOMPARE(PDFCreator::formatterDate(QDateTime(QDate(2024, 2, 29), QTime(8, 15))),
                 QStringLiteral("2024-02-29 23:59:59"));
    }

    // Bars are filled rectangles: a horizontal one grows upwards from its first point, a
    // vertical one to the right, whichever way its second point lies.
    void bars()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("bars.pdf"));
        PdfDocument document;
        document.beginPage();
        document.canvas().drawHLine(QPointF(65, 780), QPointF(535, 780), 18, Qt::red);
        document.canvas().drawVLine(QPointF(159, 700), QPointF(143, 50), 4, Qt::blue);
        const int oneLine = document.canvas().drawTextUpwards(QStringLiteral("Probe 1"), Qt::black, 10,
                                                              QPointF(300, 400), 200);
        QVERIFY(document.finish({}, pdf));

        const QImage page = Inspect::render(pdf, 1, 72);
        QCOMPARE(page.size(), QSize(595, 842));
        const auto at = [&](int x, int y) { return page.pixelColor(x, 842 - y); };
        QCOMPARE(at(66, 781), QColor(Qt::red));
        QCOMPARE(at(534, 797), QColor(Qt::red));
        QCOMPARE(at(64, 790), QColor(Qt::white));
        QCOMPARE(at(536, 790), QColor(Qt::white));
        QCOMPARE(at(300, 779), QColor(Qt::white));
        QCOMPARE(at(300, 799), QColor(Qt::white));
        QCOMPARE(at(160, 51), QColor(Qt::blue));
        QCOMPARE(at(160, 699), QColor(Qt::blue));
        QCOMPARE(at(160, 48), QColor(Qt::white));
        QCOMPARE(at(157, 400), QColor(Qt::white));

        // One line of text: its height is the font's line height and it sits just above y.
        QVERIFY2(oneLine >= 10 && oneLine <= 16, qPrintable(QString::number(oneLine)));
        const Inspect::Word word = Inspect::findWord(Inspect::words(pdf, 1), QStringLiteral("Probe"));
        QCOMPARE(qRound(word.left()), 300);
        QVERIFY2(word.bottomUp() > 400 && word.bottomUp() < 406, qPrintable(QString::number(word.bottomUp())));
    }

    // The document is written beside the destination and renamed into place: a document
    // that cannot be protected leaves the earlier file, and no stray file, behind.
    void protectionFailureKeepsEarlierFile()
    {
        QTemporaryDir dir;
        const QString destination = dir.filePath(QStringLiteral("report.pdf"));
        {
            QFile f(destination);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier report");
        }
        QString error;
        QVERIFY(!writeProtectedPdf(QByteArray("%PDF-1.4 damaged"), {}, destination, &error));
        QVERIFY(error.contains(QStringLiteral("report.pdf")));
        QFile f(destination);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("earlier report"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.pdf")});
    }

    // The map below is what the drawing library writes: glyph codes on the left, the text
    // they stand for on the right. Radicals become ideographs; codes, other characters
    // (℃ among them) and counting ranges stay as they are.
    void textMap()
    {
        const QByteArray in = "/CMapType 2 def\n"
                              "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
                              "3 beginbfrange\n"
                              "<0000> <0000> <0000>\n"
                              "<0001> <0004> [<6570> <2F42> <2103> <2F24>]\n"
                              "<2F00> <2F01> <2F00>\n"
                              "endbfrange\n"
                              "2 beginbfchar\n"
                              "<2F24> <2F24>\n"
                              "<0010> <00410042>\n"
                              "endbfchar\n";
        const QByteArray out = "/CMapType 2 def\n"
                               "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
                               "3 beginbfrange\n"
                               "<0000> <0000> <0000>\n"
                               "<0001> <0004> [<6570> <6587> <2103> <5927>]\n"
                               "<2F00> <2F01> <2F00>\n"
                               "endbfrange\n"
                               "2 beginbfchar\n"
                               "<2F24> <5927>\n"
                               "<0010> <00410042>\n"
                               "endbfchar\n";
        QCOMPARE(PdfToUnicode::withIdeographs(in), out);
        QCOMPARE(PdfToUnicode::withIdeographs(out), out);
    }
};

QTEST_MAIN(tst_PdfPrimitives)
#include "tst_pdfprimitives.moc"
