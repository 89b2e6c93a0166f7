// Every window of the kit stands within the available area of its screen, at any size and
// scale of the screen: a dialog centred on a screen lower than itself, or placed by its owner
// for a larger one, must not have its title and buttons above or beside the screen. The suite
// runs once more on a 1024 x 768 screen at scale two (tests.cmake), where the area is 512 x 384
// points, lower than most dialogs.

#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVDialogWindowController.h"
#include "toolkit/WindowPlacement.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>


using namespace Qt::StringLiterals;

namespace {

// The area the window's screen leaves it.
QRect screenArea(const QWidget &window)
{
    return WindowPlacement::availableAreaOf(window);
}

QString whereShown(const QWidget &window);

// Within the area, or, where the window is larger than it, starting where it starts.
QString placementFault(const QWidget &window)
{
    const QRect area = screenArea(window);
    const QRect frame = window.frameGeometry();
    const bool across = frame.width() > area.width() ? frame.left() == area.left()
                                                     : frame.left() >= area.left() && frame.right() <= area.right();
    const bool down = frame.height() > area.height() ? frame.top() == area.top()
                                                     : frame.top() >= area.top() && frame.bottom() <= area.bottom();
    if (across && down)
        return {};
    return whereShown(window);
}

QString whereShown(const QWidget &window)
{
    const QRect area = screenArea(window);
    const QRect frame = window.frameGeometry();
    return u"window %1,%2 %3x%4 on the area %5,%6 %7x%8"_s.arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(area.x())
        .arg(area.y())
        .arg(area.width())
        .arg(area.height());
}

class SizedDialog : public QVDialogWindowController
{
public:
    explicit SizedDialog(QSize size)
    {
        setDialogTitle(u"提示"_s);
        setCancelTitle(u"取消"_s);
        setDefineTitle(u"确定"_s);
        resize(size);
    }
};

// A dialog whose contents are laid out: it may be made smaller down to what they take.
class LaidOutDialog : public QVBaseWindowController
{
public:
    LaidOutDialog()
    {
        auto *column = new QVBoxLayout(this);
        auto *content = new QWidget(this);
        content->setMinimumSize(200, 150);
        column->addWidget(content);
        resize(860, 560);
    }
};

enum class PlacedWindow { Alert, Dialog, HighDialog, MovedDialog, LaidOut };

// Shows one kind of window as the program does, modally.
void showPlacedWindow(PlacedWindow kind)
{
    switch (kind) {
    case PlacedWindow::Alert:
        QVAlertWndController::showInfoWithTitle(u"提示"_s, u"消息"_s.repeated(200));
        break;
    case PlacedWindow::Dialog:
        SizedDialog(QSize(420, 240)).showDialogWindow();
        break;
    case PlacedWindow::HighDialog:
        SizedDialog(QSize(480, 560)).showDialogWindow();
        break;
    case PlacedWindow::MovedDialog: {
        SizedDialog dialog(QSize(420, 240));
        dialog.loadWindowIfNeeded();
        dialog.move(-300, -200);
        dialog.runModal();
        break;
    }
    case PlacedWindow::LaidOut:
        LaidOutDialog().runModal();
        break;
    }
}

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        // The run on a small screen sees the screen it was given, or it proves nothing.
        const QString expected = qEnvironmentVariable("CORVANE_EXPECT_SCREEN_AREA");
        if (!expected.isEmpty()) {
            const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
            QCOMPARE(u"%1x%2"_s.arg(area.width()).arg(area.height()), expected);
        }
    }

    void keptWithin_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("kept");
        const QRect screen(0, 0, 512, 384);
        QTest::newRow("inside") << QRect(10, 20, 300, 200) << screen << QRect(10, 20, 300, 200);
        QTest::newRow("above") << QRect(0, -98, 512, 222) << screen << QRect(0, 0, 512, 222);
        QTest::newRow("below and right") << QRect(400, 300, 200, 200) << screen << QRect(312, 184, 200, 200);
        QTest::newRow("left") << QRect(-50, 10, 100, 100) << screen << QRect(0, 10, 100, 100);
        QTest::newRow("exactly the area") << screen << screen << screen;
        QTest::newRow("higher than the area") << QRect(-10, -88, 480, 560) << screen << QRect(0, 0, 480, 560);
        QTest::newRow("wider than the area") << QRect(-174, 50, 860, 200) << screen << QRect(0, 50, 860, 200);
        // A panel along the top; a second screen to the right of the first.
        QTest::newRow("under a panel") << QRect(100, 0, 300, 200) << QRect(0, 28, 1024, 740)
                                       << QRect(100, 28, 300, 200);
        QTest::newRow("second screen") << QRect(1800, 900, 400, 300) << QRect(1920, 0, 1280, 1024)
                                       << QRect(1920, 724, 400, 300);
        QTest::newRow("no screen") << QRect(-5, -5, 10, 10) << QRect() << QRect(-5, -5, 10, 10);
    }
    void keptWithin()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, area);
        QFETCH(QRect, kept);
        QCOMPARE(WindowPlacement::keptWithin(frame, area), kept);
    }

    // The dialogs and alerts as the program shows them, and windows an owner placed or grew
    // afterwards: each stands on the screen while shown.
    void shownWindowsStayOnScreen_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("alert") << int(PlacedWindow::Alert);
        QTest::newRow("dialog") << int(PlacedWindow::Dialog);
        QTest::newRow("dialog higher than a small screen") << int(PlacedWindow::HighDialog);
        QTest::newRow("dialog placed off the screen by its owner") << int(PlacedWindow::MovedDialog);
        QTest::newRow("laid-out window larger than the screen") << int(PlacedWindow::LaidOut);
    }
    void shownWindowsStayOnScreen()
    {
        QFETCH(int, kind);
        QStringList faults;
        int shown = 0;
        const ScopedModalRunner runner([&](QVBaseWindowController &window) {
            window.open();
            if (!QTest::qWaitForWindowExposed(&window))
                faults << u"not shown"_s;
            ++shown;
            if (const QString fault = placementFault(window); !fault.isEmpty())
                faults << u"shown: "_s + fault;
            // An alert's message scrolls rather than push its buttons off a low screen.
            if (PlacedWindow(kind) == PlacedWindow::Alert && !screenArea(window).contains(window.frameGeometry()))
                faults << u"the alert is larger than the screen: "_s + whereShown(window);
            // Grown by its owner while shown (a longer message, a note).
            window.resize(window.width(), window.height() + 150);
            if (const QString fault = placementFault(window); !fault.isEmpty())
                faults << u"grown: "_s + fault;
            window.done(0);
            return 0;
        });
        showPlacedWindow(PlacedWindow(kind));
        QCOMPARE(shown, 1);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // A window with a layout is made to fit a smaller screen as far as its contents let it;
    // one without keeps its size.
    void laidOutWindowFitsTheScreen()
    {
        LaidOutDialog dialog;
        dialog.loadWindowIfNeeded();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect area = screenArea(dialog);
        QCOMPARE(dialog.frameGeometry().width() <= std::max(area.width(), dialog.minimumSizeHint().width()), true);
        QCOMPARE(dialog.frameGeometry().height() <= std::max(area.height(), dialog.minimumSizeHint().height()), true);
        QVERIFY2(placementFault(dialog).isEmpty(), qPrintable(placementFault(dialog)));
        SizedDialog fixed(QSize(860, 560));
        fixed.loadWindowIfNeeded();
        fixed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixed));
        QCOMPARE(fixed.size(), QSize(860, 560));
        QVERIFY2(placementFault(fixed).isEmpty(), qPrintable(placementFault(fixed)));
    }
};

#include "tst_windowplacement.moc"

CORVANE_TEST_MAIN(TestWindowPlacement)
