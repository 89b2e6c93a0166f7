/*
 * Checks that a TurnSteps plan runs one step per turn of the event loop, and that a replaced or
 * cancelled plan leaves none of its remaining steps behind. The steps append letters to a local
 * text, so its final value shows which of them ran and in what order. The second test acts on the
 * plan either right after start(), before the loop has turned, or from inside the first step.
 */
#include "toolkit/TurnSteps.h"

#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestTurnSteps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // Nothing runs in the call; each step has a turn of its own, and a timer due meanwhile
    // runs between two steps.
    void stepsRunOnePerTurn()
    {
        TurnSteps steps;
        QStringList ran;
        QSignalSpy finished(&steps, &TurnSteps::finished);
        steps.start({[&] { ran << u"a"_s; }, [&] { ran << u"b"_s; }, [&] { ran << u"c"_s; }});
        QVERIFY(ran.isEmpty());
        QVERIFY(steps.isPending());
        QTimer between;
        // A zero interval makes the timer due on every turn, so it marks the gaps: "a|b|c" passes,
        // while "ab|c" means two steps shared a turn.
        between.setInterval(0);
        connect(&between, &QTimer::timeout, [&] { ran << u"|"_s; });
        between.start();
        QTRY_VERIFY_WITH_TIMEOUT(!steps.isPending(), TestSupport::kPatienceMs);
        between.stop();
        // The number of marks between steps is not fixed, so they are taken out before the order
        // is compared.
        const QString order = ran.join(QString()).remove(u'|');
        QCOMPARE(order, u"abc"_s);
        QVERIFY2(!ran.join(QString()).contains(u"ab"_s) && !ran.join(QString()).contains(u"bc"_s),
                 qPrintable(ran.join(QString())));
        QCOMPARE(finished.size(), 1);
    }

    // A new plan, or a cancel, drops the steps of the plan before, also from within one of
    // its own steps; finish() runs what waits at once.
    void onlyTheNewestPlanRuns_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        QTest::newRow("replaced before it ran") << u"replace"_s << u"xy"_s;
        // The first step adds "a" and starts the new plan; "b" and "c" are dropped, and "xy"
        // follows.
        QTest::newRow("replaced by its own step") << u"replace inside"_s << u"axy"_s;
        QTest::newRow("cancelled") << u"cancel"_s << QString();
        QTest::newRow("cancelled by its own step") << u"cancel inside"_s << u"a"_s;
        QTest::newRow("finished at once") << u"finish"_s << u"abc"_s;
    }
    void onlyTheNewestPlanRuns()
    {
        QFETCH(QString, how);
        QFETCH(QString, expected);
        TurnSteps steps;
        QString ran;
        const QList<TurnSteps::Step> next{[&] { ran += u'x'; }, [&] { ran += u'y'; }};
        const quint64 first = steps.generation();
        steps.start({[&] {
                         ran += u'a';
                         if (how == u"replace inside"_s)
                             steps.start(next);
                         else if (how == u"cancel inside"_s)
                             steps.cancel();
                     },
                     [&] { ran += u'b'; }, [&] { ran += u'c'; }});
        if (how == u"replace"_s)
            steps.start(next);
        else if (how == u"cancel"_s)
            steps.cancel();
        else if (how == u"finish"_s) {
            steps.finish();
            // Compared before the loop turns again, so the steps must have run inside finish()
            // itself.
            QCOMPARE(ran, expected);
        }
        QVERIFY(steps.generation() != first);
        QVERIFY(TestSupport::passTimersOf(std::chrono::milliseconds(1)));
        QTRY_VERIFY_WITH_TIMEOUT(!steps.isPending(), TestSupport::kPatienceMs);
        // Waits once more after nothing is pending: a dropped step that still ran late would add
        // its letter and fail the last comparison.
        QVERIFY(TestSupport::passTimersOf(std::chrono::milliseconds(1)));
        QCOMPARE(ran, expected);
    }
};

CORVANE_TEST_MAIN(TestTurnSteps)
#include "tst_turnsteps.moc"
