/*
 * Checks the progress display from its arithmetic up to the window. ProgressTexts turns a total
 * and a done count, or a share, into a bar value, a percent text and a count text; the bar widget
 * holds its value within 0 to 100 and draws it. The window takes reports from a reading thread,
 * remembers their logger, and on Cancel or an unplug sets the cancel flags on it. The cancel and
 * unplug tests therefore report once first, except where having no logger is the case tested.
 */
#include "frame/progress/ProgressTexts.h"
#include "frame/progress/QVProgressViewController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVGGProgressBar.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QLabel>
#include <QTest>
#include <QThread>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The location travels as decimal text. The tests look at the window right after this call without
// running the event loop, so the post has to reach it before returning.
void unplug(const QString &location)
{
    NotificationCenter::sharedInstance().post(QString(NotificationName::DeviceDisconnect), location);
}

std::shared_ptr<UsbDevice> usbLogger(qint32 location)
{
    auto logger = std::make_shared<UsbDevice>();
    logger->location = location;
    return logger;
}

// A progress window shown over an owner, as the main view shows it.
struct Shown
{
    // The owner is declared first and so destroyed last: if the progress window became its child,
    // that child is gone by then and is not deleted a second time.
    QWidget owner;
    QVProgressViewController progress;

    Shown()
    {
        owner.resize(800, 600);
        owner.show();
        // hideHud() also resets the texts and the bar, so each test starts from "0%" and "0 / 0".
        progress.hideHud();
        progress.presentAsModalWindow(&owner);
    }
    void report(DevicePtr device, qint64 total, qint64 done)
    {
        progress.setProgress(std::move(device), total, done);
        // Reports may come from another thread and reach the window through the event loop, so it
        // is run here before a test looks at the result.
        QCoreApplication::processEvents();
    }
};

} // namespace

class TestProgress : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void texts_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("done");
        QTest::addColumn<double>("bar");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("count");

        // 37 / 120 is 30.833 %: the bar gets the fraction, the text the rounded 31.
        QTest::newRow("37 of 120") << qint64(120) << qint64(37) << 30.833 << u"31 %"_s << u"37/120"_s;
        QTest::newRow("none done") << qint64(120) << qint64(0) << 0.0 << u"0 %"_s << u"0/120"_s;
        QTest::newRow("all done") << qint64(32000) << qint64(32000) << 100.0 << u"100 %"_s << u"32000/32000"_s;
        // Not whole, however near: never "100 %".
        QTest::newRow("one short") << qint64(32000) << qint64(31999) << 99.997 << u"99 %"_s << u"31999/32000"_s;
        // 99.5 would round to 100, but an unfinished count is held at 99.
        QTest::newRow("99.5 %") << qint64(200) << qint64(199) << 99.5 << u"99 %"_s << u"199/200"_s;
        // 1 / 200 is 0.5 %, which rounding half up would show as 1.
        QTest::newRow("half rounds to even") << qint64(200) << qint64(1) << 0.5 << u"0 %"_s << u"1/200"_s;
        // Past the total nothing is capped at this stage; the bar itself cuts 150 to 100, as
        // barHoldsItsRange() shows.
        QTest::newRow("more than the total") << qint64(100) << qint64(150) << 150.0 << u"150 %"_s << u"150/100"_s;
        QTest::newRow("total of 0") << qint64(0) << qint64(0) << 0.0 << u"0 %"_s << u"0/0"_s;
        QTest::newRow("counts beyond 32 bits") << qint64(5000000000) << qint64(2500000000) << 50.0 << u"50 %"_s
                                               << u"2500000000/5000000000"_s;
    }

    void texts()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, done);
        QFETCH(double, bar);
        QFETCH(QString, percent);
        QFETCH(QString, count);
        const ProgressTexts texts = ProgressTexts::forReport(total, done);
        QVERIFY2(std::abs(texts.barValue - bar) < 0.001, qPrintable(QString::number(texts.barValue)));
        QCOMPARE(texts.percent, percent);
        QCOMPARE(texts.count, count);
    }

    // A share of a work whose steps count alike or not: the count only once it is known.
    void shareTexts_data()
    {
        QTest::addColumn<double>("share");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("done");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("count");
        // 0.074 is 7.4 %, shown as 7. A total of 0 leaves the count empty here, where forReport()
        // gives "0/0".
        QTest::newRow("before the count is known") << 0.074 << qint64(0) << qint64(0) << u"7 %"_s << QString();
        // The percent follows the share and not the count: 1500 of 200000 alone would be under 1
        // %.
        QTest::newRow("counted") << 0.5 << qint64(200000) << qint64(1500) << u"50 %"_s << u"1500/200000"_s;
        QTest::newRow("whole") << 1.0 << qint64(200020) << qint64(200020) << u"100 %"_s << u"200020/200020"_s;
        QTest::newRow("nearly whole") << 0.996 << qint64(290000) << qint64(289000) << u"99 %"_s << u"289000/290000"_s;
        QTest::newRow("counted, not yet whole") << 0.9999 << qint64(290000) << qint64(290000) << u"99 %"_s
                                                << u"290000/290000"_s;
    }
    void shareTexts()
    {
        QFETCH(double, share);
        QFETCH(qint64, total);
        QFETCH(qint64, done);
        QFETCH(QString, percent);
        QFETCH(QString, count);
        const ProgressTexts texts = ProgressTexts::forShare(share, total, done);
        QVERIFY2(std::abs(texts.barValue - share * 100) < 0.001, qPrintable(QString::number(texts.barValue)));
        QCOMPARE(texts.percent, percent);
        QCOMPARE(texts.count, count);
    }

    void barHoldsItsRange_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("held");
        QTest::newRow("below") << -5.0 << 0.0;
        QTest::newRow("above") << 150.0 << 100.0;
        QTest::newRow("inside") << 30.5 << 30.5;
        // Ordered comparisons with NaN are false, so a plain clamp could let it through; it has to
        // end as 0.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 100.0;
    }

    void barHoldsItsRange()
    {
        QFETCH(double, value);
        QFETCH(double, held);
        QVGGProgressBar bar;
        bar.resize(300, 10);
        bar.setBarThickness(51);
        bar.setProgressValue(value);
        QCOMPARE(bar.progressValue(), held);
        // Half of the thickness 51 is 25.5, so on a width of 300 the end must lie from 25.5 to
        // 274.5, also for the values out of range.
        QVERIFY(bar.barEndX() >= 25.5 && bar.barEndX() <= 300 - 25.5);
    }

    void barDrawsTrackAndDonePart()
    {
        QVGGProgressBar bar;
        bar.resize(200, 10);
        bar.setTrackColor(Qt::red);
        bar.setBarColor(Qt::blue);
        bar.setBarThickness(10);
        // With 5 pixels left free at each end the track runs from 5 to 195 and 50 % ends at 100,
        // so x = 50 lies in the done part and x = 150 in the rest.
        bar.setProgressValue(50);
        const QImage image = bar.grab().toImage();
        QCOMPARE(image.pixelColor(50, 5), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(150, 5), QColor(Qt::red));
        // Half a thickness in from the ends nothing is drawn.
        QVERIFY(image.pixelColor(2, 5) != QColor(Qt::red) && image.pixelColor(2, 5) != QColor(Qt::blue));
        QVERIFY(image.pixelColor(197, 5) != QColor(Qt::red));
    }

    void reportsFromTheReadingThread()
    {
        Shown shown;
        QVProgressViewController &progress = shown.progress;
        QCOMPARE(progress.progressLabel()->text(), u"0%"_s);
        QCOMPARE(progress.countLabel()->text(), u"0 / 0"_s);
        QCOMPARE(progress.titleLabel()->text(), u"正在读取"_s);
        QVERIFY(progress.isVisible());
        QVERIFY(progress.isWindow());

        const DevicePtr logger = usbLogger(0x14100000);
        QThread *reader = QThread::create([&] {
            for (qint64 done = 1; done <= 37; ++done)
                progress.setProgress(logger, 120, done);
        });
        reader->start();
        // wait() blocks the window's own thread, so setProgress() must hand over its report
        // without waiting for the window. The texts catch up once the event loop runs again, and
        // the last of the 37 reports must be the one left showing.
        reader->wait();
        delete reader;
        QTRY_COMPARE_WITH_TIMEOUT(progress.countLabel()->text(), u"37/120"_s, TestSupport::kPatienceMs);
        QCOMPARE(progress.progressLabel()->text(), u"31 %"_s);
        QVERIFY(std::abs(progress.progressView()->progressValue() - 30.833) < 0.001);
        QCOMPARE(progress.device(), logger);

        progress.hideHud();
        QVERIFY(!progress.isVisible());
        QCOMPARE(progress.progressLabel()->text(), u"0%"_s);
        QCOMPARE(progress.countLabel()->text(), u"0 / 0"_s);
        QCOMPARE(progress.progressView()->progressValue(), 0.0);
    }

    // A close request is refused while the window is up; hideHud() is what takes it away.
    void windowManagerCannotCloseIt()
    {
        Shown shown;
        shown.progress.close();
        QVERIFY(shown.progress.isVisible());
    }

    void cancel_data()
    {
        QTest::addColumn<bool>("firmware");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("record read: stays until the read stops") << false << false;
        QTest::newRow("firmware: hides at once") << true << true;
    }

    // The click sets cancelReadData in both modes, but cancelFwDown only for firmware.
    void cancel()
    {
        QFETCH(bool, firmware);
        QFETCH(bool, hidden);
        Shown shown;
        shown.progress.setIsUpdateDevice(firmware);
        const auto logger = usbLogger(0x14100000);
        shown.report(logger, 100, 10);
        QTest::mouseClick(shown.progress.cancelButton(), Qt::LeftButton);
        QVERIFY(logger->cancelReadData);
        QCOMPARE(bool(logger->cancelFwDown), firmware);
        QCOMPARE(shown.progress.isHidden(), hidden);
    }

    // Without a report there is no logger to flag, so the window stays up even in firmware mode,
    // which otherwise hides at once.
    void cancelWithoutLoggerDoesNothing()
    {
        Shown shown;
        shown.progress.setIsUpdateDevice(true);
        QTest::mouseClick(shown.progress.cancelButton(), Qt::LeftButton);
        QVERIFY(shown.progress.isVisible());
    }

    void unplugging_data()
    {
        QTest::addColumn<bool>("firmware");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("closes");
        QTest::newRow("read, same logger") << false << u"336592896"_s << true;
        QTest::newRow("firmware, same logger") << true << u"336592896"_s << true;
        QTest::newRow("another logger") << false << u"336592897"_s << false;
        // The sign counts: matching on the digits alone would close the window here.
        QTest::newRow("signed form of the location") << false << u"-336592896"_s << false;
    }

    void unplugging()
    {
        QFETCH(bool, firmware);
        QFETCH(QString, location);
        QFETCH(bool, closes);
        Shown shown;
        shown.progress.setIsUpdateDevice(firmware);
        const auto logger = usbLogger(0x14100000); // 336592896
        shown.report(logger, 100, 10);
        unplug(location);
        QCOMPARE(shown.progress.isHidden(), closes);
        QCOMPARE(bool(logger->cancelReadData), closes);
        // Unplugging cancels a firmware transfer of a USB logger in either mode.
        QCOMPARE(bool(logger->cancelFwDown), closes);
    }

    // Until a report names a logger, the window answers to location 0: an unplug of 5 is ignored
    // and one of 0 closes it.
    void unplugBeforeTheFirstReport()
    {
        Shown shown;
        unplug(u"5"_s);
        QVERIFY(shown.progress.isVisible());
        unplug(u"0"_s);
        QVERIFY(!shown.progress.isVisible());
    }
};

CORVANE_TEST_MAIN(TestProgress)
#include "tst_progress.moc"
