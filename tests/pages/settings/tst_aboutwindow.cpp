/*
 * Checks the about window in three ways: the version line it builds from the application version
 * and the interface language, the place it takes on a given screen, and what its two buttons do.
 * The first loads the window without showing it, the second needs no window at all, and the third
 * runs showAboutMeWindow() with a ScopedModalRunner that clicks the buttons.
 */
#include "pages/settings/QVAboutMeWndController.h"
#include "toolkit/QVCustomButton.h"
#include "support/InterfaceLanguage.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_AboutWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void versionLine_data()
    {
        QTest::addColumn<QString>("applicationVersion");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("expected");
        // The literals join into one before _s applies, so the version macro takes on the u prefix
        // of its neighbour.
        QTest::newRow("Chinese, build version") << QStringLiteral(CORVANE_VERSION) << false
                                                << u"版本 V" CORVANE_VERSION ""_s;
        QTest::newRow("English") << u"2.3.1"_s << true << u"Version V2.3.1"_s;
        QTest::newRow("no version") << QString() << false << u"版本 V1.0.0"_s;
    }
    void versionLine()
    {
        QFETCH(QString, applicationVersion);
        QFETCH(bool, english);
        QFETCH(QString, expected);
        // The version belongs to the whole application. It is put back before the comparison,
        // because a failing QCOMPARE leaves the function at once.
        const QString kept = QCoreApplication::applicationVersion();
        QCoreApplication::setApplicationVersion(applicationVersion);
        std::optional<ScopedInterfaceLanguage> language;
        if (english)
            language.emplace(StringsTable{{u"版本"_s, u"Version"_s}});
        QVAboutMeWndController about;
        about.loadWindowIfNeeded();
        QCoreApplication::setApplicationVersion(kept);
        QCOMPARE(about.versionLabel()->text(), expected);
    }

    void centredOnTheScreen_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("origin");
        // The rows fit a window of 480 x 360: (1440 - 480) / 2 = 480 and (900 - 360) / 2 = 270. On
        // the second screen its own left edge is added: 1920 + (1280 - 480) / 2 = 2320.
        QTest::newRow("1440 x 900") << QRect(0, 0, 1440, 900) << QPoint(480, 270);
        QTest::newRow("second screen to the right") << QRect(1920, 0, 1280, 800) << QPoint(2320, 220);
        // 1024 x 768 at scale two with a panel along the top; a screen lower than the window.
        QTest::newRow("scaled, under a panel") << QRect(0, 28, 512, 356) << QPoint(16, 28);
        // 300 - 360 is negative, so the window starts at the top edge of the screen, not above it.
        QTest::newRow("lower than the window") << QRect(0, 0, 640, 300) << QPoint(80, 0);
    }
    void centredOnTheScreen()
    {
        QFETCH(QRect, screen);
        QFETCH(QPoint, origin);
        QCOMPARE(QVAboutMeWndController::originOnScreen(screen), origin);
    }

    void buttonsCloseAndOpenHelp()
    {
        int helpOpened = 0;
        QVAboutMeWndController::setHelpOpener([&] { ++helpOpened; });
        bool closedByButton = false;
        ScopedModalRunner runner([&](QVBaseWindowController &window) {
            auto &about = static_cast<QVAboutMeWndController &>(window);
            about.open();
            QTest::mouseClick(about.helpButton(), Qt::LeftButton);
            QTest::mouseClick(about.closeButton(), Qt::LeftButton);
            // Read while the runner still has the window, so it is the click that must have hidden
            // it and not the end of showAboutMeWindow().
            closedByButton = !about.isVisible();
            return about.result();
        });
        QVAboutMeWndController about;
        about.showAboutMeWindow();
        QCOMPARE(helpOpened, 1);
        QVERIFY(closedByButton);
        QVAboutMeWndController::setHelpOpener({});
    }
};

CORVANE_TEST_MAIN(tst_AboutWindow)
#include "tst_aboutwindow.moc"
