#include "toolkit/FlowLayout.h"

#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QTest>
#include <QWidget>

namespace {

// A widget of a fixed size, as the chips and buttons are.
QWidget *block(QWidget *parent, int width, int height = 20)
{
    auto *widget = new QWidget(parent);
    widget->setFixedSize(width, height);
    return widget;
}

} // namespace

class TestFlowLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void rowsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        // Three blocks of 100 with 10 between them.
        QTest::newRow("all on one row") << 400 << 1;
        QTest::newRow("exactly one row") << 320 << 1;
        QTest::newRow("two rows") << 319 << 2;
        QTest::newRow("one per row") << 150 << 3;
        QTest::newRow("narrower than a block") << 60 << 3;
    }

    // Each block keeps its size and stays inside the width (a block wider than the layout
    // keeps its size too: it cannot be made smaller); the layout is as high as its rows,
    // and the rows end at the right edge when aligned right.
    void rowsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, rows);
        for (const Qt::Alignment alignment : {Qt::AlignLeft, Qt::AlignRight}) {
            QWidget host;
            auto *flow = new FlowLayout(&host, 10, 5);
            flow->setRowAlignment(alignment);
            QList<QWidget *> blocks;
            for (int i = 0; i < 3; ++i) {
                blocks << block(&host, 100);
                flow->addWidget(blocks.last());
            }
            QCOMPARE(flow->heightForWidth(width), rows * 20 + (rows - 1) * 5);
            flow->setGeometry(QRect(0, 0, width, flow->heightForWidth(width)));
            QCOMPARE(flow->rowCount(), rows);
            for (QWidget *b : blocks) {
                QCOMPARE(b->width(), 100);
                QVERIFY(b->geometry().right() < std::max(width, 100));
            }
            if (alignment == Qt::AlignRight)
                QCOMPARE(blocks.last()->geometry().right(), std::max(width, 100) - 1);
            else
                QCOMPARE(blocks.first()->x(), 0);
        }
    }

    void lastItemKeepsToTheRightEdge()
    {
        QWidget host;
        auto *flow = new FlowLayout(&host, 10, 5);
        flow->setLastItemTrailing(true);
        QWidget *first = block(&host, 50);
        QWidget *tools = block(&host, 80);
        flow->addWidget(first);
        flow->addWidget(tools);
        flow->setGeometry(QRect(0, 0, 400, 20));
        QCOMPARE(first->x(), 0);
        QCOMPARE(tools->geometry().right(), 399);
        // Wrapped onto its own row, it still keeps to the right.
        flow->setGeometry(QRect(0, 0, 120, flow->heightForWidth(120)));
        QCOMPARE(tools->y(), 25);
        QCOMPARE(tools->geometry().right(), 119);
    }
};

CORVANE_TEST_MAIN(TestFlowLayout)
#include "tst_flowlayout.moc"
