/*
 * Checks a pop-up button from two sides: how it looks, read from its colours, rectangles and
 * rendered pixels, and how option lists are filled in and selected by value. setDictOptions and
 * setDictOptionsWithArr replace the items, setSelectOption turns on an item carrying the given
 * value, and getSelectOption reads the value back. The selection is kept apart from the item that
 * shows, so the two can differ. A result of 0 means either nothing selected or an item whose value
 * is 0.
 */
#include "toolkit/ColorConvert.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/PopUpOptions.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/TitleText.h"
#include "devices/DeviceDict.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/WidgetPixels.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Keeps order and duplicates, which selectOption relies on; the names are UTF-8 literals.
QList<DeviceDictEntry> options(std::initializer_list<std::pair<const char *, int>> list)
{
    QList<DeviceDictEntry> entries;
    for (const auto &[name, value] : list)
        entries.append({QString::fromUtf8(name), value});
    return entries;
}

using WidgetPixels::render;

} // namespace

class TestPopUpButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void lookAfterCreation();
    void arrowIsScaledToTheHeight_data();
    void arrowIsScaledToTheHeight();
    void titleIsOneLineFromTheLeftMargin();
    void descriptionListsTheItems();

    void fillsFromTheDeviceTables();
    void selectOption_data();
    void selectOption();
    void userPickIsTheSelection();
    void refillDropsPreviousStates();
};

void TestPopUpButton::lookAfterCreation()
{
    QVPopUpButton popUp;
    popUp.resize(150, 30);
    popUp.addItem(u"存满停止"_s);
    QCOMPARE(popUp.cornerRadius(), 5.0);
    QCOMPARE(popUp.leftPading(), 10.0);
    QCOMPARE(popUp.rightPading(), 16.0);
    QCOMPARE(popUp.normalBackgroundColor(), colorWithStringForMac(u"F4F4F9"_s));
    QCOMPARE(popUp.normalFont(), OMBFontManeger::sharedInstance().fontPingfangRegular12());
    QVERIFY(!popUp.rightImage().isNull());
    QCOMPARE(popUp.currentTextColor(), colorWithStringForMac(u"1B1B2B"_s));

    const QImage shot = render(popUp);
    QCOMPARE(shot.pixelColor(5, 3), colorWithStringForMac(u"F4F4F9"_s)); // face, inside the corners
    QCOMPARE(shot.pixelColor(0, 0), QColor(Qt::white));                  // outside the 5-point corner

    // Disabled: the same face, the title at half opacity; without a disabled colour the
    // normal one.
    popUp.setEnabled(false);
    QCOMPARE(popUp.currentTextColor(), colorWithStringForMac(u"1B1B2B"_s, 0.5));
    QCOMPARE(render(popUp).pixelColor(5, 3), colorWithStringForMac(u"F4F4F9"_s));
    popUp.setDisableTextColor(QColor());
    QCOMPARE(popUp.currentTextColor(), colorWithStringForMac(u"1B1B2B"_s));

    // A rounder face leaves the outer border at 5 points: the corner between shows through.
    popUp.setCornerRadius(10);
    // The centre of pixel (2, 2) lies at 2.5. It is about 10.6 from the face's corner centre at
    // (10, 10), so outside radius 10, but about 3.5 from the border's centre at (5, 5), so within
    // radius 5.
    QCOMPARE(render(popUp).pixelColor(2, 2), QColor(Qt::white));
}

void TestPopUpButton::arrowIsScaledToTheHeight_data()
{
    QTest::addColumn<int>("buttonHeight");
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QRectF>("drawn");

    // x is the width less the image and the right margin, 150 - 10 - 16 = 124; y centres it, (30 -
    // 6) / 2 = 12. A small image is not enlarged.
    QTest::newRow("small image keeps its size") << 30 << QSize(10, 6) << QRectF(150 - 10 - 16, 12, 10, 6);
    // The drawn height is 18, leaving 3 above and below; the width follows the aspect, 15 × 18 /
    // 30 = 9.
    QTest::newRow("tall image scaled, aspect kept") << 24 << QSize(15, 30) << QRectF(150 - 9 - 16, 3, 9, 18);
}

void TestPopUpButton::arrowIsScaledToTheHeight()
{
    QFETCH(int, buttonHeight);
    QFETCH(QSize, image);
    QFETCH(QRectF, drawn);
    QVPopUpButton popUp;
    popUp.resize(150, buttonHeight);
    QPixmap arrow(image);
    arrow.fill(Qt::black);
    popUp.setRightImage(arrow);
    QCOMPARE(popUp.rightImageRect(), drawn);
}

void TestPopUpButton::titleIsOneLineFromTheLeftMargin()
{
    QVPopUpButton popUp;
    popUp.resize(300, 30);
    popUp.addItem(u"外置\n探头"_s);
    // The line break is dropped, not turned into a space, so the expected width is that of the
    // joined text.
    const QSizeF oneLine = TitleText::measure(u"外置探头"_s, popUp.normalFont());
    QCOMPARE(popUp.titleRect(), QRectF(10, (30 - oneLine.height()) / 2, oneLine.width(), oneLine.height()));

    // A title wider than the field is cut at the right edge only, running under the arrow.
    popUp.setItemText(0, QString(60, u'W'));
    // QRectF::right() is x plus width, so exactly 300: the title runs on past the 16-point right
    // margin.
    QCOMPARE(popUp.titleRect().right(), 300.0);
}

void TestPopUpButton::descriptionListsTheItems()
{
    QVPopUpButton popUp;
    popUp.addItems({u"A"_s, u"B"_s});
    QCOMPARE(popUp.description(), u" 0: A\n 1: B\n"_s);
}

void TestPopUpButton::fillsFromTheDeviceTables()
{
    QVPopUpButton popUp;
    setDictOptions(&popUp, u"StoreModeUSB"_s);
    const QList<DeviceDictEntry> table = *DeviceDict::sharedInstance()->getDictArray(u"StoreModeUSB"_s);
    QCOMPARE(popUp.count(), table.size());
    for (int i = 0; i < table.size(); ++i) {
        QCOMPARE(popUp.itemText(i), table[i].name);
        QCOMPARE(popUp.itemData(i).toInt(), table[i].value);
    }

    // The first key meets a filled button, so the count of 0 shows that a key without a table also
    // empties the items.
    for (const QString &key : {QString(), u"NoSuchTable"_s}) {
        setDictOptions(&popUp, key);
        QCOMPARE(popUp.count(), 0);
        QCOMPARE(getSelectOption(&popUp), 0);
    }

    // A list given by the caller keeps its order; map entries without a name are skipped.
    setDictOptionsWithArr(&popUp, QVariantList{QVariantMap{{u"name"_s, u"B"_s}, {u"value"_s, 9}},
                                               QVariantMap{{u"value"_s, 4}},
                                               QVariantMap{{u"name"_s, u"A"_s}, {u"value"_s, 2}}});
    QCOMPARE(popUp.count(), 2);
    QCOMPARE(popUp.itemText(1), u"A"_s);
    // A has the value 2 but the index 1, so mixing up value and index would show here.
    setSelectOption(&popUp, 2);
    QCOMPARE(getSelectOptionNumber(&popUp), QVariant(2));
}

void TestPopUpButton::selectOption_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("title");

    // Options: 零 0, 五 5, 七 7, 又五 5. Before each row 七 is chosen.
    QTest::newRow("a value in the list") << 0 << 0 << u"零"_s;
    QTest::newRow("two items carry it: the last shows") << 5 << 5 << u"又五"_s;
    // Nothing is on, so the value reads 0, yet the combo box keeps its current item, the 七 chosen
    // beforehand.
    QTest::newRow("unknown: none on, title stays") << 42 << 0 << u"七"_s;
}

void TestPopUpButton::selectOption()
{
    QFETCH(int, value);
    QFETCH(int, selected);
    QFETCH(QString, title);
    QVPopUpButton popUp;
    setDictOptionsWithArr(&popUp, options({{"零", 0}, {"五", 5}, {"七", 7}, {"又五", 5}}));
    setSelectOption(&popUp, 7);
    QCOMPARE(getSelectOption(&popUp), 7);

    setSelectOption(&popUp, value);
    QCOMPARE(getSelectOption(&popUp), selected);
    QCOMPARE(popUp.currentText(), title);
}

void TestPopUpButton::userPickIsTheSelection()
{
    QVPopUpButton popUp;
    setDictOptionsWithArr(&popUp, options({{"一", 1}, {"二", 2}, {"三", 3}}));
    // No item carries 99, so none is on although the first still shows.
    setSelectOption(&popUp, 99);
    QCOMPARE(getSelectOption(&popUp), 0);
    // The user picks the item that was showing: it becomes the selection again.
    emit popUp.activated(popUp.currentIndex());
    // QComboBox emits activated even when the picked item is already current, while
    // currentIndexChanged stays silent then; this case can only be noticed through the first
    // signal.
    QCOMPARE(getSelectOption(&popUp), 1);
    // Moving the index from code emits no activated, yet the selection follows to the third item,
    // value 3.
    popUp.setCurrentIndex(2);
    QCOMPARE(getSelectOption(&popUp), 3);
}

void TestPopUpButton::refillDropsPreviousStates()
{
    QVPopUpButton popUp;
    setDictOptionsWithArr(&popUp, options({{"一", 1}, {"二", 2}}));
    // The chosen item sits at index 1. Had its state survived the refill by index, 三 would be on
    // and 3 would be read instead of 2.
    setSelectOption(&popUp, 2);
    setDictOptionsWithArr(&popUp, options({{"二", 2}, {"三", 3}}));
    QCOMPARE(popUp.count(), 2);
    QCOMPARE(getSelectOption(&popUp), 2); // the first item shows, as after any filling
    QCOMPARE(popUp.currentIndex(), 0);
}

CORVANE_TEST_MAIN(TestPopUpButton)
#include "tst_popupbutton.moc"
