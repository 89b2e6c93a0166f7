/*
 * Checks that texts become readable QR pictures and that a view shows them. QRCode encodes a text
 * and scales the picture, which is then saved as a PNG and read back by the external program
 * zbarimg, so the encoder is not judged by its own reading. The rest covers texts that give no
 * picture, a picture stretched out of square, and QRCodeVC, which keeps the picture of its first
 * showing and holds its window at a fixed size while it shows.
 */
#include "toolkit/QRCode.h"
#include "toolkit/QRCodeVC.h"
#include "support/SuiteMain.h"
#include "support/Waits.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Reads a QR picture back with an independent decoder (zbar); nothing when it finds none.
std::optional<QByteArray> decode(const QImage &image)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"code.png"_s);
    if (!image.save(path))
        return std::nullopt;
    QProcess zbar;
    zbar.start(u"zbarimg"_s, {u"--quiet"_s, u"--raw"_s, u"-Sbinary"_s, path});
    // waitForFinished is false also when the program could not start. zbarimg ends with a non-zero
    // code when it finds no symbol, which becomes an empty result here.
    if (!zbar.waitForFinished(30000) || zbar.exitStatus() != QProcess::NormalExit || zbar.exitCode() != 0)
        return std::nullopt;
    QByteArray text = zbar.readAllStandardOutput();
    // With --raw the tool may end the data with a newline that is not part of the code.
    if (text.endsWith('\n'))
        text.chop(1);
    return text;
}

} // namespace

class tst_QRCode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        // A failure here keeps Qt Test from running the other tests, so a missing tool gives one
        // clear message, not a row of unread pictures.
        if (QStandardPaths::findExecutable(u"zbarimg"_s).isEmpty())
            QFAIL("zbarimg (package zbar-tools, installed by scripts/setup) is needed to read the codes back");
    }

    void picturesReadBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("size");
        QTest::newRow("address") << u"https://cloud.corvanelog.example/app?id=KQ5-0042"_s << QSize(200, 200);
        QTest::newRow("Latin-1 accents") << u"Temperatura máxima 8°C"_s << QSize(240, 240);
        // 173 is prime, so the modules cannot each take the same whole number of pixels.
        QTest::newRow("fractional scale") << u"x"_s << QSize(173, 173);
        QTest::newRow("long text") << QString(1200, u'a') << QSize(600, 600);
    }
    void picturesReadBack()
    {
        QFETCH(QString, text);
        QFETCH(QSize, size);
        QRCode code(text);
        QCOMPARE(code.size(), QSizeF(100, 100));
        code.setSize(size);
        const std::optional<QImage> image = code.image();
        QVERIFY(image);
        QCOMPARE(image->size(), size);
        const std::optional<QByteArray> read = decode(*image);
        QVERIFY(read);
        // The text is encoded as Latin-1, so an accent is one byte here and not the two of UTF-8.
        QCOMPARE(*read, text.toLatin1());
    }

    void textsTheEncoderCannotTakeGiveNoPicture_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasData");
        QTest::newRow("Chinese") << u"温度记录仪"_s << false;
        QTest::newRow("one character beyond Latin-1") << u"cloud€"_s << false;
        // An empty text has data, just no bytes, and still gives no picture; hence the separate
        // flag.
        QTest::newRow("empty") << u""_s << true;
        // The largest QR symbol holds 2953 bytes, so 3000 characters cannot fit although each is
        // valid Latin-1.
        QTest::newRow("longer than any symbol holds") << QString(3000, u'z') << true;
    }
    void textsTheEncoderCannotTakeGiveNoPicture()
    {
        QFETCH(QString, text);
        QFETCH(bool, hasData);
        QRCode code(text);
        QCOMPARE(bool(code.data()), hasData);
        QVERIFY(!code.image());

        QRCodeVC view;
        view.setQrcodeURL(text);
        view.resize(200, 200);
        view.show();
        QVERIFY(view.imageView()->pixmap().isNull());
    }

    void stretchedToANonSquareView()
    {
        QRCode code(u"https://cloud.corvanelog.example"_s);
        code.setSize(QSizeF(300, 150));
        const std::optional<QImage> image = code.image();
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(300, 150));
    }

    void viewFillsItsImageViewOnce()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *view = new QRCodeVC;
        view->setQrcodeURL(u"https://cloud.corvanelog.example"_s);
        view->setFixedSize(200, 200);
        layout->addWidget(view);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kPatienceMs));

        QCOMPARE(view->title(), u""_s);
        const QPixmap picture = view->imageView()->pixmap();
        QCOMPARE(picture.size(), QSize(200, 200));
        QCOMPARE(decode(picture.toImage()), std::optional<QByteArray>("https://cloud.corvanelog.example"));
        // Set after the first showing, this text must not reach the picture, even through hiding
        // and showing again.
        view->setQrcodeURL(u"something else"_s);
        view->hide();
        view->show();
        QCOMPARE(view->imageView()->pixmap().toImage(), picture.toImage()); // made once
    }

    void windowIsFixedWhileTheViewShows_data()
    {
        QTest::addColumn<bool>("fixedBefore");
        QTest::newRow("resizable window") << false;
        QTest::newRow("fixed window") << true;
    }
    void windowIsFixedWhileTheViewShows()
    {
        QFETCH(bool, fixedBefore);
        QWidget window;
        window.resize(320, 320);
        if (fixedBefore)
            window.setFixedSize(320, 320);
        auto *view = new QRCodeVC(&window);
        view->setQrcodeURL(u"code"_s);
        view->setGeometry(10, 10, 200, 200);
        window.show();
        // Equal minimum and maximum sizes are how Qt fixes a window.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        view->hide();
        // This holds for both rows: hiding the view frees even a window that was fixed beforehand,
        // so the earlier limits are not restored.
        QVERIFY(window.minimumSize() != window.maximumSize()); // resizable again
    }
};

CORVANE_TEST_MAIN(tst_QRCode)
#include "tst_qrcode.moc"
