// The drawing operations in page coordinates (origin bottom left), the duration texts, and
// the repair of the fonts' text maps.

#include "PdfInspection.h"

#include "foundation/i18n/LocalizedStringManager.h"
#include "reports/pdf/PDFCreator.h"
#include "reports/pdf/PdfCanvas.h"
#include "reports/pdf/PdfDocument.h"
#include "reports/pdf/PdfProtection.h"
#include "reports/pdf/PdfToUnicode.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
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
        QVERIFY2(error.startsWith(QStringLiteral("无法加密PDF文件")), qPrintable(error));
        QFile f(destination);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("earlier report"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.pdf")});
    }

    // Failures read in the interface language, like those of the other writers.
    void failureMessagesAreTranslated_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("destination"); // in the test folder
        QTest::addColumn<QString>("message");
        QTest::newRow("damaged document") << QByteArray("%PDF-1.4 damaged") << "r.pdf" << "Cannot protect the PDF file";
        QTest::newRow("no such folder") << QByteArray() << "missing/r.pdf" << "Cannot write the file";
        QTest::newRow("no destination") << QByteArray() << "" << "No destination file was given";
    }
    void failureMessagesAreTranslated()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, destination);
        QFETCH(QString, message);
        LocalizedStringManager *language = LocalizedStringManager::sharedInstance();
        const qint32 type = language->type();
        const bool zh = language->languageZh();
        language->setType(LocalizedStringManager::TypeEnglish);
        language->setLanguageZh(false);
        language->loadStrings();
        QTemporaryDir dir;
        QString error;
        const bool written = writeProtectedPdf(document, {}, destination.isEmpty() ? QString() : dir.filePath(destination),
                                               &error);
        language->setType(type);
        language->setLanguageZh(zh);
        language->loadStrings();
        QVERIFY(!written);
        QVERIFY2(error.startsWith(message), qPrintable(error));
    }

    // The map below is what the drawing library writes: glyph codes on the left, the text
    // they stand for on the right. Destinations the document did not draw are named by the
    // drawn character of the same glyph, in every form of entry; a counting range with such
    // an entry gets one destination per code; the rest stays byte for byte.
    void textMap()
    {
        const QHash<char32_t, char32_t> drawnFor{{0x2F42, 0x6587}, {0x2F24, 0x5927}, {0x2ED3, 0x957F}, {0x6236, 0x6237}};
        const auto lookup = [&drawnFor](char32_t c) { return drawnFor.value(c, c); };
        const QByteArray in = "/CMapType 2 def\n"
                              "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
                              "4 beginbfrange\n"
                              "<0000> <0000> <0000>\n"
                              "<0001> <0004> [<6570> <2F42> <2103> <2F24>]\n"
                              "<0020> <0023> <0030>\n"
                              "<0030> <0032> <2ED2>\n"
                              "endbfrange\n"
                              "3 beginbfchar\n"
                              "<0040> <6236>\n"
                              "<0041> <00410042>\n"
                              "<0042> <D83DDE00>\n"
                              "endbfchar\n";
        const QByteArray out = "/CMapType 2 def\n"
                               "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
                               "4 beginbfrange\n"
                               "<0000> <0000> <0000>\n"
                               "<0001> <0004> [<6570> <6587> <2103> <5927>]\n"
                               "<0020> <0023> <0030>\n"
                               "<0030> <0032> [<2ED2> <957F> <2ED4>]\n"
                               "endbfrange\n"
                               "3 beginbfchar\n"
                               "<0040> <6237>\n"
                               "<0041> <00410042>\n"
                               "<0042> <D83DDE00>\n"
                               "endbfchar\n";
        QCOMPARE(PdfToUnicode::withDrawnCharacters(in, lookup), out);
        QCOMPARE(PdfToUnicode::withDrawnCharacters(out, lookup), out);
    }

    // Which character a shared glyph names, decided by the report's own face: the one that
    // was drawn, and nothing changes for a code point that was drawn itself.
    void drawnCharacters_data()
    {
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<uint>("named");
        QTest::addColumn<uint>("expected");
        QTest::newRow("radical supplement") << QStringLiteral("超限时长") << 0x2ED3u << 0x957Fu;
        QTest::newRow("Kangxi radical") << QStringLiteral("最大值") << 0x2F24u << 0x5927u;
        QTest::newRow("radical of 户") << QStringLiteral("用户名") << 0x2F3Eu << 0x6237u;
        QTest::newRow("drawn itself") << QStringLiteral("⼾户") << 0x2F3Eu << 0x2F3Eu;
        QTest::newRow("not drawn, no twin") << QStringLiteral("用户名") << 0x5927u << 0x5927u;
        QTest::newRow("Latin") << QStringLiteral("MKT") << 0x41u << 0x41u;
    }
    void drawnCharacters()
    {
        QFETCH(QString, drawn);
        QFETCH(uint, named);
        QFETCH(uint, expected);
        QFont face(PdfCanvas::fontFamily());
        face.setStyleStrategy(QFont::PreferNoShaping);
        PdfToUnicode::DrawnCharacters characters(face);
        characters.add(drawn);
        QCOMPARE(uint(characters.drawnFor(named)), expected);
    }

    // Every text the reports draw (their own, the operation names of the audit trail, the
    // option names of the settings), in Chinese and translated, read back by a PDF reader
    // as drawn.
    void everyReportTextReadsBack()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("texts.pdf"));
        QStringList texts;
        const QStringList tables = {QStringLiteral("pdf"), QStringLiteral("store"), QStringLiteral("deviceproperty")};
        static const QRegularExpression entry(QStringLiteral(R"re(^"([^"]+)"\s*=\s*"([^"]*)";)re"),
                                              QRegularExpression::MultilineOption);
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("es")}) {
            for (const QString &name : tables) {
                QFile table(QStringLiteral(":/translations/%1/%2.strings").arg(language, name));
                QVERIFY2(table.open(QIODevice::ReadOnly), qPrintable(table.fileName()));
                const QString content = QString::fromUtf8(table.readAll());
                for (auto it = entry.globalMatch(content); it.hasNext();) {
                    const auto m = it.next();
                    // The source texts once; each language's translations.
                    if (language == QStringLiteral("en"))
                        texts << m.captured(1);
                    texts << m.captured(2);
                }
            }
        }
        texts.removeDuplicates();
        QVERIFY(texts.size() > 300);
        PdfDocument document;
        constexpr int kLinesPerPage = 50;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (i % kLinesPerPage == 0)
                document.beginPage();
            document.canvas().drawText(texts.at(i), 10, 40, 800 - 15 * qreal(i % kLinesPerPage));
        }
        QVERIFY2(document.finish({}, pdf), qPrintable(document.errorString()));
        const QString text = Inspect::text(pdf);
        for (const QString &t : std::as_const(texts))
            QVERIFY2(text.contains(t.simplified()), qPrintable(t));
    }
};

CORVANE_TEST_MAIN(tst_PdfPrimitives)
#include "tst_pdfprimitives.moc"
