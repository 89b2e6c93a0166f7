/*
 * Checks how the start guide ends, by its timer or by the user, and that its callback runs once in
 * both cases. It also checks that the choice made in the check box is stored and decides whether
 * the guide opens at start-up. Where a user's action is tested, endingRunner takes the place of
 * the modal run: it opens the window, sends one input and returns the result. The display duration
 * is static, so a value set in one test has to be put back before the next.
 */
#include "SettingsTestSupport.h"

#include "pages/settings/QVGuideWndController.h"
#include "pages/settings/SettingsWindows.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

enum class End { Skip, Escape, WindowClose };

// Runs the guide as the user would end it, without a nested event loop.
QVBaseWindowController::ModalRunner endingRunner(End how, int &runs, QPointer<QTimer> &timer)
{
    // runs and timer are captured by reference, so callers declare both before the
    // ScopedModalRunner that holds this lambda. A window of another type gives -1 and is not
    // counted.
    return [how, &runs, &timer](QVBaseWindowController &window) {
        auto *guide = qobject_cast<QVGuideWndController *>(&window);
        if (!guide)
            return -1;
        ++runs;
        // Taken before the input ends the guide; the QPointer turns null once the timer is
        // destroyed.
        timer = guide->timer();
        guide->open();
        switch (how) {
        case End::Skip: QTest::mouseClick(guide->skipButton(), Qt::LeftButton); break;
        case End::Escape: QTest::keyClick(guide, Qt::Key_Escape); break;
        case End::WindowClose: guide->close(); break;
        }
        return guide->result();
    };
}

} // namespace

Q_DECLARE_METATYPE(End)

class tst_StartGuide : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }
    // Runs after every data row too, also after a failed one, so a shortened wait does not leak
    // into the 5000 ms check.
    void cleanup() { QVGuideWndController::setDisplayDuration(QVGuideWndController::kDefaultDisplayDuration); }

    void endsByItselfAfterFiveSeconds()
    {
        SettingsProfile profile;
        QVGuideWndController guide;
        guide.loadWindowIfNeeded();
        QVERIFY(guide.timer());
        QVERIFY(guide.timer()->isActive());
        QVERIFY(guide.timer()->isSingleShot());
        QCOMPARE(guide.timer()->intervalAsDuration(), 5000ms);
        QCOMPARE(guide.appNameLabel()->text(), QCoreApplication::applicationName());

        // The same guide with the wait shortened, run for real.
        QVGuideWndController::setDisplayDuration(30ms);
        // No runner is installed here, so only the 30 ms timer ends the guide. The count is read
        // straight after the call, so the callback must have run before it returns.
        int callbacks = 0;
        QVGuideWndController::showGuideFinish([&] { ++callbacks; });
        QCOMPARE(callbacks, 1);
    }

    void endingByTheUserRunsTheCallbackOnce_data()
    {
        QTest::addColumn<End>("how");
        QTest::newRow("skip") << End::Skip;
        QTest::newRow("Escape") << End::Escape;
        QTest::newRow("window closed") << End::WindowClose;
    }
    void endingByTheUserRunsTheCallbackOnce()
    {
        QFETCH(End, how);
        SettingsProfile profile;
        // Shorter than the 100 ms wait below: a timer that outlived the guide would fire within
        // that wait and raise callbacks to 2.
        QVGuideWndController::setDisplayDuration(50ms);
        int runs = 0;
        QPointer<QTimer> timer;
        ScopedModalRunner runner(endingRunner(how, runs, timer));
        int callbacks = 0;
        QVGuideWndController::showGuideFinish([&] { ++callbacks; });
        QCOMPARE(runs, 1);
        QCOMPARE(callbacks, 1);
        // The timer is gone, so it cannot end the guide a second time.
        QTRY_VERIFY_WITH_TIMEOUT(!timer, TestSupport::kPatienceMs);
        QTest::qWait(100);
        QCOMPARE(callbacks, 1);
    }

    void checkBoxPersistsTheChoice()
    {
        SettingsProfile profile;
        QVGuideWndController guide;
        guide.loadWindowIfNeeded();
        guide.show();
        QVERIFY(!guide.notShowButton()->isChecked());

        // Aimed near the left edge, at the box itself, because the centre of a wide check box can
        // lie outside its clickable part.
        QTest::mouseClick(guide.notShowButton(), Qt::LeftButton, {}, QPoint(5, guide.notShowButton()->height() / 2));
        QVERIFY(guide.notShowButton()->isChecked());
        // Despite its name, the key holds true when the guide is to be skipped.
        QCOMPARE(QSettings().value(u"startGuide"_s), QVariant(true));
        QVUserManager::shareInstance()->reload();
        QVERIFY(QVUserManager::shareInstance()->skipGuide());

        QTest::mouseClick(guide.notShowButton(), Qt::LeftButton, {}, QPoint(5, guide.notShowButton()->height() / 2));
        QCOMPARE(QSettings().value(u"startGuide"_s), QVariant(false));
        guide.skipPage();
    }

    void startUpSkipsTheGuideWhenSwitchedOff()
    {
        SettingsProfile profile;
        QVERIFY(QVUserManager::shareInstance()->setSkipGuide(true));
        int runs = 0;
        QPointer<QTimer> timer;
        ScopedModalRunner runner(endingRunner(End::Skip, runs, timer));
        int next = 0;
        showStartGuideThen([&] { ++next; });
        QCOMPARE(next, 1);
        QCOMPARE(runs, 0);

        QVERIFY(QVUserManager::shareInstance()->setSkipGuide(false));
        showStartGuideThen([&] { ++next; });
        QCOMPARE(next, 2);
        QCOMPARE(runs, 1);
    }
};

CORVANE_TEST_MAIN(tst_StartGuide)
#include "tst_startguide.moc"
