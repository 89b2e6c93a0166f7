/*
 * Checks a strip of tab buttons: the frames it lays out, which tab is selected, what its delegate
 * is told and where the underline goes. Most tests use MeasuredStrip, which replaces the measuring
 * of titles by fixed widths, so positions do not depend on the font. Setting the titles builds the
 * buttons and selects the first; a click or selectAtIndex then moves the selection, and the
 * underline follows by animation, so its new place is awaited. selectedIndex checks along the way
 * that the buttons and the strip agree.
 */
#include "toolkit/PZButton.h"
#include "toolkit/PZTabView.h"
#include "toolkit/ViewTag.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QPropertyAnimation>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A strip whose buttons fit titles of given widths, so frames can be stated exactly.
class MeasuredStrip : public PZTabView
{
public:
    // Title widths by button position. Set them before the titles, since the strip asks for them
    // while building; a position beyond the list gets 0.
    QList<double> widths;

protected:
    double fittingWidth(const PZButton &button) const override
    {
        // Tags count up from 1000 with the position, so the remainder is the index: with widths
        // 40, 50, 60 the tag 1001 gives 1 and so 50. This needs the tag to be set before the strip
        // asks.
        return widths.value(viewTag(&button) % kButtonTagBase);
    }
};

// Keeps clicks and hovers in separate lists, in order of arrival, so a repeat or a call of the
// wrong kind shows up.
struct DelegateLog : PZTabViewDelegate
{
    QList<quint64> clicks;
    QList<quint64> hovers;
    void tabViewDidClickButtonAtIndex(PZTabView *, quint64 index, PZButton *) override { clicks.append(index); }
    void tabViewDidHoverAtIndex(PZTabView *, quint64 index, PZButton *) override { hovers.append(index); }
};

const QStringList kTitles{u"曲线"_s, u"数据"_s, u"签名"_s};

// Returns the index of the one selected button, or a negative number otherwise: -1 for none, -2
// for several, -3 when selectedButton() is not the button that shows selected.
qsizetype selectedIndex(const PZTabView &strip)
{
    qsizetype index = -1;
    for (qsizetype i = 0; i < strip.buttons().size(); ++i) {
        if (strip.buttons().at(i)->selected()) {
            if (index != -1)
                return -2; // more than one shows selected
            index = i;
        }
    }
    // With nothing selected both sides are -1, since indexOf finds no null button in the list; so
    // the result is -1, not -3.
    return strip.buttons().indexOf(strip.selectedButton()) == index ? index : -3;
}

} // namespace

class TestPZTabView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void buttonFrames_data()
    {
        QTest::addColumn<quint64>("distribution");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<QList<int>>("xs");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("stripWidth");
        QTest::addColumn<double>("returned");

        // Each button is its title width plus 8: 40, 50, 60 become 48, 58, 68, placed at 0, 48 and
        // 48 + 58 = 106, ending at 174.
        QTest::newRow("fit titles, strip follows") << quint64(1) << 0.0 << QList<int>{0, 48, 106}
                                                   << QList<int>{48, 58, 68} << 174 << 174.0;
        // The spacing also follows the last button: 48 + 58 + 68 + 3 × 10 = 204.
        QTest::newRow("fit titles with spacing") << quint64(1) << 10.0 << QList<int>{0, 58, 126}
                                                 << QList<int>{48, 58, 68} << 204 << 204.0;
        QTest::newRow("fit titles, strip keeps width") << quint64(2) << 0.0 << QList<int>{0, 48, 106}
                                                       << QList<int>{48, 58, 68} << 300 << 174.0;
        // 300 / 3 = 100 each, whatever the titles need; nothing is fitted, and the call returns 0.
        QTest::newRow("share the width") << quint64(0) << 0.0 << QList<int>{0, 100, 200}
                                         << QList<int>{100, 100, 100} << 300 << 0.0;
    }

    void buttonFrames()
    {
        QFETCH(quint64, distribution);
        QFETCH(double, spacing);
        QFETCH(QList<int>, xs);
        QFETCH(QList<int>, widths);
        QFETCH(int, stripWidth);
        QFETCH(double, returned);

        MeasuredStrip strip;
        strip.widths = {40, 50, 60};
        strip.resize(300, 32);
        strip.setDistribution(distribution);
        strip.setButtonSpacing(spacing);
        QCOMPARE(strip.setButtonWithTitleArray(kTitles, 0), returned);
        QCOMPARE(strip.width(), stripWidth);
        QCOMPARE(strip.buttons().size(), 3);
        for (qsizetype i = 0; i < 3; ++i) {
            const QRect frame = strip.buttons().at(i)->geometry();
            QCOMPARE(frame.x(), xs.at(i));
            QCOMPARE(frame.width(), widths.at(i));
            // Buttons that share the width take the full height of the strip; fitted ones are 25
            // high.
            QCOMPARE(frame.height(), distribution == 0 ? 32 : 25);
            QCOMPARE(viewTag(strip.buttons().at(i)), 1000 + int(i));
        }
        QCOMPARE(selectedIndex(strip), 0);
    }

    void titlesFitTheirButtons()
    {
        PZTabView strip;
        strip.setNormalFont(QFont(strip.buttonTitleFont()));
        strip.setButtonWithTitleArray({u"A much longer tab title"_s, u"B"_s}, 0);
        for (PZButton *button : strip.buttons()) {
            // Titles are drawn cut to the width less 10 points: the fit must leave that room.
            QVERIFY2(button->width() - 10 >= button->titleSize().width(), qPrintable(button->text()));
        }
    }

    void rebuilding()
    {
        MeasuredStrip strip;
        strip.widths = {40, 50, 60};
        strip.setHasUnderline(true);
        strip.resize(300, 32);
        strip.setButtonWithTitleArray(kTitles, 0);
        strip.selectAtIndex(2, false);
        // The strip is 32 high, so a 2-high underline at the bottom starts at 30; x and width are
        // those of the third tab.
        QTRY_COMPARE_WITH_TIMEOUT(strip.underLineView()->geometry(), QRect(106, 30, 68, 2), TestSupport::kPatienceMs);

        // Another button type removes the buttons and builds none.
        QCOMPARE(strip.setButtonWithTitleArray(kTitles, 1), 0.0);
        QVERIFY(strip.buttons().isEmpty());

        strip.setButtonWithTitleArray(kTitles, 0);
        QCOMPARE(selectedIndex(strip), 0);
        // Read at once, not awaited: a rebuild puts the underline straight under the first tab,
        // though the third was chosen before.
        QCOMPARE(strip.underLineView()->geometry(), QRect(0, 30, 48, 2));

        // No titles: no buttons, and the underline stays where it was.
        strip.setButtonWithTitleArray({}, 0);
        QVERIFY(strip.buttons().isEmpty());
        QCOMPARE(strip.underLineView()->geometry(), QRect(0, 30, 48, 2));
    }

    void clicksAndSilentSelection()
    {
        MeasuredStrip strip;
        strip.widths = {40, 50, 60};
        strip.setHasUnderline(true);
        strip.resize(300, 32);
        DelegateLog log;
        strip.setDelegate(&log);
        strip.setButtonWithTitleArray(kTitles, 0);
        strip.show();

        QTest::mouseClick(strip.buttons().at(1), Qt::LeftButton);
        QCOMPARE(log.clicks, (QList<quint64>{1}));
        QCOMPARE(selectedIndex(strip), 1);
        QTRY_COMPARE_WITH_TIMEOUT(strip.underLineView()->geometry(), QRect(48, 30, 58, 2), TestSupport::kPatienceMs);

        // The selected tab clicked again is reported again.
        QTest::mouseClick(strip.buttons().at(1), Qt::LeftButton);
        QCOMPARE(log.clicks, (QList<quint64>{1, 1}));

        // Silently: the selection and the underline move, nobody is told.
        strip.selectAtIndex(2, false);
        QCOMPARE(selectedIndex(strip), 2);
        QTRY_COMPARE_WITH_TIMEOUT(strip.underLineView()->geometry(), QRect(106, 30, 68, 2), TestSupport::kPatienceMs);
        strip.selectAtIndex(2, false);
        QCOMPARE(log.clicks.size(), 2);

        // With the delegate: exactly like a click.
        strip.selectAtIndex(0, true);
        QCOMPARE(log.clicks, (QList<quint64>{1, 1, 0}));
        QCOMPARE(selectedIndex(strip), 0);

        // Out of range changes nothing.
        strip.selectAtIndex(7, true);
        // The flag asked for a report, so the unchanged count is due to the index alone.
        QCOMPARE(log.clicks.size(), 3);
        QCOMPARE(selectedIndex(strip), 0);

        strip.buttonHover(strip.buttons().at(2));
        QCOMPARE(log.hovers, (QList<quint64>{2}));
        QCOMPARE(log.clicks.size(), 3);
    }

    void withoutUnderline()
    {
        MeasuredStrip strip;
        strip.widths = {40, 50, 60};
        strip.resize(300, 32);
        strip.setButtonWithTitleArray(kTitles, 0);
        strip.show();
        // The underline view exists even when it is not wanted; it is only hidden.
        const QRect before = strip.underLineView()->geometry();
        QVERIFY(strip.underLineView()->isHidden());
        QTest::mouseClick(strip.buttons().at(2), Qt::LeftButton);
        // A move of the underline would be running from the click on.
        for (const QPropertyAnimation *animation : strip.findChildren<QPropertyAnimation *>())
            QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
        QCOMPARE(strip.underLineView()->geometry(), before);
        QVERIFY(strip.underLineView()->isHidden());
    }

    void updatingTitles()
    {
        MeasuredStrip strip;
        strip.widths = {40, 50, 60};
        strip.setButtonWithTitleArray(kTitles, 0);
        strip.show();
        // Two titles for three buttons: the empty title and the absent one both hide their button,
        // and no button is removed.
        strip.updateButtonWithTitleArray({u"one"_s, QString()});
        QCOMPARE(strip.buttons().size(), 3);
        QCOMPARE(strip.buttons().at(0)->text(), u"one"_s);
        QVERIFY(strip.buttons().at(0)->isVisible());
        QVERIFY(strip.buttons().at(1)->isHidden());
        QVERIFY(strip.buttons().at(2)->isHidden());
    }
};

CORVANE_TEST_MAIN(TestPZTabView)
#include "tst_pztabview.moc"
