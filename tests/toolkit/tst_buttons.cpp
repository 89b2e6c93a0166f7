/*
 * Checks how PZButton and QVCustomButton choose their look, size and place their titles, draw
 * images and answer hover, clicks and enabling. Most cases put a button into a state, then read
 * back either the look it computed or pixels of a rendered picture, so that both the choice and
 * the painting are covered. Each _data slot supplies the rows for the slot of the same name, with
 * colours given as letters or hex strings. Expected fonts come from the shared font manager, so
 * the checks do not depend on which face the desktop supplies.
 */
#include "toolkit/ColorConvert.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZButton.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/TitleText.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/WidgetPixels.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEnterEvent>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Sends the enter or leave event straight to the widget, so the real pointer does not matter.
// sendEvent delivers before it returns and does not take ownership, which is why the events can
// live on the stack and the new state can be read at once.
void hover(QWidget *widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
}

// Allows a difference of 3, because rounding, smoothing and gradient steps move a painted colour
// slightly away from its nominal value.
bool near(const QColor &actual, const QColor &expected)
{
    return WidgetPixels::near(actual, expected, 3);
}

using WidgetPixels::render;

} // namespace

class TestButtons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void pzButtonLook_data();
    void pzButtonLook();
    void pzButtonDefaults();
    void titleSizeHoldsTheWidestLook();
    void titleIsCutToTheBounds_data();
    void titleIsCutToTheBounds();
    void stateImageWidth_data();
    void stateImageWidth();

    void customButtonStyles_data();
    void customButtonStyles();
    void customButtonGradientRunsTopToBottom();
    void inactiveStateIgnoresClicks();
    void enablingFollowsTheOwnFlag();
    void wrappedTitleSetsTheHeight_data();
    void wrappedTitleSetsTheHeight();
};

// The last two columns name the expected face and text colour by letter, and pzButtonLook() turns
// the letters into real colours. Being disabled wins over selected and hovered, and hovering looks
// the same as being selected.
void TestButtons::pzButtonLook_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("selectedResources");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("text");

    // normal face N, selected face S, normal text n, selected text s, disabled text d
    QTest::newRow("normal") << false << false << true << true << u"N"_s << u"n"_s;
    QTest::newRow("selected") << true << false << true << true << u"S"_s << u"s"_s;
    QTest::newRow("hovered") << false << true << true << true << u"S"_s << u"s"_s;
    QTest::newRow("selected and hovered") << true << true << true << true << u"S"_s << u"s"_s;
    // A disabled button keeps the normal face and changes only its text. The next two rows show
    // that neither selection nor hovering alters this.
    QTest::newRow("disabled") << false << false << false << true << u"N"_s << u"d"_s;
    QTest::newRow("disabled, selected") << true << false << false << true << u"N"_s << u"d"_s;
    QTest::newRow("disabled, hovered") << false << true << false << true << u"N"_s << u"d"_s;
    // When no selected colours or font were set, a selected button falls back to the normal ones
    // instead of drawing with unset values.
    QTest::newRow("selected without own resources") << true << false << true << false << u"N"_s << u"n"_s;
}

void TestButtons::pzButtonLook()
{
    QFETCH(bool, selected);
    QFETCH(bool, hovered);
    QFETCH(bool, enabled);
    QFETCH(bool, selectedResources);
    QFETCH(QString, face);
    QFETCH(QString, text);

    // Five different colours, so that any mix-up between face and text or between states shows up
    // as a mismatch.
    const QHash<QString, QColor> colours{{u"N"_s, Qt::red},   {u"S"_s, Qt::green}, {u"n"_s, Qt::blue},
                                         {u"s"_s, Qt::yellow}, {u"d"_s, Qt::gray}};
    PZButton button(u"保存"_s);
    button.setBackgroundColor(colours[u"N"_s]);
    button.setNormalTextColor(colours[u"n"_s]);
    button.setDisableTextColor(colours[u"d"_s]);
    // The size of 20 pixels marks the selected font, so the check on the look can tell which font
    // was chosen.
    QFont selectedFont = button.font();
    selectedFont.setPixelSize(20);
    if (selectedResources) {
        button.setSelectedBackgroundColor(colours[u"S"_s]);
        button.setSelectedTextColor(colours[u"s"_s]);
        button.setSelectedFont(selectedFont);
    }
    button.setSelected(selected);
    button.setEnabled(enabled);
    // Sent after setEnabled() on purpose: the pointer flag has to follow the events on a disabled
    // button too, even though its look ignores hovering.
    hover(&button, hovered);
    QCOMPARE(button.mouseInSelf(), hovered);

    const PZButton::Look look = button.currentLook();
    QCOMPARE(look.faceColor, colours[face]);
    QCOMPARE(look.textColor, colours[text]);
    // The font goes with the face: the selected face brings the 20 pixel font, and the normal
    // face, including every disabled row, keeps the regular 12 font.
    QCOMPARE(look.font.pixelSize(), face == u"S"_s ? 20 : OMBFontManeger::sharedInstance().fontPingfangRegular12().pixelSize());

    hover(&button, false);
    QVERIFY(!button.mouseInSelf());
}

void TestButtons::pzButtonDefaults()
{
    PZButton button(u"保存"_s);
    button.resize(80, 30);
    const PZButton::Look look = button.currentLook();
    // By default the face is fully transparent, not white. The pixel check below sees white only
    // because that is what lies under the button.
    QCOMPARE(look.faceColor.alpha(), 0);
    QCOMPARE(look.textColor, PZColorManager::sharedManager().mainTextColor());
    QCOMPARE(look.font, OMBFontManeger::sharedInstance().fontPingfangRegular12());
    // The default disabled colour is 1B1B2B at half opacity. It is read here before it is cleared
    // below to test the fallback.
    QCOMPARE(button.disableTextColor(), colorWithStringForMac(u"1B1B2B"_s, 0.5));
    // A clear face lets what lies below show through.
    QVERIFY(near(render(button).pixelColor(3, 3), Qt::white));

    // With no disabled colour, a disabled title falls back to the main text colour.
    button.setDisableTextColor(QColor());
    button.setEnabled(false);
    QCOMPARE(button.currentLook().textColor, PZColorManager::sharedManager().mainTextColor());
}

void TestButtons::titleSizeHoldsTheWidestLook()
{
    // A title fitted while unselected must not be cut when hovering switches to a bolder,
    // wider font; and the other way round when the normal font is the larger one.
    PZButton button(u"Prefer\nences"_s);
    QFont bold = OMBFontManeger::sharedInstance().fontPingfangRegular12();
    bold.setBold(true);
    // pixelSize() is -1 for a font whose size was given in points, so 16 is used then. Otherwise
    // the bold font is made 2 pixels larger than the regular one.
    bold.setPixelSize(bold.pixelSize() > 0 ? bold.pixelSize() + 2 : 16);
    button.setSelectedFont(bold);
    // The button's title holds a line break, but the expected size is that of the unbroken word:
    // the break must not count when the title is measured.
    const QSizeF widest = TitleText::measure(u"Preferences"_s, bold);
    // Guards the premise. If the bold font were not really wider, the comparisons below would pass
    // without proving anything.
    QVERIFY(widest.width() > TitleText::measure(u"Preferences"_s, OMBFontManeger::sharedInstance().fontPingfangRegular12()).width());
    // The same size is expected while idle, hovered and selected, so a layout made in one state
    // still fits in the others.
    QCOMPARE(button.titleSize(), widest);
    hover(&button, true);
    QCOMPARE(button.titleSize(), widest);
    button.setSelected(true);
    QCOMPARE(button.titleSize(), widest);

    // Now the selected font is the small one and the normal font the wide one. The result has to
    // stay the same, since the size is the largest over both fonts and not just that of the
    // selected one.
    QFont small = bold;
    small.setBold(false);
    small.setPixelSize(8);
    button.setSelectedFont(small);
    button.setNormalFont(bold);
    QCOMPARE(button.titleSize(), widest);
}

// At least 5 points stay free on either side. A title of 40 in bounds of 100 starts at (100 - 40)
// / 2 = 30. A title of 100 in bounds of 60 is cut to 60 - 10 = 50 and starts at 5.
void TestButtons::titleIsCutToTheBounds_data()
{
    QTest::addColumn<double>("boundsWidth");
    QTest::addColumn<double>("titleWidth");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("width");

    QTest::newRow("fits") << 100.0 << 40.0 << 30.0 << 40.0;
    // The boundary case: 100 - 90 leaves exactly 5 on each side, so nothing is cut yet.
    QTest::newRow("exactly 10 spare") << 100.0 << 90.0 << 5.0 << 90.0;
    QTest::newRow("too wide") << 60.0 << 100.0 << 5.0 << 50.0;
}

void TestButtons::titleIsCutToTheBounds()
{
    QFETCH(double, boundsWidth);
    QFETCH(double, titleWidth);
    QFETCH(double, x);
    QFETCH(double, width);
    // The last argument lifts the title. In a height of 40 a title 16 high would be centred at y =
    // 12, and the lift of 2 gives the expected 10.
    const QRectF rect = TitleText::centredTitleRect(QRectF(0, 0, boundsWidth, 40), QSizeF(titleWidth, 16), 2);
    QCOMPARE(rect, QRectF(x, 10, width, 16));
}

void TestButtons::stateImageWidth_data()
{
    QTest::addColumn<double>("imageWidth");
    QTest::addColumn<int>("drawnWidth");

    // A width of 0 means that none was set: the image then takes its own 160 points, limited to
    // the button's 100.
    QTest::newRow("own width, at most the button's") << 0.0 << 100;
    QTest::newRow("imageWidth") << 24.0 << 24;
}

void TestButtons::stateImageWidth()
{
    QFETCH(double, imageWidth);
    QFETCH(int, drawnWidth);

    QPixmap image(160, 20); // wider than the button
    image.fill(Qt::red);
    PZButton button(u"保存"_s);
    button.resize(100, 60);
    button.setNorImage(image);
    button.setImageWidth(imageWidth);
    const QImage shot = render(button);
    // The image stands 2 points below the top, centred across the button, aspect kept.
    const int left = (100 - drawnWidth) / 2;
    // Samples just inside the left and right edges of the image. With a width of 24, left is 38,
    // so columns 39 and 60 must be red and column 36 white.
    QVERIFY(near(shot.pixelColor(left + 1, 3), Qt::red));
    QVERIFY(near(shot.pixelColor(left + drawnWidth - 2, 3), Qt::red));
    // An image as wide as the button has left = 0, and there is no column beside it to sample.
    if (left > 1)
        QVERIFY(near(shot.pixelColor(left - 2, 3), Qt::white));
    // Keeping the aspect, a width of 24 gives a height of 3, so row 6 must be clear. A width of
    // 100 gives 12.5, cut to 12 here, and row 15 still lies below the image.
    const int drawnHeight = drawnWidth * 20 / 160;
    QVERIFY(near(shot.pixelColor(50, 2 + drawnHeight + 1), Qt::white));
}

// Each row applies its states in order, because the look depends on the history. States 0 and 1
// choose colours and font and make the button opaque. State 2 only halves the opacity and keeps
// the style that was there.
void TestButtons::customButtonStyles_data()
{
    QTest::addColumn<QList<quint64>>("states");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("bottom");
    QTest::addColumn<QString>("border");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<double>("alpha");

    QTest::newRow("never styled") << QList<quint64>{} << u"EFF0F2"_s << u"DBDDE3"_s << u"C6C7CE"_s << u"1B1B2B"_s << 12 << 1.0;
    // Goes through the primary style first, so the row shows that state 0 really restores the grey
    // look and is not just the untouched default.
    QTest::newRow("0 secondary") << QList<quint64>{1, 0} << u"EFF0F2"_s << u"DBDDE3"_s << u"C6C7CE"_s << u"1B1B2B"_s << 12 << 1.0;
    QTest::newRow("1 primary") << QList<quint64>{1} << u"7DA5E9"_s << u"5B82E6"_s << u"4372E3"_s << u"FFFFFF"_s << 14 << 1.0;
    QTest::newRow("1 then 2 stays blue") << QList<quint64>{1, 2} << u"7DA5E9"_s << u"5B82E6"_s << u"4372E3"_s << u"FFFFFF"_s << 14 << 0.5;
    QTest::newRow("0 then 2 stays grey") << QList<quint64>{0, 2} << u"EFF0F2"_s << u"DBDDE3"_s << u"C6C7CE"_s << u"1B1B2B"_s << 12 << 0.5;
    QTest::newRow("2 then 1 opaque") << QList<quint64>{2, 1} << u"7DA5E9"_s << u"5B82E6"_s << u"4372E3"_s << u"FFFFFF"_s << 14 << 1.0;
    // An unknown state is ignored: the blue style of state 1 stays complete, opacity included.
    QTest::newRow("7 changes nothing") << QList<quint64>{1, 7} << u"7DA5E9"_s << u"5B82E6"_s << u"4372E3"_s << u"FFFFFF"_s << 14 << 1.0;
}

void TestButtons::customButtonStyles()
{
    QFETCH(QList<quint64>, states);
    QFETCH(QString, top);
    QFETCH(QString, bottom);
    QFETCH(QString, border);
    QFETCH(QString, title);
    QFETCH(int, fontSize);
    QFETCH(double, alpha);

    QVCustomButton button(u"确定"_s);
    for (const quint64 state : states)
        button.setCustomState(state);
    const QGradientStops gradient = button.backgroundGradient();
    QCOMPARE(gradient.size(), 2);
    QCOMPARE(gradient.first(), QGradientStop(0.0, colorWithStringForMac(top)));
    QCOMPARE(gradient.last(), QGradientStop(1.0, colorWithStringForMac(bottom)));
    QCOMPARE(button.boardColor(), colorWithStringForMac(border));
    QCOMPARE(button.titleColor(), colorWithStringForMac(title));
    // The column holds only a size, and each size stands for one of the two medium fonts of the
    // manager.
    QCOMPARE(button.titleFont(), fontSize == 12 ? OMBFontManeger::sharedInstance().fontPingfangMedium12()
                                                : OMBFontManeger::sharedInstance().fontPingfangMedium14());
    QCOMPARE(button.alphaValue(), alpha);
}

void TestButtons::customButtonGradientRunsTopToBottom()
{
    QVCustomButton button(u"确定"_s);
    button.setCustomState(QVCustomButton::kPrimary);
    button.resize(100, 38);
    const QImage shot = render(button);
    // Both samples share a column and lie near the ends of the face, so swapped colours or a
    // gradient running sideways would fail at least one of them.
    QVERIFY(near(shot.pixelColor(12, 3), colorWithStringForMac(u"7DA5E9"_s)));
    QVERIFY(near(shot.pixelColor(12, 34), colorWithStringForMac(u"5B82E6"_s)));
    // The border lies 1 point inside the bounds; the corners outside the face stay clear.
    QVERIFY(near(shot.pixelColor(50, 1), colorWithStringForMac(u"4372E3"_s)));
    QVERIFY(near(shot.pixelColor(0, 0), Qt::white));
}

void TestButtons::inactiveStateIgnoresClicks()
{
    QVCustomButton button(u"确定"_s);
    button.resize(100, 38);
    int clicks = 0;
    button.click(); // no callback: nothing happens
    button.setClickCallback([&] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    button.setCustomState(QVCustomButton::kInactive);
    // The button stays enabled for Qt. The click below is therefore refused because of the
    // button's own state and not by Qt's handling of disabled widgets.
    QVERIFY(button.isEnabled());
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    button.setCustomState(QVCustomButton::kPrimary);
    // click() runs the same callback as the mouse does, and leaving the inactive state makes the
    // button answer again.
    button.click();
    QCOMPARE(clicks, 2);
}

void TestButtons::enablingFollowsTheOwnFlag()
{
    QWidget parent;
    auto *button = new QVCustomButton(u"确定"_s, &parent);
    button->setCustomState(QVCustomButton::kPrimary);
    button->setEnabled(false);
    // Disabling the button itself changes its style state as well, so the two must be read
    // together.
    QCOMPARE(button->customState(), quint64(QVCustomButton::kInactive));
    QCOMPARE(button->titleColor(), colorWithStringForMac(u"FFFFFF"_s)); // the blue style, half opaque
    button->setEnabled(true);
    // Enabling again leads to the secondary style and does not bring back the earlier primary one.
    // A caller who wants blue has to set it again.
    QCOMPARE(button->customState(), quint64(QVCustomButton::kSecondary));
    QCOMPARE(button->titleColor(), PZColorManager::sharedManager().mainTextColor());

    // A parent being disabled leaves the button's style alone.
    button->setCustomState(QVCustomButton::kPrimary);
    // This changes whether the child is enabled in effect but not the child's own flag. Reacting
    // to the effective state would turn the button grey here.
    parent.setEnabled(false);
    parent.setEnabled(true);
    QCOMPARE(button->customState(), quint64(QVCustomButton::kPrimary));
}

// The class is declared in this .cpp, so its meta-object code has to be included by name below for
// the suite to link.
CORVANE_TEST_MAIN(TestButtons)
#include "tst_buttons.moc"

void TestButtons::wrappedTitleSetsTheHeight_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("shownPixels");
    QTest::addColumn<int>("laterPixels");
    QTest::addColumn<int>("lines");
    // A title face far taller than the other faces of the desktop (a CJK face's Latin lines
    // are a third taller than a Latin face's): two lines overflow the least height.
    QTest::newRow("two lines of a tall face") << u"Adicionar significado de assinatura"_s << 26 << 26 << 2;
    // At 10 pixels the title needs less room than at 26, so the button must ask for a new height
    // after the first layout.
    QTest::newRow("the face grows once shown") << u"Adicionar significado de assinatura"_s << 10 << 26 << 2;
    QTest::newRow("one line keeps the least height") << u"Salvar"_s << 26 << 26 << 1;
}

// A wrapping button in a side panel's column: as high as its lines ask, also when the
// title's face changes after the column was laid out, and no higher for one line.
void TestButtons::wrappedTitleSetsTheHeight()
{
    QFETCH(QString, title);
    QFETCH(int, shownPixels);
    QFETCH(int, laterPixels);
    QFETCH(int, lines);
    const auto face = [](int pixels) {
        QFont font = OMBFontManeger::sharedInstance().fontPingfangMedium14();
        font.setPixelSize(pixels);
        return font;
    };
    // Expected height: one line keeps the least height of 38 whatever the face, and more lines
    // take their rounded-up height plus 12. With lines of 34.5, two of them would give 69 + 12 =
    // 81.
    const auto heightOf = [](const QFont &font, qsizetype count) {
        return count < 2 ? 38 : int(std::ceil(QFontMetricsF(font).height() * double(count))) + 12;
    };
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    // The side margins leave 360 - 48 = 312 points for the button, and the title has to wrap
    // within that width.
    layout->setContentsMargins(24, 30, 24, 24);
    auto *button = new QVCustomButton(title, &column);
    button->setMinimumHeight(38);
    button->setTitleWraps(true);
    button->setTitleFont(face(shownPixels));
    layout->addWidget(button);
    layout->addStretch(1);
    column.resize(360, 600);
    column.show();
    QVERIFY(QTest::qWaitForWindowExposed(&column, TestSupport::kPatienceMs));
    // The number of lines is read from the button here, as it depends on the first face. The wait
    // is needed because the layout sets the height from the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(button->height(), heightOf(face(shownPixels), button->titleLines().size()),
                              TestSupport::kPatienceMs);

    // The column is laid out and nothing asks for it again, but the change of face.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    button->setTitleFont(face(laterPixels));
    // The title is broken anew as soon as the font is set, before the column has been laid out
    // again.
    QCOMPARE(button->titleLines().size(), lines);
    QTRY_COMPARE_WITH_TIMEOUT(button->height(), heightOf(face(laterPixels), lines), TestSupport::kPatienceMs);
    // Makes sure that the rows with two lines really go beyond the least height.
    QVERIFY(lines == 1 || button->height() > 38);
}
