// The main window on a real X screen (Xvfb): its size for the screen, its minimum, and that
// it stays within the available area. Registered by tests.cmake once per screen size with
// CORVANE_EXPECT_SIZE and CORVANE_EXPECT_MINIMUM; without them (the plain registration, on
// the offscreen platform) there is nothing to compare and the case is skipped.

#include "app/mainwindow/QVMainWindowManager.h"
#include "app/mainwindow/QVMainWndController.h"
#include "support/StoreTestProfile.h"
#include "support/Waits.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QScreen>
#include <QTest>

namespace {

std::optional<QSize> sizeFromEnvironment(const char *name)
{
    const QStringList parts = qEnvironmentVariable(name).split(QLatin1Char('x'));
    if (parts.size() != 2)
        return std::nullopt;
    return QSize(parts.at(0).toInt(), parts.at(1).toInt());
}

} // namespace

class TestMainWindowScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void windowFitsTheScreen()
    {
        const std::optional<QSize> expected = sizeFromEnvironment("CORVANE_EXPECT_SIZE");
        const std::optional<QSize> minimum = sizeFromEnvironment("CORVANE_EXPECT_MINIMUM");
        if (!expected || !minimum)
            QSKIP("runs on the Xvfb screens that tests.cmake registers");
        StoreTestProfile profile;
        QVMainWindowManager::shareInstance().showMainWindow();
        QVMainWndController *window = QVMainWindowManager::shareInstance().mainWC();
        QVERIFY(QTest::qWaitForWindowExposed(window, TestSupport::kPatienceMs));
        QCOMPARE(window->size(), *expected);
        QCOMPARE(window->minimumSize(), *minimum);
        const QRect available = window->screen()->availableGeometry();
        QVERIFY2(available.contains(window->frameGeometry()),
                 qPrintable(QStringLiteral("%1 outside %2").arg(QVariant(window->frameGeometry()).toString(),
                                                               QVariant(available).toString())));
        QVERIFY(window->windowTitle().startsWith(QLatin1String("CorvaneLog V")));
        QVMainWindowManager::shareInstance().releaseMainWindow();
    }
};

CORVANE_TEST_MAIN(TestMainWindowScreen)
#include "tst_mainwindowscreen.moc"
