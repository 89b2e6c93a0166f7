/*
 * Checks the colours of table rows and headers, first on objects and then on painted pixels. A
 * single row view is driven through sequences of mouse and selection events. A whole table then
 * receives synthetic mouse events, is grabbed into an image and is sampled at chosen heights
 * within its rows. Row state carries over from step to step in the table test, so the order of
 * moves and selections matters there.
 */
#include "toolkit/ColorConvert.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/QVTableHeaderView.h"
#include "toolkit/QVTableRowView.h"
#include "toolkit/QVTableView.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/WidgetPixels.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

enum class Event { Enter, Exit, Select, Deselect };

const QColor kNormal = Qt::green;

// Lays a translucent colour over an opaque one and returns the opaque result. For C1C3CB at alpha
// 0.2 on white, red becomes 193 * 0.2 + 255 * 0.8 = 242.6.
QColor over(const QColor &colour, const QColor &below)
{
    const double a = colour.alphaF();
    return QColor::fromRgbF(float(colour.redF() * a + below.redF() * (1 - a)),
                            float(colour.greenF() * a + below.greenF() * (1 - a)),
                            float(colour.blueF() * a + below.blueF() * (1 - a)));
}

// Grabbed pixels are compared through here, so the allowance of 2 for blending and rounding is set
// in one place.
bool tableNear(const QColor &actual, const QColor &expected)
{
    return WidgetPixels::near(actual, expected, 2);
}

// Sends the event straight to the viewport, independent of the real pointer. sendEvent returns
// after the event has been handled, so hoveredRow can be read directly afterwards. The y value is
// in viewport coordinates.
void moveMouse(QVTableView &table, int y)
{
    const QPoint at(40, y);
    QMouseEvent move(QEvent::MouseMove, at, table.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(table.viewport(), &move);
}

} // namespace

// Lets QList<Event> serve as a test data column. The macro specialises a template and has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Event)

class TestTableViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void rowColours_data();
    void rowColours();
    void standardRowBackgrounds();
    void tablePaintsRows();
    void headerLook();
};

void TestTableViews::rowColours_data()
{
    QTest::addColumn<QList<Event>>("events");
    QTest::addColumn<bool>("hoverColour");

    QTest::newRow("new row") << QList<Event>{} << false;
    QTest::newRow("mouse over") << QList<Event>{Event::Enter} << true;
    QTest::newRow("mouse gone") << QList<Event>{Event::Enter, Event::Exit} << false;
    // hoverColor and selectedColor hold the same colour, so the one flag covers a selected row as
    // well as a hovered one.
    QTest::newRow("selected, mouse elsewhere") << QList<Event>{Event::Select} << true;
    // Deselecting drops the highlight although the mouse has not left. It takes an exit and a new
    // enter, as in the next row, to bring it back.
    QTest::newRow("deselected under the mouse") << QList<Event>{Event::Enter, Event::Select, Event::Deselect} << false;
    QTest::newRow("deselected, mouse out and in again")
        << QList<Event>{Event::Enter, Event::Select, Event::Deselect, Event::Exit, Event::Enter} << true;
}

void TestTableViews::rowColours()
{
    QFETCH(QList<Event>, events);
    QFETCH(bool, hoverColour);
    QVTableRowView row;
    QCOMPARE(row.normalBackgroundColor, PZColorManager::sharedManager().mainTextColor());
    QCOMPARE(row.hoverColor, colorWithStringForMac(u"5B82E6"_s));
    QCOMPARE(row.selectedColor, colorWithStringForMac(u"5B82E6"_s));
    // Green differs from the blue of the hover colour, so the final comparison can tell the two
    // outcomes apart.
    row.normalBackgroundColor = kNormal;
    for (const Event event : events) {
        switch (event) {
        case Event::Enter: row.mouseEntered(); break;
        case Event::Exit: row.mouseExited(); break;
        case Event::Select: row.setSelected(true); break;
        case Event::Deselect: row.setSelected(false); break;
        }
    }
    QCOMPARE(row.backgroundColor(), hoverColour ? row.hoverColor : kNormal);
    // One point goes at the top and one at the bottom: y moves from 10 to 11 and the height falls
    // from 30 to 28, while the width stays.
    QCOMPARE(QVTableRowView::narrowed(QRectF(0, 10, 100, 30)), QRectF(0, 11, 100, 28));
}

// Even rows are fully transparent and odd rows carry a tint at alpha 0.2. Row 2 shows that the
// pattern repeats.
void TestTableViews::standardRowBackgrounds()
{
    QCOMPARE(QVTableRowView::standardBackgroundForRow(0), colorWithStringForMac(u"C1C3CB"_s, 0.0));
    QCOMPARE(QVTableRowView::standardBackgroundForRow(1), colorWithStringForMac(u"C1C3CB"_s, 0.2));
    QCOMPARE(QVTableRowView::standardBackgroundForRow(2).alpha(), 0);
}

void TestTableViews::tablePaintsRows()
{
    QVTableView table;
    QPalette palette = table.palette();
    // A fixed white base makes the blended colours predictable whatever the system palette is.
    palette.setColor(QPalette::Base, Qt::white);
    table.setPalette(palette);
    QStandardItemModel model(5, 2);
    for (int r = 0; r < 5; ++r)
        model.setItem(r, 0, new QStandardItem(QString::number(r)));
    table.setModel(&model);
    table.horizontalHeader()->hide();
    // With rows 30 high, an offset of 0 is a row's first line, 29 its last and 15 its middle.
    table.verticalHeader()->setDefaultSectionSize(30);
    table.resize(300, 200);
    table.show();
    // Selects one odd row and hovers over another, which leaves the even rows 0 and 4 to show the
    // plain table background.
    table.selectRow(3);
    moveMouse(table, table.rowViewportPosition(1) + 15);
    QCOMPARE(table.hoveredRow(), 1);

    const QImage shot = table.viewport()->grab().toImage();
    const auto pixel = [&](int row, int dy) { return shot.pixelColor(150, table.rowViewportPosition(row) + dy); };
    const QColor blue = colorWithStringForMac(u"5B82E6"_s);
    QVERIFY(tableNear(pixel(0, 15), Qt::white)); // even
    QVERIFY(tableNear(pixel(4, 15), Qt::white));
    QVERIFY(tableNear(pixel(1, 15), blue)); // hovered (odd)
    QVERIFY(tableNear(pixel(3, 15), blue)); // selected (odd)
    // One point at the top and the bottom of a row is left to the table's background.
    QVERIFY(tableNear(pixel(1, 0), Qt::white));
    QVERIFY(tableNear(pixel(1, 29), Qt::white));
    QVERIFY(tableNear(pixel(1, 1), blue));

    // Leaving the table restores the odd row's own colour.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(table.viewport(), &leave);
    QCOMPARE(table.hoveredRow(), -1);
    const QImage after = table.viewport()->grab().toImage();
    QVERIFY(tableNear(after.pixelColor(150, table.rowViewportPosition(1) + 15),
                 over(QVTableRowView::standardBackgroundForRow(1), Qt::white)));

    // Deselecting under the mouse shows the normal colour until the mouse comes back.
    moveMouse(table, table.rowViewportPosition(3) + 15);
    table.clearSelection();
    QCOMPARE(table.rowView(3).backgroundColor(), QVTableRowView::standardBackgroundForRow(3));
    // This move stays inside row 3, so it is no new entry and the row keeps its normal colour. The
    // detour over row 2 below supplies the exit and the entry.
    moveMouse(table, table.rowViewportPosition(3) + 20);
    QCOMPARE(table.rowView(3).backgroundColor(), QVTableRowView::standardBackgroundForRow(3));
    moveMouse(table, table.rowViewportPosition(2) + 15);
    moveMouse(table, table.rowViewportPosition(3) + 15);
    QCOMPARE(table.rowView(3).backgroundColor(), table.rowView(3).hoverColor);
}

void TestTableViews::headerLook()
{
    QCOMPARE(QVTableHeaderView::layerBackgroundColor(), colorWithStringForMac(u"BDBFC7"_s, 0.2));
    QCOMPARE(QVTableHeaderView::layerBorderColor(), colorWithStringForMac(u"979797"_s, 0.2));

    QVTableView table;
    auto *header = new QVTableHeaderView(Qt::Horizontal, &table);
    table.setHorizontalHeader(header);
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({u"时间"_s, u"温度"_s});
    table.setModel(&model);
    header->setFixedHeight(41);
    table.resize(300, 120);
    table.show();
    // The grab shows the header as painted, which checks the sections' own background in addition
    // to the layer colours compared above.
    const QImage shot = header->viewport()->grab().toImage();
    const QColor sectionBackground = PZColorManager::sharedManager().mainBackgroundColor();
    QVERIFY(tableNear(shot.pixelColor(10, 20), sectionBackground));
    QVERIFY(header->usesHeaderCells());
}

CORVANE_TEST_MAIN(TestTableViews)
#include "tst_tableviews.moc"
