#include "frame/operator/CenterTabStoryboards.h"
#include "frame/operator/QVCenterContainerViewController.h"
#include "frame/operator/QVLeftContainerViewController.h"
#include "frame/operator/QVOperatorBaseViewController.h"
#include "app/mainwindow/QVOperatorContainerViewController.h"
#include "frame/operator/QVRightContainerViewaController.h"
#include "pages/settings/QVSystemSettingViewController.h"
#include "toolkit/PZButton.h"
#include "toolkit/QVTabViewController.h"
#include "pages/devicepage/QVDeviceInfoViewController.h"
#include "frame/status/QVDeviceInfoLeftViewController.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QList<QVBaseViewController *> makeTabs(int count, QList<QPointer<QVBaseViewController>> *keep = nullptr)
{
    QList<QVBaseViewController *> tabs;
    for (int i = 0; i < count; ++i) {
        auto *tab = new QVBaseViewController;
        tab->setTitle(u"第%1页"_s.arg(i));
        tabs.append(tab);
        if (keep)
            keep->append(tab);
    }
    return tabs;
}

// A page with three tabs built in code, as the device page does.
class TabbedPage : public QVOperatorBaseViewController
{
public:
    QList<QVBaseViewController *> tabs = makeTabs(3);

protected:
    void viewDidLoad() override
    {
        QVOperatorBaseViewController::viewDidLoad();
        centerContainerVC()->setTabVCArray(tabs);
        centerContainerVC()->setTitlesArray({u"曲线"_s, u"数据"_s, u"签名"_s});
    }
};

// Columns load their views when first shown and lay them out on the layout request that
// follows, so a shown page needs the posted layout requests of two rounds.
void settle(QWidget &widget)
{
    widget.show();
    for (int round = 0; round < 2; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

} // namespace

class TestPageFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void threeColumns()
    {
        TabbedPage page;
        page.resize(1450, 920);
        settle(page);
        const QRect left = page.leftContainerVC()->geometry();
        const QRect centre = page.centerContainerVC()->geometry();
        const QRect right = page.rightContainerVC()->geometry();
        QCOMPARE(left, QRect(14, 14, 246, 920 - 28));
        QCOMPARE(centre, QRect(14 + 246 + 14, 14, 1450 - 4 * 14 - 2 * 246, 920 - 28));
        QCOMPARE(centre.width(), 902);
        QCOMPARE(right, QRect(1450 - 14 - 246, 14, 246, 920 - 28));
        // The status panel fills the left column.
        QCOMPARE(page.leftVC()->parentWidget(), page.leftContainerVC());
        QCOMPARE(page.leftVC()->geometry(), QRect(QPoint(0, 0), left.size()));

        // Cards in the container colour with rounded corners on the page's own background.
        const QImage image = page.grab().toImage();
        QCOMPARE(image.pixelColor(left.center()), QColor(0xF0, 0xF1, 0xF5));
        QCOMPARE(image.pixelColor(right.center()), QColor(0xF0, 0xF1, 0xF5));
        QCOMPARE(image.pixelColor(left.topLeft()), QColor(0xEA, 0xEB, 0xEE));
        QCOMPARE(image.pixelColor(5, 5), QColor(0xEA, 0xEB, 0xEE));
    }

    // With no logger the device and settings pages hide the centre and right columns; the
    // status column stays where it was instead of moving to the middle of the window.
    void hiddenColumnsKeepTheirPlaces()
    {
        TabbedPage page;
        page.resize(1450, 920);
        settle(page);
        const QRect left = page.leftContainerVC()->geometry();
        page.centerContainerVC()->hide();
        page.rightContainerVC()->hide();
        settle(page);
        QCOMPARE(page.leftContainerVC()->geometry(), left);
        page.centerContainerVC()->show();
        page.rightContainerVC()->show();
        settle(page);
        QCOMPARE(page.leftContainerVC()->geometry(), left);
    }

    // The page paints each of its pixels, the background only where no card covers it: in
    // the gaps, at the cards' rounded corners and where a column is hidden; also when only a
    // part of it is painted again. Nothing of what lay under it shows through.
    void everyPixelPainted_data()
    {
        QTest::addColumn<bool>("sideColumnsShown");
        QTest::addColumn<QRect>("painted");
        QTest::newRow("whole page") << true << QRect();
        QTest::newRow("centre and right column hidden") << false << QRect();
        QTest::newRow("a strip across the columns") << true << QRect(0, 400, 1450, 30);
        QTest::newRow("a card's corner") << true << QRect(14 + 246 + 14 - 4, 10, 20, 20);
    }
    void everyPixelPainted()
    {
        QFETCH(bool, sideColumnsShown);
        QFETCH(QRect, painted);
        TabbedPage page;
        page.resize(1450, 920);
        settle(page);
        page.centerContainerVC()->setVisible(sideColumnsShown);
        page.rightContainerVC()->setVisible(sideColumnsShown);
        settle(page);

        const QColor unpainted(0xFF, 0x00, 0xFF);
        QImage image(page.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(unpainted);
        const QRegion region = painted.isNull() ? QRegion(page.rect()) : QRegion(painted);
        // The part painted lands where it lies on the page.
        page.render(&image, region.boundingRect().topLeft(), region);
        const QColor background(0xEA, 0xEB, 0xEE);
        const QColor card(0xF0, 0xF1, 0xF5);
        for (const QRect &part : region) {
            for (int y = part.top(); y <= part.bottom(); ++y) {
                for (int x = part.left(); x <= part.right(); ++x) {
                    if (image.pixelColor(x, y) == unpainted)
                        QFAIL(qPrintable(u"pixel (%1, %2) not painted"_s.arg(x).arg(y)));
                }
            }
        }
        const QRect centre = page.centerContainerVC()->geometry();
        const QRect left = page.leftContainerVC()->geometry();
        if (region.contains(QPoint(5, 5)))
            QCOMPARE(image.pixelColor(5, 5), background);
        if (region.contains(centre.topLeft())) {
            // The corner outside the card's arc, and the card inside it.
            QCOMPARE(image.pixelColor(centre.topLeft()), background);
            if (sideColumnsShown)
                QCOMPARE(image.pixelColor(centre.topLeft() + QPoint(8, 8)), card);
        }
        if (region.contains(QPoint(left.right() + 7, 415)))
            QCOMPARE(image.pixelColor(left.right() + 7, 415), background);
        if (!sideColumnsShown)
            QCOMPARE(image.pixelColor(centre.center()), background);
    }

    void centreColumnLayout()
    {
        TabbedPage page;
        page.resize(1450, 920);
        settle(page);
        QVCenterContainerViewController *centre = page.centerContainerVC();
        const QRect strip = centre->pzTabView()->geometry();
        QCOMPARE(strip.topLeft(), QPoint(35, 25));
        QCOMPARE(strip.height(), 32);
        QCOMPARE(centre->tabVC()->geometry(), QRect(35, 57, centre->width() - 70, centre->height() - 57 - 25));
        QCOMPARE(centre->pzTabView()->buttons().size(), 3);
        QCOMPARE(centre->currentSelect(), 0);
        QCOMPARE(centre->tabVC()->currentWidget(), page.tabs.at(0));

        // One tab: no strip, and the tab still starts below the strip's band.
        QList<QPointer<QVBaseViewController>> single;
        centre->setTabVCArray(makeTabs(1, &single));
        QCoreApplication::processEvents();
        QVERIFY(centre->pzTabView()->isHidden());
        QCOMPARE(centre->tabVC()->geometry().top(), 57);
        QCOMPARE(centre->tabVC()->tabViewItemCount(), 1);
    }

    void replacingTabs()
    {
        QVCenterContainerViewController centre;
        centre.loadViewIfNeeded();
        QList<QPointer<QVBaseViewController>> first;
        centre.setTabVCArray(makeTabs(3, &first));
        QCOMPARE(centre.tabVC()->tabViewItemCount(), 3);
        const QList<QVBaseViewController *> two = makeTabs(2);
        centre.setTabVCArray(two);
        QCOMPARE(centre.tabVC()->childViewControllers(), two);
        QVERIFY(centre.pzTabView()->isVisibleTo(&centre));
        // Removed tabs are kept for the page that made them, which may hand them in again.
        for (const auto &tab : first)
            QVERIFY(tab);
        centre.setTabVCArray({first.at(0).data(), first.at(1).data()});
        QCOMPARE(centre.tabVC()->tabViewItemCount(), 2);
        QCOMPARE(centre.tabVC()->childViewControllers().at(0), first.at(0).data());
    }

    void vetoedClickKeepsTheTab()
    {
        TabbedPage page;
        page.resize(1450, 920);
        settle(page);
        QVCenterContainerViewController *centre = page.centerContainerVC();
        QList<qint64> asked;
        centre->setHeaderTabClickCallback([&](qint64 index) {
            asked.append(index);
            return index != 2;
        });
        const QList<PZButton *> buttons = centre->pzTabView()->buttons();

        QTest::mouseClick(buttons.at(2), Qt::LeftButton);
        QCOMPARE(asked, (QList<qint64>{2}));
        QCOMPARE(centre->currentSelect(), 0);
        QCOMPARE(centre->tabVC()->currentWidget(), page.tabs.at(0));
        QCOMPARE(centre->pzTabView()->selectedButton(), buttons.at(0));
        QVERIFY(buttons.at(0)->selected());
        QVERIFY(!buttons.at(2)->selected());
        QTRY_COMPARE_WITH_TIMEOUT(centre->pzTabView()->underLineView()->geometry().x(), buttons.at(0)->x(),
                                  TestSupport::kPatienceMs);

        QTest::mouseClick(buttons.at(1), Qt::LeftButton);
        QCOMPARE(centre->currentSelect(), 1);
        QCOMPARE(centre->tabVC()->currentWidget(), page.tabs.at(1));

        // Hovering changes nothing in the pane.
        centre->tabViewDidHoverAtIndex(centre->pzTabView(), 0, buttons.at(0));
        QCOMPARE(centre->currentSelect(), 1);
    }

    void storyboards()
    {
        // An empty name leaves the pane without a tab view until one is asked for.
        QVCenterContainerViewController empty;
        empty.setStoryboardName(QString());
        QVERIFY(!empty.hasTabVC());
        QCOMPARE(empty.tabVC()->tabViewItemCount(), 0);
        QVERIFY(empty.hasTabVC());

        // A page naming a registered tab set gets a new one of its own.
        CenterTabStoryboards::registerStoryboard(u"SystemSetting"_s, [] {
            auto *tabs = new QVTabViewController;
            for (QVBaseViewController *tab : makeTabs(2))
                tabs->addChildViewController(tab);
            return tabs;
        });
        QVSystemSettingViewController a;
        QVSystemSettingViewController b;
        QCOMPARE(a.centerContainerVC()->storyboardName(), u"SystemSetting"_s);
        QCOMPARE(a.centerContainerVC()->tabVC()->tabViewItemCount(), 2);
        QVERIFY(a.centerContainerVC()->tabVC() != b.centerContainerVC()->tabVC());

        // A name nobody registered leaves an empty tab view.
        QVCenterContainerViewController unknown;
        unknown.setStoryboardName(u"Nothing"_s);
        QCOMPARE(unknown.storyboardName(), u"Nothing"_s);
        QVERIFY(!unknown.hasTabVC());
    }

    void operatorContainer()
    {
        QVOperatorContainerViewController container;
        container.resize(1450, 920);
        settle(container);
        QCOMPARE(container.currentIndex(), 0);
        QVERIFY(container.deviceInfoVC()->isVisible());
        QCOMPARE(container.deviceInfoVC()->geometry(), container.rect());

        container.toolbarSelectIndex(4);
        QCoreApplication::processEvents();
        QCOMPARE(container.currentIndex(), 4);
        QVERIFY(container.systemSettingVC()->isVisible());
        QVERIFY(!container.deviceInfoVC()->isVisible());
        QCOMPARE(container.systemSettingVC()->geometry(), container.rect());

        // The page selected again stays; an index that is no page changes nothing.
        container.toolbarSelectIndex(4);
        container.toolbarSelectIndex(9);
        QCOMPARE(container.currentIndex(), 4);
        QVERIFY(container.systemSettingVC()->isVisible());

        QVDeviceInfoViewController *devicePage = container.deviceInfoVC();
        container.toolbarSelectIndex(0);
        QCOMPARE(container.deviceInfoVC(), devicePage);
        QVERIFY(devicePage->isVisible());
        QVERIFY(!container.systemSettingVC()->isVisible());
    }

    void deviceReachesEveryPageAndPanel()
    {
        QVOperatorContainerViewController container;
        container.loadViewIfNeeded();
        const DevicePtr logger = std::make_shared<Device>();
        container.setDevice(logger);
        // The pages take the logger in steps, one per turn of the event loop.
        QTRY_VERIFY_WITH_TIMEOUT(!container.pagesPending(), TestSupport::kPatienceMs);
        for (qint64 i = 0; i < QVOperatorContainerViewController::kPageCount; ++i) {
            QCOMPARE(container.pageAt(i)->device(), logger);
            QCOMPARE(container.pageAt(i)->leftVC()->device(), logger);
        }
        // A logger that is gone leaves every page at once, not a turn later: no page may
        // offer it to act on meanwhile.
        container.setDevice(nullptr);
        QVERIFY(!container.pagesPending());
        for (qint64 i = 0; i < QVOperatorContainerViewController::kPageCount; ++i) {
            QVERIFY(!container.pageAt(i)->device());
            QVERIFY(!container.pageAt(i)->leftVC()->device());
        }

        // finishPages() hands the rest over at once, for whoever must see it now.
        container.setDevice(logger);
        QVERIFY(container.pagesPending());
        container.finishPages();
        for (qint64 i = 0; i < QVOperatorContainerViewController::kPageCount; ++i)
            QCOMPARE(container.pageAt(i)->device(), logger);
    }
};

CORVANE_TEST_MAIN(TestPageFrame)
#include "tst_pageframe.moc"
