/*
 * Checks paging arithmetic, scroll reporting and scroller behaviour, from pure functions up to
 * live widgets. The first tests call free functions on plain numbers and need no widget. The next
 * ones drive a real scroll view through the Paged fixture, whose recorder turns delegate calls
 * into strings that the tests compare or poll. The last ones look at the scroller, alone with a
 * replaced delayed runner, or attached to a scroll view or an outer widget. The recorder's list is
 * shared state and has to be emptied before a step whose report is waited for.
 */
#include "toolkit/PZScrollPaging.h"
#include "toolkit/PZScrollView.h"
#include "toolkit/PZScroller.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Keeps the delegate calls as strings in the order they arrive, so one list comparison checks
// their kind, number and order together.
struct Recorder : PZScrollViewDelegate
{
    QStringList calls;
    void scrollViewDidStartScroll(PZScrollView *) override { calls.append(u"start"_s); }
    void scrollViewDidLiveScroll(PZScrollView *) override { calls.append(u"live"_s); }
    void scrollViewDidEndScroll(PZScrollView *) override { calls.append(u"end"_s); }
    void scrollViewDocumentPosition(PZScrollView *, bool begin, bool end) override
    {
        // The two flags print as 0 or 1, the begin flag first: a view standing at its end, but not
        // at its beginning, logs "position 0 1".
        calls.append(u"position %1 %2"_s.arg(begin).arg(end));
    }
};

// A scroll view 100 wide over a document `width` wide and `height` high.
struct Paged
{
    explicit Paged(int width, int height = 80)
    {
        // A frame would take its width off the visible area. The expected offsets (100, 200) and
        // the scroller geometry rest on exactly 100 by 80 visible points.
        view.setFrameShape(QFrame::NoFrame);
        auto *document = new QWidget;
        document->setFixedSize(width, height);
        view.setWidget(document);
        view.resize(100, 80);
        view.setDelegate(&recorder);
        view.show();
        // Drops whatever the setup itself has logged, so that a test's comparisons start with its
        // own actions.
        recorder.calls.clear();
    }
    int offset() const { return view.horizontalScrollBar()->value(); }

    PZScrollView view;
    Recorder recorder;
};

// Polls until the log holds a position entry. An entry left over from an earlier step ends the
// wait at once, so the log must be cleared before the move that is to be awaited. On a timeout the
// macro leaves this helper, not the calling test, which goes on to its next check with the failure
// already recorded.
void waitForPositionReport(Paged &paged)
{
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(paged.recorder.calls.cbegin(), paged.recorder.calls.cend(),
                                         [](const QString &call) { return call.startsWith(u"position"_s); }),
                             TestSupport::kPatienceMs);
}

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data is not a test itself:
// it fills the table for the slot of the same name, which then runs once for each row.
class tst_ScrollView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void paging_data()
    {
        QTest::addColumn<double>("document");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("next");     // -1: does not move
        QTest::addColumn<int>("previous"); // -1: does not move
        QTest::newRow("three widths, start") << 300.0 << 0.0 << 100.0 << 100 << -1;
        QTest::newRow("three widths, middle") << 300.0 << 100.0 << 100.0 << 200 << 0;
        QTest::newRow("three widths, end") << 300.0 << 200.0 << 100.0 << -1 << 100;
        // The largest offset is 250 - 100 = 150, so the next page moves by 50 instead of 100 and
        // shows half of the previous page again.
        QTest::newRow("2.5 widths: last page flush") << 250.0 << 100.0 << 100.0 << 150 << 0;
        // One page on is 0 + 100.6, and the fraction is cut to give 100.
        QTest::newRow("visible width 100.6") << 10000.0 << 0.0 << 100.6 << 100 << -1;
        // 100.6 + 100.6 = 201.2 is cut to 201. Going back one width lands on 0.
        QTest::newRow("fractional end") << 10000.0 << 100.6 << 100.6 << 201 << 0;
        // 60 - 100 is negative, so there is no room to scroll and neither direction yields an
        // offset.
        QTest::newRow("narrower document") << 60.0 << 0.0 << 100.0 << -1 << -1;
        // A full page back from 40 would be -60. The move stops at 0, while the next page is still
        // a whole width on, 40 + 100 = 140.
        QTest::newRow("less than a width before") << 1000.0 << 40.0 << 100.0 << 140 << 0;
    }
    void paging()
    {
        QFETCH(double, document);
        QFETCH(double, offset);
        QFETCH(double, width);
        QFETCH(int, next);
        QFETCH(int, previous);
        const ScrollGeometry geometry{document, offset, width};
        // An empty result stands for "does not move". Mapping it to -1 lets the table use a plain
        // int column, as the real offsets in it are 0 or more.
        QCOMPARE(nextPageOffset(geometry).value_or(-1), next);
        QCOMPARE(previousPageOffset(geometry).value_or(-1), previous);
    }

    void position_data()
    {
        QTest::addColumn<double>("document");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("begin");
        QTest::addColumn<bool>("end");
        QTest::newRow("start") << 300.0 << 0.0 << 100.0 << true << false;
        QTest::newRow("0.4 counts as the start") << 300.0 << 0.4 << 100.0 << true << false;
        QTest::newRow("end") << 250.0 << 150.0 << 100.0 << false << true;
        // Cut to whole points the numbers are 150 + 100 = 250, which is the cut document width.
        QTest::newRow("end, fractions cut") << 250.9 << 150.7 << 100.2 << false << true;
        QTest::newRow("one page") << 100.0 << 0.0 << 100.0 << true << true;
        // The visible part reaches to 100, past the document's 60, and this does not count as the
        // end. A document narrower than the view is therefore at its beginning but not at its end.
        QTest::newRow("narrower document") << 60.0 << 0.0 << 100.0 << true << false;
    }
    void position()
    {
        QFETCH(double, document);
        QFETCH(double, offset);
        QFETCH(double, width);
        QFETCH(bool, begin);
        QFETCH(bool, end);
        const DocumentPosition position = documentPosition({document, offset, width});
        QCOMPARE(position.isBegin, begin);
        QCOMPARE(position.isEnd, end);
    }

    // The cut goes towards zero, so -0.9 gives 0 and not -1. NaN becomes 0 and values beyond
    // qint32 stop at its limits, cases in which a plain cast from double to an integer would be
    // undefined.
    void truncation()
    {
        QCOMPARE(truncatedPoints(-0.9), 0);
        QCOMPARE(truncatedPoints(std::nan("")), 0);
        QCOMPARE(truncatedPoints(1e12), std::numeric_limits<qint32>::max());
        QCOMPARE(truncatedPoints(-1e12), std::numeric_limits<qint32>::min());
    }

    // Steps through 300 points in a view 100 wide, 0 to 100 to 200, and back again. A page move is
    // animated, so the offset is compared after the position report and not straight after the
    // call.
    void pagesThroughADocument()
    {
        Paged paged(300);
        for (const int expected : {100, 200}) {
            // Without this the second pass would find the first pass's report and compare the
            // offset while the move to 200 is still under way.
            paged.recorder.calls.clear();
            paged.view.scrollToNextPage();
            waitForPositionReport(paged);
            QCOMPARE(paged.offset(), expected);
        }
        QVERIFY(paged.view.isEndOfDocument());
        QVERIFY(!paged.view.isBeginOfDocument());
        QCOMPARE(paged.recorder.calls.last(), u"position 0 1"_s);

        paged.recorder.calls.clear();
        paged.view.scrollToNextPage(); // at the end: nothing happens
        // A page move would be running from the call on.
        for (const QPropertyAnimation *animation : paged.view.findChildren<QPropertyAnimation *>())
            QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
        QCOMPARE(paged.offset(), 200);
        QVERIFY(!paged.recorder.calls.contains(u"start"_s));

        paged.view.scrollToPreviousPage();
        waitForPositionReport(paged);
        QCOMPARE(paged.offset(), 100);
        paged.recorder.calls.clear();
        paged.view.scrollToBegin();
        waitForPositionReport(paged);
        QCOMPARE(paged.offset(), 0);
        QVERIFY(paged.view.isBeginOfDocument());
    }

    // Three scroll bar changes in a row give one start and two lives. They happen without a return
    // to the event loop, so the first comparison still sees the live phase. The end arrives later,
    // while QTRY_COMPARE processes events.
    void phasesOfABurst()
    {
        Paged paged(1000);
        QCOMPARE(paged.view.phase(), PZScrollView::kPhaseEnded);
        for (const int x : {10, 20, 30})
            paged.view.horizontalScrollBar()->setValue(x);
        QCOMPARE(paged.recorder.calls, (QStringList{u"start"_s, u"live"_s, u"live"_s}));
        QCOMPARE(paged.view.phase(), PZScrollView::kPhaseLive);
        QTRY_COMPARE_WITH_TIMEOUT(paged.view.phase(), PZScrollView::kPhaseEnded, TestSupport::kPatienceMs);
        QCOMPARE(paged.recorder.calls, (QStringList{u"start"_s, u"live"_s, u"live"_s, u"end"_s}));
        // The user's scrolling does not touch the position flags.
        QVERIFY(paged.view.isBeginOfDocument());
    }

    void scrollerValue_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<float>("stored");
        QTest::addColumn<bool>("shown");
        QTest::newRow("inside") << 0.25f << 0.25f << true;
        QTest::newRow("above 1") << 1.7f << 1.0f << true;
        QTest::newRow("below 0") << -0.2f << 0.0f << true;
        // NaN fails every comparison with 0 and 1, so limiting the value to that range would not
        // sort it out. The 0.5 stored beforehand has to survive, and the scroller has to stay
        // hidden.
        QTest::newRow("NaN is ignored") << std::numeric_limits<float>::quiet_NaN() << 0.5f << false;
    }
    void scrollerValue()
    {
        QFETCH(float, value);
        QFETCH(float, stored);
        QFETCH(bool, shown);
        QWidget parent;
        auto *scroller = new PZScroller(&parent);
        // Discards the delayed steps, so no fade-out can hide the scroller before its visibility
        // is checked.
        scroller->setDelayedRunner([](std::function<void()>) {});
        // While invisible, the scroller takes the starting value 0.5 without being shown for it.
        scroller->setInvisible(true);
        scroller->setFloatValue(0.5f);
        scroller->setInvisible(false);
        // Qt shows the children along with their parent unless they were hidden explicitly.
        // Without this call the scroller would be visible in the NaN row too.
        scroller->hide();
        parent.show();
        scroller->setFloatValue(value);
        QCOMPARE(scroller->floatValue(), stored);
        QCOMPARE(scroller->isVisible(), shown);
    }

    // Collects the delayed steps and runs them by hand instead of waiting. Ten changes raise the
    // flag to 10 and queue ten steps. The nine older steps must leave the scroller visible, and
    // the tenth hides it and brings the flag back to 0.
    void scrollerFadesOutAfterTheLastChangeOnly()
    {
        QWidget parent;
        auto *scroller = new PZScroller(&parent);
        QList<std::function<void()>> fadeOuts;
        scroller->setDelayedRunner([&](std::function<void()> step) { fadeOuts.append(std::move(step)); });
        scroller->hide();
        parent.show();
        for (int i = 1; i <= 10; ++i)
            scroller->setFloatValue(i / 10.0f);
        QCOMPARE(scroller->flag(), quint64(10));
        QCOMPARE(fadeOuts.size(), 10);
        for (int i = 0; i < 9; ++i)
            fadeOuts.at(i)();
        QVERIFY(scroller->isVisible());
        fadeOuts.last()();
        QVERIFY(!scroller->isVisible());
        QCOMPARE(scroller->flag(), quint64(0));
    }

    void invisibleScrollerTakesValuesWithoutShowing()
    {
        QWidget parent;
        auto *scroller = new PZScroller(&parent);
        int fadeOuts = 0;
        scroller->setDelayedRunner([&](std::function<void()>) { ++fadeOuts; });
        scroller->hide();
        parent.show();
        scroller->setInvisible(true);
        scroller->setFloatValue(0.3f);
        QCOMPARE(scroller->floatValue(), 0.3f);
        QVERIFY(!scroller->isVisible());
        QCOMPARE(fadeOuts, 0);
        QCOMPARE(scroller->flag(), quint64(0));
    }

    // The knob proportion is 80 / 400 = 0.2. The scroll range is 400 - 80 = 320, so position 160
    // gives the value 0.5. The scroller is 10 wide and sits at the right edge, at x = 100 - 10 =
    // 90.
    void scrollerFollowsTheContentVertically()
    {
        Paged paged(100, 400); // visible height 80
        PZScroller *scroller = paged.view.outerScroller();
        QCOMPARE(scroller->geometry(), QRect(90, 0, 10, 80));
        QCOMPARE(scroller->knobProportion(), 0.2);
        paged.view.verticalScrollBar()->setValue(160);
        QCOMPARE(scroller->floatValue(), 0.5f);
        QVERIFY(scroller->isVisible());
    }

    void hidingTheScrollViewHidesTheScroller()
    {
        Paged paged(100, 400);
        PZScroller *scroller = paged.view.outerScroller();
        paged.view.verticalScrollBar()->setValue(40);
        QVERIFY(scroller->isVisible());
        paged.view.hide();
        // Hiding the view makes its scroller invisible, so the change to 80 below does not bring
        // it up. After the view is shown again the scroller still waits for the next change, the
        // one to 120.
        QVERIFY(scroller->isInvisible());
        paged.view.verticalScrollBar()->setValue(80);
        paged.view.show();
        QVERIFY(!scroller->isVisibleTo(&paged.view));
        paged.view.verticalScrollBar()->setValue(120);
        QVERIFY(scroller->isVisible());
    }

    // On the right the scroller takes the frame's full height at x = 400 - 10 = 390, and follows
    // the frame to 500 - 10 = 490. Its geometry then depends on the frame and no longer on the
    // scroll view.
    void outerPlacement()
    {
        QWidget frame;
        frame.resize(400, 300);
        auto *view = new PZScrollView(&frame);
        view->setGeometry(0, 0, 300, 300);
        frame.show();
        view->setOuterScrollerWithPosition(PZScrollView::kScrollerRight, &frame);
        PZScroller *scroller = view->outerScroller();
        QVERIFY(view->usingOuterFrame());
        QCOMPARE(scroller->parentWidget(), &frame);
        QCOMPARE(scroller->geometry(), QRect(390, 0, 10, 300));
        frame.resize(500, 320);
        QCOMPARE(scroller->geometry(), QRect(490, 0, 10, 320));
        view->resize(200, 300); // the scroll view no longer lays it out
        QCOMPARE(scroller->geometry(), QRect(490, 0, 10, 320));

        view->setOuterScrollerWithPosition(PZScrollView::kScrollerLeft, &frame);
        // On the left the height starts at 11 in a frame 320 high. The frame's growth by 20
        // carries over in full, 11 + 20 = 31.
        QCOMPARE(scroller->geometry(), QRect(0, 0, 10, 11));
        frame.resize(500, 340);
        QCOMPARE(scroller->geometry(), QRect(0, 0, 10, 31));
    }

    // Placing the scroller before inserting the scroll view is undone by the insertion.
    void insertionTakesTheScrollerBack()
    {
        QWidget host;
        QWidget outer;
        outer.resize(200, 200);
        auto *view = new PZScrollView;
        view->setOuterScrollerWithPosition(PZScrollView::kScrollerRight, &outer);
        const QRect placed = view->outerScroller()->geometry();
        view->setParent(&host);
        QCOMPARE(view->outerScroller()->parentWidget(), view);
        // The insertion changes the scroller's parent alone: the outer-frame state and the
        // geometry stay as they were placed.
        QVERIFY(view->usingOuterFrame());
        QCOMPARE(view->outerScroller()->geometry(), placed);
    }

    void scrollerSurvivesTheViewItWasPlacedIn()
    {
        PZScrollView view;
        auto *outer = new QWidget;
        view.setOuterScrollerWithPosition(PZScrollView::kScrollerRight, outer);
        // A QObject deletes its children, so the scroller must have left this widget before the
        // children go. Unlike an insertion, this also ends the outer-frame state.
        delete outer;
        QVERIFY(view.outerScroller());
        QCOMPARE(view.outerScroller()->parentWidget(), &view);
        QVERIFY(!view.usingOuterFrame());
    }
};

// The moc file is included after the class because Q_OBJECT is used in a source file, where the
// generated code needs to see the full class definition.
CORVANE_TEST_MAIN(tst_ScrollView)
#include "tst_scrollview.moc"
