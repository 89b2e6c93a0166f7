/*
 * Checks the text cells, input fields, buttons and small layout helpers of the toolkit. Rectangle
 * calculations are tested with fixed font metrics, so their results do not depend on installed
 * fonts. Widgets are tested through their accessors and by rendering them into images and reading
 * single pixels. Several tests change a property and read a derived one straight afterwards, which
 * requires the widgets to update without a trip through the event loop.
 */
#include "toolkit/ButtonColor.h"
#include "toolkit/ColorConvert.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/PZHeightCenterTextFieldCell.h"
#include "toolkit/QVSecureTextFieldCell.h"
#include "toolkit/PZTextField.h"
#include "toolkit/PZView.h"
#include "toolkit/QVComboBox.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTableHeaderCell.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVTextFieldCell.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "toolkit/ViewLayout.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/WidgetPixels.h"

#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

using WidgetPixels::render;

} // namespace

class TestTextFields : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void centredTextRectangle_data();
    void centredTextRectangle();
    void secureTextRectangle_data();
    void secureTextRectangle();
    void headerCell();

    void textFieldReportsEveryEdit();
    void textFieldLookFollowsEnabled();
    void secureFieldStartsEmptyAndHidden();
    void tableCellView();
    void comboBoxArrow_data();
    void comboBoxArrow();
    void panelAndTitleField();

    void frameAccessors();
    void nanRectangles_data();
    void nanRectangles();
    void titleWithColor();
};

void TestTextFields::centredTextRectangle_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("leftPading");
    QTest::addColumn<QRectF>("expected");

    // Ascender 11, descender -3.
    QTest::newRow("30 high") << 30.0 << 0.0 << QRectF(0, 7, 100, 16);
    // The inset at the top is taken off twice to get the height: 20 - 2 * 2 = 16.
    QTest::newRow("20 high") << 20.0 << 0.0 << QRectF(0, 2, 100, 16);
    // The inset stays 7 as for height 30, and the odd point goes into the height, 31 - 2 * 7 = 17.
    // The left pading comes off both sides, 100 - 2 * 10 = 80.
    QTest::newRow("odd height rounds down") << 31.0 << 10.0 << QRectF(10, 7, 80, 17);
}

void TestTextFields::centredTextRectangle()
{
    QFETCH(double, height);
    QFETCH(double, leftPading);
    QFETCH(QRectF, expected);
    QCOMPARE(PZHeightCenterTextFieldCell::adjustedFrame(QRectF(0, 0, 100, height), 11, -3, leftPading), expected);

    // A header cell centres the same way, 30 points in.
    QVTableHeaderCell header;
    const QFont font = OMBFontManeger::sharedInstance().fontPingfangRegular12();
    PZHeightCenterTextFieldCell cell;
    // Gives the plain cell the pading a header cell starts with, so equal results show that both
    // centre by the same rule.
    cell.leftPading = 30;
    QCOMPARE(header.adjustedFrameToVerticallyCenterText(QRectF(0, 0, 200, height), font),
             cell.adjustedFrameToVerticallyCenterText(QRectF(0, 0, 200, height), font));
}

void TestTextFields::secureTextRectangle_data()
{
    QTest::addColumn<double>("bounding");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("inset");

    // Half the free height is (28 - 16.2) / 2 = 5.9, cut to 5. The rectangle is then 28 - 2 * 5 =
    // 18 high, enough for the 16.2 of text.
    QTest::newRow("16.2 in 28") << 16.2 << 28.0 << 5.0;
    QTest::newRow("16 in 28") << 16.0 << 28.0 << 6.0;
    // (28 - 30) / 2 = -1, and the negative inset is kept: the rectangle starts one point above the
    // frame and is 30 high, so the text is not squeezed.
    QTest::newRow("taller than the frame") << 30.0 << 28.0 << -1.0;
}

void TestTextFields::secureTextRectangle()
{
    QFETCH(double, bounding);
    QFETCH(double, height);
    QFETCH(double, inset);
    const QRectF rect = QVSecureTextFieldCell::adjustedFrame(QRectF(0, 0, 100, height), bounding, 10);
    QCOMPARE(rect, QRectF(10, inset, 80, height - 2 * inset));
}

void TestTextFields::headerCell()
{
    QVTableHeaderCell cell(u"名称"_s);
    QCOMPARE(cell.leftPading, 30.0);
    QVERIFY(!cell.isEditable());
    QVERIFY(!cell.isSelectable());

    QImage image(200, 41, QImage::Format_ARGB32);
    // Red is not the cell's background, so a pixel the cell failed to paint would show up in the
    // corner checks below.
    image.fill(Qt::red);
    QPainter painter(&image);
    cell.drawWithFrame(painter, QRectF(0, 0, 200, 41), OMBFontManeger::sharedInstance().fontPingfangRegular12());
    // Ends painting before the image's pixels are read.
    painter.end();
    const QColor background = PZColorManager::sharedManager().mainBackgroundColor();
    QCOMPARE(image.pixelColor(0, 0), background);
    QCOMPARE(image.pixelColor(199, 40), background);
    // Nothing of the title stands in the 30 points before it.
    for (int x = 0; x < 30; ++x)
        QCOMPARE(image.pixelColor(x, 20), background);
    // Looks along the middle line for a pixel that differs from the background. Which pixel a
    // glyph touches depends on the font, so a single hit within 30 points of the title's start is
    // enough.
    bool titleDrawn = false;
    for (int x = 30; x < 60 && !titleDrawn; ++x)
        titleDrawn = image.pixelColor(x, 20) != background;
    QVERIFY(titleDrawn);
}

void TestTextFields::textFieldReportsEveryEdit()
{
    QVTextField field;
    QStringList reported;
    field.setEditCallback([&](const QString &text) { reported.append(text); });
    field.setText(u"set by code"_s); // not an edit
    // Empties the field so that the first key gives "2" and not an addition to the earlier text.
    // Like setText, it must not reach the callback: four keystrokes give four reports, the last
    // with an empty string.
    field.clear();
    QTest::keyClicks(&field, u"25"_s);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClick(&field, Qt::Key_Backspace);
    QCOMPARE(reported, (QStringList{u"2"_s, u"25"_s, u"2"_s, QString()}));
}

void TestTextFields::textFieldLookFollowsEnabled()
{
    QVTextField field;
    field.resize(150, 30);
    QCOMPARE(field.cornerRadius(), 5.0);
    QCOMPARE(field.borderColor(), colorWithStringForMac(u"C0C7D2"_s));
    QCOMPARE(field.backgroundColor(), colorWithStringForMac(u"#FCFDFD"_s));
    // Samples half way along the width and 3 points down, clear of the rounded corners and the
    // outline.
    QCOMPARE(render(field).pixelColor(75, 3), colorWithStringForMac(u"#FCFDFD"_s));

    // Switching the enabled state applies the whole look again, so a radius set by hand falls back
    // to 5. It is set once more before enabling, because otherwise the second switch would have
    // nothing to reset.
    field.setCornerRadius(9);
    field.setEnabled(false);
    QCOMPARE(field.backgroundColor(), colorWithStringForMac(u"#F2F3F4"_s));
    QCOMPARE(render(field).pixelColor(75, 3), colorWithStringForMac(u"#F2F3F4"_s));
    QCOMPARE(field.cornerRadius(), 5.0);
    field.setCornerRadius(9);
    field.setEnabled(true);
    QCOMPARE(field.backgroundColor(), colorWithStringForMac(u"#FCFDFD"_s));
    QCOMPARE(field.cornerRadius(), 5.0);
    QCOMPARE(field.leftPading(), 10.0);
}

void TestTextFields::secureFieldStartsEmptyAndHidden()
{
    QVVerticalSecureTextField field;
    QVERIFY(field.text().isEmpty());
    QCOMPARE(field.echoMode(), QLineEdit::Password);
    QCOMPARE(field.cell().leftPading, 10.0);
    field.resize(150, 30);
    QCOMPARE(render(field).pixelColor(75, 3), colorWithStringForMac(u"FCFDFD"_s));
}

// The pading belongs to the cell view but takes effect in its label's text rectangle, which is why
// both are read. A later setLeftPading must move the text at once.
void TestTextFields::tableCellView()
{
    QVTextFieldCell cell;
    QCOMPARE(cell.leftPading(), 30.0);
    QCOMPARE(cell.heightCenterCell().leftPading, 30.0);
    QCOMPARE(cell.textLabel()->font(), OMBFontManeger::sharedInstance().fontPingfangRegular12());
    QCOMPARE(cell.textLabel()->textColor(), PZColorManager::sharedManager().mainTextColor());
    cell.resize(120, 40);
    cell.show();
    const QRectF text = cell.textLabel()->textRect();
    QCOMPARE(text.left(), 30.0);
    // The gap above the text equals the gap below it, which holds for whatever height the font
    // gives.
    QCOMPARE(text.top(), 40 - text.bottom()); // centred
    cell.setLeftPading(12);
    QCOMPARE(cell.textLabel()->textRect().left(), 12.0);
}

void TestTextFields::comboBoxArrow_data()
{
    QTest::addColumn<int>("imageHeight");
    QTest::addColumn<double>("drawnHeight");

    // An image too tall for the box is scaled down to 18, while a smaller one is not enlarged.
    QTest::newRow("30 high image in a 24 high box") << 30 << 18.0;
    QTest::newRow("10 high image keeps its size") << 10 << 10.0;
}

void TestTextFields::comboBoxArrow()
{
    QFETCH(int, imageHeight);
    QFETCH(double, drawnHeight);
    QVComboBox box;
    QCOMPARE(box.leftPading(), 9.0);
    QCOMPARE(box.rightPading(), 6.0);
    QCOMPARE(box.normalBackgroundColor(), colorWithStringForMac(u"ffffff"_s));
    box.resize(150, 24);
    // A square image lets the width check show that scaling keeps the proportions.
    QPixmap image(imageHeight, imageHeight);
    image.fill(Qt::black);
    box.setRightImage(image);
    const QRectF drawn = box.rightImageRect();
    QCOMPARE(drawn.height(), drawnHeight);
    QCOMPARE(drawn.width(), drawnHeight);
    // The arrow is centred vertically: (24 - 18) / 2 = 3 for the large image and (24 - 10) / 2 = 7
    // for the small one.
    QCOMPARE(drawn.top(), (24 - drawnHeight) / 2);
    QCOMPARE(drawn.right(), 150 - 6.0);

    box.setEnabled(false);
    QCOMPARE(box.currentTextColor(), colorWithStringForMac(u"1B1B2B"_s, 0.5));
    // An invalid colour means no special colour for the disabled state, so the text returns to the
    // full-strength normal colour.
    box.setDisableTextColor(QColor());
    QCOMPARE(box.currentTextColor(), colorWithStringForMac(u"1B1B2B"_s));
}

void TestTextFields::panelAndTitleField()
{
    PZView panel;
    panel.resize(40, 40);
    QCOMPARE(panel.backgroundColor(), QColor(Qt::white));
    panel.setBackgroundColor(Qt::blue);
    panel.setCornerRadius(12);
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // DrawChildren without DrawWindowBackground keeps Qt from filling the whole rectangle first.
    // With the default flags the corner would be covered and would not stay red.
    panel.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    QCOMPARE(image.pixelColor(20, 20), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::red)); // outside the rounded corner

    PZTextField title(u"提示\n信息"_s);
    title.resize(200, 54);
    title.cell().leftPading = 10;
    QCOMPARE(title.textRect().left(), 10.0);
}

void TestTextFields::frameAccessors()
{
    QWidget parent;
    auto *view = new QWidget(&parent);
    view->setGeometry(10, 20, 100, 50);
    // The right edge is x + width = 110, whereas QRect::right() would give 109 for the same
    // rectangle.
    QCOMPARE(ViewLayout::right(view), 110.0);
    // Top is y + height and bottom is y, as on an axis pointing upwards, although a widget's y
    // grows downwards.
    QCOMPARE(ViewLayout::top(view), 70.0);
    QCOMPARE(ViewLayout::bottom(view), 20.0);
    QCOMPARE(ViewLayout::centerX(view), 60.0);
    QCOMPARE(ViewLayout::centerY(view), 45.0);
    // The edge setters move the view and keep its size: x = 200 - 100 = 100 here, and y = 100 - 50
    // = 50 for the top below.
    ViewLayout::setRight(view, 200);
    QCOMPARE(view->geometry(), QRect(100, 20, 100, 50));
    ViewLayout::setTop(view, 100);
    QCOMPARE(view->geometry(), QRect(100, 50, 100, 50));
    // x = 60 - 100 / 2 = 10. The height set next leaves the origin and the width alone.
    ViewLayout::setCenterX(view, 60);
    ViewLayout::setHeight(view, 41);
    QCOMPARE(view->geometry(), QRect(10, 50, 100, 41));
    QCOMPARE(PZCGRectResize(QRectF(1, 2, 3, 4), 7, 8), QRectF(1, 2, 7, 8));
}

void TestTextFields::nanRectangles_data()
{
    QTest::addColumn<QList<double>>("rect");
    QTest::addColumn<bool>("nan");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("finite") << QList<double>{1, 2, 3, 4} << false;
    QTest::newRow("height NaN") << QList<double>{1, 2, 3, nan} << true;
    QTest::newRow("x NaN") << QList<double>{nan, 2, 3, 4} << true;
    // Infinity is an ordinary value for this check: one NaN among the four numbers is what makes
    // it true.
    QTest::newRow("infinite is not NaN") << QList<double>{1, 2, std::numeric_limits<double>::infinity(), 4} << false;
}

void TestTextFields::nanRectangles()
{
    QFETCH(QList<double>, rect);
    QFETCH(bool, nan);
    QCOMPARE(isNanRect(rect[0], rect[1], rect[2], rect[3]), nan);
}

void TestTextFields::titleWithColor()
{
    QPushButton plain(u"旧"_s);
    // Both a valid colour and a non-empty title are needed. With either missing the call changes
    // nothing, so the old title stands after these two.
    setTitleWithColor(&plain, u"新"_s, QColor());
    setTitleWithColor(&plain, QString(), Qt::red);
    QCOMPARE(plain.text(), u"旧"_s);
    setTitleWithColor(&plain, u"新"_s, Qt::red);
    QCOMPARE(plain.text(), u"新"_s);
    QCOMPARE(plain.palette().color(QPalette::ButtonText), QColor(Qt::red));

    QVCustomButton custom(u"旧"_s);
    // The custom button receives the colour through its own title colour, the plain one above
    // through its palette.
    setTitleWithColor(&custom, u"新"_s, Qt::green);
    QCOMPARE(custom.titleColor(), QColor(Qt::green));
}

CORVANE_TEST_MAIN(TestTextFields)
#include "tst_textfields.moc"
