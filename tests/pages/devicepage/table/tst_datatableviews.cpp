/*
 * Checks the two views built on the data table: the table of one logger and the strip that sets
 * the tables of several loggers side by side. Loggers from the fixture are handed to a view, which
 * is then shown where sizes matter or just loaded where texts and row counts are enough. Widths
 * are worked out from the real viewport, since the frame and scroll bars take their share of the
 * window. Filters go through the view and are read back from the model behind it.
 */
#include "toolkit/OMBFontManeger.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTableView.h"
#include "toolkit/TitleText.h"
#include "pages/devicepage/DevicePageFixture.h"
#include "pages/devicepage/table/QVDataTableView.h"
#include "pages/devicepage/table/QVDeviceInfoDataTableViewController.h"
#include "pages/devicepage/table/QVDeviceListInfoDataTableViewController.h"
#include "foundation/NotificationCenter.h"
#include "support/InterfaceLanguage.h"
#include "support/LayoutFit.h"
#include "support/Waits.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/WidgetPixels.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;
using DevicePageFixture::at;
using DevicePageFixture::recording;

namespace {

// A hidden column counts as 0, so one comparison covers both which columns are open and how wide
// they are.
QList<int> columnWidths(const QVTableView &table)
{
    QList<int> widths;
    for (int c = 0; c < DataTableModel::ColumnCount; ++c)
        widths << (table.isColumnHidden(c) ? 0 : table.columnWidth(c));
    return widths;
}

// Asks the model that the view really uses, so the title is the one its header is given.
QString title(QVTableView *table, int column)
{
    return table->model()->headerData(column, Qt::Horizontal).toString();
}

} // namespace

class TestDataTableViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void oneLoggerColumns_data()
    {
        QTest::addColumn<bool>("humidity");
        QTest::addColumn<bool>("light");
        QTest::addColumn<QList<int>>("units"); // number, date, temperature, humidity, light
        // A unit is one share of the width and 0 means hidden. For {1, 2, 1, 1, 0} the sum is 5
        // and the date column takes two fifths.
        QTest::newRow("humidity, no light") << true << false << QList<int>{1, 2, 1, 1, 0};
        QTest::newRow("humidity and light") << true << true << QList<int>{1, 2, 1, 1, 1};
        QTest::newRow("temperature only") << false << false << QList<int>{1, 2, 1, 0, 0};
    }

    void oneLoggerColumns()
    {
        QFETCH(bool, humidity);
        QFETCH(bool, light);
        QFETCH(QList<int>, units);
        auto d = recording(u"A"_s, {5, 6}, humidity ? QList<double>{40, 41} : QList<double>{});
        // The flag sits on the second record alone, so one flagged record anywhere in the list is
        // enough to open the light column.
        if (light)
            d->RecordList[1].lightSymbolBit = 1;
        QVDeviceInfoDataTableViewController table;
        table.resize(1000, 600);
        table.setDevice(d);
        table.show();
        // The viewport has its final width only once the window is laid out, so measuring has to
        // wait for this.
        QVERIFY(QTest::qWaitForWindowExposed(&table, TestSupport::kPatienceMs));
        QCOMPARE(table.lightEnable(), light);
        // The visible columns fill the width, the date column twice as wide as the others.
        const int total = std::accumulate(units.cbegin(), units.cend(), 0);
        // Whole-number division, so a few pixels may stay free at the right. With a viewport of
        // 998 and five shares the unit is 199 and the date column 398.
        const int unit = table.tableView()->viewport()->width() / total;
        QList<int> expected;
        for (int u : units)
            expected << u * unit;
        QCOMPARE(columnWidths(*table.tableView()), expected);
        QCOMPARE(table.tableView()->verticalHeader()->defaultSectionSize(), 42);
        QCOMPARE(table.tableView()->horizontalHeader()->height(), 41);
    }

    void narrowTableShowsWholeTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("width");
        // The table tab's width in a 1024 x 768 window and at scale 2 on 1920 x 1080.
        for (const QString &locale : {u"zh"_s, u"en-US"_s, u"es-ES"_s, u"pt-BR"_s}) {
            QTest::addRow("%s, 1024x768", qPrintable(locale)) << locale << 406;
            QTest::addRow("%s, scale 2", qPrintable(locale)) << locale << 342;
        }
    }

    // In a narrow table tab, in every language, each column header shows its whole title (on
    // two lines at most), each date its whole text, every column can be reached, and the
    // buttons show their whole titles inside the tab.
    void narrowTableShowsWholeTexts()
    {
        QFETCH(QString, locale);
        QFETCH(int, width);
        // Declared before the table, so the language is in place when the table is built and
        // outlives it at the end of the test.
        std::optional<ScopedInterfaceLanguage> language;
        useInterfaceLanguage(language, locale);
        QVDeviceInfoDataTableViewController table;
        table.resize(width, 500);
        // 1440 records, so the last row is index 1439, the one whose date is measured below.
        table.setDevice(DevicePageFixture::wave(u"A"_s, 1440));
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table, TestSupport::kPatienceMs));
        QApplication::processEvents();

        QVTableView *view = table.tableView();
        const QFont headerFont = view->horizontalHeader()->font();
        int total = 0;
        for (int column = 0; column < DataTableModel::ColumnCount; ++column) {
            if (view->isColumnHidden(column))
                continue;
            // Ten pixels of the column are left for the margins; the date and the button titles
            // below get the same allowance.
            const int room = view->columnWidth(column) - 10;
            total += view->columnWidth(column);
            const QStringList lines = TitleText::twoLines(title(view, column), headerFont, room);
            QVERIFY(lines.size() <= 2);
            // Measures the lines again instead of trusting the split, since a single long word can
            // be wider than the column even on a line of its own.
            for (const QString &line : lines)
                QVERIFY2(QFontMetricsF(headerFont).horizontalAdvance(line) <= room, qPrintable(line));
        }
        const QString date = table.model().text(1439, DataTableModel::Date);
        QVERIFY2(QFontMetricsF(OMBFontManeger::sharedInstance().fontPingfangRegular12()).horizontalAdvance(date)
                     <= view->columnWidth(DataTableModel::Date) - 10,
                 qPrintable(date));
        // Either all columns fit, or the scroll bar has a way to go and the rest can be reached.
        QVERIFY(total <= view->viewport()->width() || view->horizontalScrollBar()->maximum() > 0);

        for (QVCustomButton *button : {table.filterButton(), table.exportButton(), table.signButton()}) {
            const double titleWidth = QFontMetricsF(button->titleFont()).horizontalAdvance(button->text());
            QVERIFY2(titleWidth <= button->width() - 10, qPrintable(button->text()));
            QVERIFY2(LayoutFit::within(button, &table), qPrintable(button->text()));
        }
    }

    void numbersStandAtOneInset_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("tightColumn");
        QTest::newRow("1024x768") << 406 << false;
        QTest::newRow("scale 2") << 342 << false;
        QTest::newRow("wide") << 1000 << false;
        // Wide enough for "1" after its leading blanks, too narrow for "10" after them.
        QTest::newRow("number column between") << 406 << true;
    }

    // Every running number starts at the same place in its cell, on one line: the tenth and
    // the eleventh where the first does.
    void numbersStandAtOneInset()
    {
        QFETCH(int, width);
        QFETCH(bool, tightColumn);
        QVDeviceInfoDataTableViewController table;
        table.resize(width, 700);
        // Twelve rows, so that the tenth and eleventh, the first numbers with two digits, exist.
        table.setDevice(DevicePageFixture::wave(u"A"_s, 12));
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table, TestSupport::kPatienceMs));
        QApplication::processEvents();

        QVTableView *view = table.tableView();
        if (tightColumn) {
            const QFontMetricsF metrics(OMBFontManeger::sharedInstance().fontPingfangRegular12());
            const QString blanks(10, u' ');
            // The middle between the two text widths, with the cell's padding added on both sides:
            // if they were 40 and 46, the room would be 43, which holds "1" but not "10". That is
            // the width at which a number could wrap away from its blanks.
            const double between = (metrics.horizontalAdvance(blanks + u"1"_s) + metrics.horizontalAdvance(blanks + u"10"_s)) / 2;
            view->setColumnWidth(DataTableModel::Number, int(between + 2 * view->cellLeftPading()));
            QApplication::processEvents();
        }
        // Works on the painted picture, because the place of the digits is not visible in the
        // model. visualRect uses the viewport's coordinates, so a cell's rectangle can be applied
        // to this image directly.
        const QImage pixels = WidgetPixels::render(*view->viewport());
        // The left edge and the height of the ink in a row's number cell.
        const auto ink = [&](int row) {
            const QRect cell = view->visualRect(view->model()->index(row, DataTableModel::Number));
            // left is -1 until ink is found. top and bottom start at the opposite edges, so the
            // first dark pixel sets both.
            int left = -1, top = cell.bottom(), bottom = cell.top();
            for (int x = cell.left(); x <= cell.right(); ++x) {
                for (int y = cell.top(); y <= cell.bottom(); ++y) {
                    if (qGray(pixels.pixel(x, y)) >= 128)
                        continue;
                    // Columns are scanned from the left, so the first hit is the left edge and
                    // must not be overwritten by later ones.
                    left = left < 0 ? x : left;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
            return std::pair{left, bottom - top};
        };
        const auto [firstLeft, firstHeight] = ink(0);
        // Without this, blank cells would all report the same values and the comparisons below
        // would pass.
        QVERIFY(firstLeft >= 0);
        // Rows 9 and 10 hold "10" and "11", which begin with the same digit as "1", so their left
        // edges can be compared to the pixel. A number wrapped onto a second line would change the
        // left edge or the height.
        for (int row : {9, 10}) {
            const auto [left, height] = ink(row);
            QCOMPARE(left, firstLeft);
            QCOMPARE(height, firstHeight);
        }
    }

    void oneLoggerFilterAndNotification()
    {
        auto d = recording(u"A"_s, {1, 2, 3, 4, 5});
        QVDeviceInfoDataTableViewController table;
        table.setDevice(d);
        // Both ends count, so three of the five rows stay.
        table.filterData(at(1), at(3));
        QCOMPARE(table.tableView()->model()->rowCount(), 3);
        table.cancelFilter(false);
        QCOMPARE(table.tableView()->model()->rowCount(), 5);

        // The notification gives a start but no end. Such a filter is ignored and all five rows
        // stay; with both dates, in the next call, it applies.
        table.reloadDataList({u"x"_s, {}, {{u"action"_s, u"filter"_s}, {u"startDate"_s, at(4)}}});
        QCOMPARE(table.tableView()->model()->rowCount(), 5);
        table.reloadDataList({u"x"_s, {}, {{u"action"_s, u"filter"_s}, {u"startDate"_s, at(4)}, {u"endDate"_s, at(9)}}});
        QCOMPARE(table.tableView()->model()->rowCount(), 1);
        // The remaining row keeps its number from the full list.
        QCOMPARE(table.model().text(0, DataTableModel::Number), u"          5"_s);
        // A new logger shows all its rows.
        table.setDevice(recording(u"B"_s, {1, 2}));
        QCOMPARE(table.tableView()->model()->rowCount(), 2);
    }

    void stripOfTables_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("two data sets") << 2;
        QTest::newRow("five data sets") << 5;
    }

    // Each table half the visible width with 20 points around: two tables make a strip 60
    // wider than the view, every further table adds half the view and 20.
    void stripOfTables()
    {
        QFETCH(int, count);
        QList<DevicePtr> list;
        for (int i = 0; i < count; ++i)
            list << recording(QString::number(i), {1, 2, 3});
        QVDeviceListInfoDataTableViewController strip;
        strip.setDeviceList(list);
        strip.resize(1000, 600);
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip, TestSupport::kPatienceMs));
        QCOMPARE(strip.QVDataTableViewArray().size(), count);
        const int visible = strip.contentScrollView()->viewport()->width();
        // With 1000 visible, a table is 500 wide: two make 20 + 2 * 520 = 1060 and five make 2620.
        QCOMPARE(strip.container()->width(), 20 + count * (visible / 2 + 20));
        QCOMPARE(strip.container()->height(), strip.contentScrollView()->viewport()->height());
        const QVDataTableView *second = strip.QVDataTableViewArray().at(1);
        // The second table starts after the left margin, the first table and a gap: 20 + 500 + 20
        // = 540 in the same example. The 60 taken from the height is 40 above, where the title
        // goes, and 20 below.
        QCOMPARE(second->geometry(), QRect(20 + visible / 2 + 20, 40, visible / 2, strip.container()->height() - 60));
        QVERIFY(strip.contentScrollView()->horizontalScrollBar()->maximum() > 0);
        // QRect::bottom() is the last row inside the rectangle, so 1 is taken off to get the free
        // space: with a bottom of 499 and a button at 558 the gap is 58.
        QCOMPARE(strip.filterButton()->geometry().top() - strip.contentScrollView()->geometry().bottom() - 1, 58);
    }

    void stripTitlesAndColumns()
    {
        // Three loggers for three titles: one with the name its class gives, one renamed, and one
        // with neither name nor serial, where dashes fill both places.
        auto humidity = recording(u"H"_s, {5}, {40}, u"KQ5"_s);
        auto probe7 = recording(u"P"_s, {5}, {21.5});
        probe7->config->NewProbeType = 7;
        probe7->setDeviceName(u"Probe logger"_s);
        // Sets the light flag as well, so the last check has something that would open the column
        // in the table of one logger.
        probe7->RecordList[0].lightSymbolBit = 1;
        auto unnamed = recording(u"N"_s, {5});
        unnamed->config->Serial.reset();
        QVDeviceListInfoDataTableViewController strip;
        strip.setDeviceList({humidity, probe7, unnamed});
        // Builds the tables without showing a window, which is enough for titles and hidden
        // columns.
        strip.loadViewIfNeeded();
        const auto &tables = strip.QVDataTableViewArray();
        QCOMPARE(tables.at(0)->titleLabels()->text(), u"%1(SN-H)"_s.arg(humidity->deviceName().value_or(u"--"_s)));
        QCOMPARE(tables.at(1)->titleLabels()->text(), u"Probe logger(SN-P)"_s);
        QCOMPARE(tables.at(2)->titleLabels()->text(), u"--(--)"_s);
        // Probe type 7 alone does not make the strip call the column a temperature, while
        // the one-logger table does.
        QCOMPARE(title(tables.at(1)->tableView(), DataTableModel::Humidity), u"湿度(%RH)"_s);
        // Takes the same logger object as the strip, so a different title comes from the kind of
        // view and not from the data.
        QVDeviceInfoDataTableViewController one;
        one.setDevice(probe7);
        QCOMPARE(title(one.tableView(), DataTableModel::Humidity), u"温度(℃)"_s);
        // Light flags do not open the light column in the strip.
        for (const QVDataTableView *table : tables)
            QVERIFY(table->tableView()->isColumnHidden(DataTableModel::Light));
    }

    void stripFilterReachesEveryTable()
    {
        auto a = recording(u"A"_s, {1, 2, 3, 4});
        auto b = recording(u"B"_s, {1, 2});
        QVDeviceListInfoDataTableViewController strip;
        strip.setDeviceList({a, b});
        strip.loadViewIfNeeded();
        // One range reaches loggers of different length: of minutes 1 and 2 the first has both and
        // the second just minute 1, which gives 2 rows and 1 row.
        strip.filterData(at(1), at(2));
        QCOMPARE(strip.QVDataTableViewArray().at(0)->model().rowCount(), 2);
        QCOMPARE(strip.QVDataTableViewArray().at(1)->model().rowCount(), 1);
        QCOMPARE(strip.QVDataTableViewArray().at(0)->model().text(0, DataTableModel::Number), u"          2"_s);
        // Lifting the filter has to reach the tables in the same way, so both counts return to
        // their full 4 and 2.
        strip.cancelFilter(false);
        QCOMPARE(strip.QVDataTableViewArray().at(0)->model().rowCount(), 4);
        QCOMPARE(strip.QVDataTableViewArray().at(1)->model().rowCount(), 2);
    }
};

CORVANE_TEST_MAIN(TestDataTableViews)
#include "tst_datatableviews.moc"
