/*
 * Drives the device page and checks what reaches its status column, graph, table, parameter panel
 * and sign button. Cases build recordings in memory, hand them to a page either live or in history
 * mode, and then read the state back through the page's accessors. Dialogs are answered by
 * callbacks given to a ScopedModalRunner, and the signature windows by a fake service, so no case
 * waits for a person. The signing cases also use a store profile of their own, because the offer
 * to sign depends on the compliance setting and the stored row as well as on the data set.
 */
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "foundation/Constants.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/QVUserManager.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/model/DeviceLabelModel.h"
#include "foundation/store/LocalStore.h"
#include "frame/operator/QVCenterContainerViewController.h"
#include "frame/operator/QVLeftContainerViewController.h"
#include "frame/operator/QVRightContainerViewaController.h"
#include "frame/services/ShellServices.h"
#include "pages/devicepage/DevicePageFixture.h"
#include "pages/devicepage/QVDeviceInfoViewController.h"
#include "pages/devicepage/SignOffer.h"
#include "pages/devicepage/dialogs/QVDateFilterWndController.h"
#include "pages/devicepage/graph/QVDeviceInfoDataBoardViewController.h"
#include "pages/devicepage/parameter/QVDeviceInfoRightViewController.h"
#include "frame/status/QVDeviceInfoLeftViewController.h"
#include "pages/devicepage/table/QVDeviceInfoDataTableViewController.h"
#include "pages/devicepage/table/QVDeviceListInfoDataTableViewController.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTabViewController.h"
#include "support/InterfaceLanguage.h"
#include "support/LayoutFit.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using DevicePageFixture::at;
using DevicePageFixture::recording;

namespace {

// A stored data set of a stopped USB logger, as the history hands it.
DevicePtr storedDataSet(const QString &id, const QString &className = u"KQ5"_s)
{
    // Status 9 is the state in which this default class may be signed; the signOffer rows depend
    // on it, since a case that changes nothing else must come out as offered. The id also gives
    // the log id: "G" becomes "log-G", which is what the store lookup and the recorded signature
    // call expect.
    DevicePtr d = recording(id, {4, 5, 6}, {}, className);
    d->logid = u"log-"_s + id;
    d->config->DeviceStatus = 9;
    return d;
}

// The store's row for a data set. It belongs to a DevicePtr only through an equal logid, so
// callers pass the device's own logid rather than its id.
DeviceLog storedRow(const QString &logid, bool signDisabled = false)
{
    DeviceLog row;
    row.logid = logid;
    row.logName = logid;
    row.signDisabled = signDisabled;
    return row;
}

// The signature windows, answered as a case needs.
class FakeSignatures : public SignatureDialogs
{
public:
    // These three fields are handed to the callback as they stand, so a case must set them before
    // it starts signing.
    SystemUser signer;
    bool success = false;
    bool exceeded = false;
    // Calls in the order they came. A window that must not open shows up as an extra entry when
    // the list is compared.
    QStringList calls;

    // Answers before returning, so whatever the page does in its callback has finished by the time
    // signData() returns and can be checked without waiting.
    void showGrant(GrantCallback callback) override
    {
        calls << u"grant"_s;
        callback(signer, success, exceeded);
    }
    void showSignSelect(const SystemUser &user, const QString &logid, const QByteArray &) override
    {
        // Keeps the user and the log id in the entry, so the comparison also proves that the right
        // data set went to the right signer, as in "sign clerk log-G".
        calls << u"sign %1 %2"_s.arg(user.username, logid);
    }
    QVBaseViewController *makeSignList(QWidget *parent) override { return new QVBaseViewController(parent); }
};

// Builds a page the way the history opens it. The list must not be empty, because its first entry
// also becomes the page's device. Everything is set before the view loads, so the view is built
// with the list and history mode already known.
std::unique_ptr<QVDeviceInfoViewController> historyPage(const QList<DevicePtr> &list)
{
    auto page = std::make_unique<QVDeviceInfoViewController>();
    page->setDevice(list.first());
    page->setShowHistory(true);
    page->setDeviceList(list);
    page->resize(1280, 800);
    page->loadViewIfNeeded();
    return page;
}

} // namespace

// Qt Test runs the private slots as cases. A slot whose name ends in _data runs first and fills a
// table, and the slot of the same name without the ending then runs once per row, reading its
// columns with QFETCH by the names given to addColumn.
class TestDeviceInfoPage : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots, so the application is set up before the first page is
    // built.
    void initTestCase() { TestSupport::initTestApplication(); }

    void tableKindByListSize_data()
    {
        // Both sides of the boundary are covered: one data set gets the single table, two already
        // get the list table, and three stay with it.
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("several");
        QTest::newRow("one") << 1 << false;
        QTest::newRow("two") << 2 << true;
        QTest::newRow("three") << 3 << true;
    }
    void tableKindByListSize()
    {
        QFETCH(int, count);
        QFETCH(bool, several);
        QList<DevicePtr> list;
        for (int i = 0; i < count; ++i)
            list << storedDataSet(QString::number(i));
        const auto page = historyPage(list);
        // Both casts are checked because each alone would pass with a table of some third kind:
        // for one data set the first must fail and the second succeed, for two or three the other
        // way round.
        QCOMPARE(qobject_cast<QVDeviceListInfoDataTableViewController *>(page->tableVC()) != nullptr, several);
        QCOMPARE(qobject_cast<QVDeviceInfoDataTableViewController *>(page->tableVC()) != nullptr, !several);
        QCOMPARE(page->boardVC()->deviceList(), list);
        // History mode reaches both panels and the graph; the parameter panel shows the first.
        QVERIFY(page->rightVC()->showHistory());
        // setShowHistory() was called on the page alone, so these values prove that the page
        // passed the mode on.
        QVERIFY(page->boardVC()->fromHistoryPage());
        QCOMPARE(page->rightVC()->device(), list.first());
        // Titles are compared in order, since the position of a tab is also the index used to
        // select it: 0 is the graph and 1 the table.
        QCOMPARE(page->centerContainerVC()->titlesArray(), (QStringList{u"曲线图"_s, u"数据表"_s, u"数字签名"_s}));
    }

    // The live page hands each part a list of the one logger and keeps none itself; without
    // a logger only the status column and the placeholder show.
    void livePage()
    {
        QVDeviceInfoViewController page;
        page.resize(1280, 800);
        // The page has to be really shown here, because isVisible() is false for a child of a
        // hidden window and the checks below would fail whatever the page did.
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, TestSupport::kPatienceMs));
        const DevicePtr logger = recording(u"L"_s, {4, 5});
        page.setDevice(logger);
        // An empty list on the page beside a list of one on the graph is what sets the live page
        // apart from a history page holding a single data set.
        QVERIFY(page.deviceList().isEmpty());
        QCOMPARE(page.boardVC()->deviceList(), QList<DevicePtr>{logger});
        QCOMPARE(page.tableVC()->device(), logger);
        QCOMPARE(page.rightVC()->device(), logger);
        QCOMPARE(page.leftVC()->device(), logger);
        QVERIFY(page.centerContainerVC()->isVisible());
        QVERIFY(page.rightContainerVC()->isVisible());
        QVERIFY(!page.imageView()->isVisible());
        QCOMPARE(page.centerContainerVC()->tabVC()->selectedTabViewItemIndex(), 0);

        // Leaves the graph tab first; otherwise the index would be 0 already and the check after
        // the change of logger would prove nothing.
        page.centerContainerVC()->pzTabView()->selectAtIndex(1, true);
        page.setDevice(recording(u"M"_s, {1}));
        QCOMPARE(page.centerContainerVC()->tabVC()->selectedTabViewItemIndex(), 0);

        // Taking the logger away must undo what the earlier one showed, so this starts from a
        // filled page and not from a new one.
        page.setDevice(nullptr);
        QVERIFY(page.leftContainerVC()->isVisible());
        QVERIFY(!page.centerContainerVC()->isVisible());
        QVERIFY(!page.rightContainerVC()->isVisible());
        QVERIFY(page.imageView()->isVisible());
    }

    // The filter from the dialog to the graph, the table and the tip, and back.
    void filterEndToEnd()
    {
        QVDeviceInfoViewController page;
        page.resize(1280, 800);
        page.loadViewIfNeeded();
        // Six records at at(0) to at(5). The expected proposal and the row counts below follow
        // from these positions.
        page.setDevice(recording(u"F"_s, {1, 2, 3, 4, 5, 6}));
        auto *table = qobject_cast<QVDeviceInfoDataTableViewController *>(page.tableVC());
        QVERIFY(table);

        // Filled from the dialog's fields before the callback changes them, so they hold what the
        // page proposed and not what was chosen.
        std::optional<QDateTime> proposedStart, proposedEnd;
        bool removeFilter = false;
        int dialogs = 0;
        // The callback captures by reference and serves both openings: changing removeFilter
        // between them switches from confirming a range to removing it. Windows other than the
        // filter dialog get -1 and are not counted.
        ScopedModalRunner runner([&](QVBaseWindowController &window) {
            auto *dialog = qobject_cast<QVDateFilterWndController *>(&window);
            if (!dialog)
                return -1;
            ++dialogs;
            dialog->loadWindowIfNeeded();
            proposedStart = dialog->startDate()->dateTime();
            proposedEnd = dialog->endDate()->dateTime();
            if (removeFilter) {
                QTest::mouseClick(dialog->cancelFilter(), Qt::LeftButton);
            } else {
                // The edit fields work in local time while at() is compared with UTC-based values
                // elsewhere, so the times are converted on the way in, as the expected proposals
                // are below.
                dialog->startDate()->setDateTime(at(1).toLocalTime());
                dialog->endDate()->setDateTime(at(3).toLocalTime());
                dialog->defineButtonClick();
            }
            return 1;
        });

        page.filterDateAction();
        // The dialog opens after a delay and not within filterDateAction(), so the count is
        // awaited before anything the callback filled is read.
        QTRY_COMPARE_WITH_TIMEOUT(dialogs, 1, TestSupport::kPatienceMs);
        // With no filter yet, the proposal spans the whole recording, from its first record to its
        // last.
        QCOMPARE(*proposedStart, at(0).toLocalTime());
        QCOMPARE(*proposedEnd, at(5).toLocalTime());
        QVERIFY(page.isFilter());
        QCOMPARE(page.filterTipsTF()->text(),
                 u"筛选: %1 至 %2"_s.arg(format(at(1)), format(at(3))));
        QCOMPARE(page.boardVC()->startTime(), std::optional(at(1)));
        // Both ends of the range count: at(1), at(2) and at(3) remain out of six records.
        QCOMPARE(table->model().rowCount(), 3);

        // The chosen range survives reopening the dialog; removing it clears both dates.
        removeFilter = true;
        page.filterDateAction();
        QTRY_COMPARE_WITH_TIMEOUT(dialogs, 2, TestSupport::kPatienceMs);
        // at(1) and not at(0): the second opening proposes the range in force, not the recording's
        // full span.
        QCOMPARE(*proposedStart, at(1).toLocalTime());
        QVERIFY(!page.isFilter());
        QVERIFY(!page.tempStartDate() && !page.tempEndDate());
        QVERIFY(page.filterTipsTF()->text().isEmpty());
        // All six records are back in the same table object, so removing the filter refreshes the
        // table without replacing it.
        QCOMPARE(table->model().rowCount(), 6);
        QVERIFY(!page.boardVC()->startTime());
    }

    // Four languages by two sizes give eight rows. The length of the button texts and of the
    // filter line varies with the language, so a layout that fits in one may overlap in another.
    void filterLineCoversNoButton_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QSize>("size");
        // The page in a 1024 x 768 window, and at scale 2 on 1920 x 1080.
        for (const QString &locale : {u"zh"_s, u"en-US"_s, u"es-ES"_s, u"pt-BR"_s}) {
            QTest::addRow("%s, 1024x768", qPrintable(locale)) << locale << QSize(1024, 620);
            QTest::addRow("%s, scale 2", qPrintable(locale)) << locale << QSize(960, 460);
        }
    }

    // With a filter in force, on the graph tab and on the table tab: the filter line shows
    // whole and lies over none of the buttons under the tab, each of which takes the click
    // at its middle.
    void filterLineCoversNoButton()
    {
        QFETCH(QString, locale);
        QFETCH(QSize, size);
        // Declared ahead of the window, so the language is chosen before the page creates its
        // texts and is released only after the page is gone.
        std::optional<ScopedInterfaceLanguage> language;
        useInterfaceLanguage(language, locale);
        LayoutFit::FixedFrame window(size);
        QVDeviceInfoViewController &page = *window.hold(new QVDeviceInfoViewController);
        page.loadViewIfNeeded();
        page.setDevice(DevicePageFixture::wave(u"F"_s, 1440));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kPatienceMs));

        int dialogs = 0;
        // The parameter hides the outer window of the same name: inside the callback it is the
        // dialog's controller, outside it is the frame that holds the page.
        ScopedModalRunner runner([&](QVBaseWindowController &window) {
            auto *dialog = qobject_cast<QVDateFilterWndController *>(&window);
            if (!dialog)
                return -1;
            ++dialogs;
            dialog->loadWindowIfNeeded();
            dialog->startDate()->setDateTime(at(60).toLocalTime());
            dialog->endDate()->setDateTime(at(1000).toLocalTime());
            dialog->defineButtonClick();
            return 1;
        });
        page.filterDateAction();
        QTRY_COMPARE_WITH_TIMEOUT(dialogs, 1, TestSupport::kPatienceMs);
        QVERIFY(page.isFilter());

        auto *table = qobject_cast<QVDeviceInfoDataTableViewController *>(page.tableVC());
        QVERIFY(table);
        // The outer position is the tab index used by the loop below, so the graph's buttons must
        // come first and the table's second. The signature tab is not visited.
        const QList<QList<QVCustomButton *>> buttonsOfTab{
            {page.boardVC()->filterButton(), page.boardVC()->exportButton(), page.boardVC()->signButton()},
            {table->filterButton(), table->exportButton(), table->signButton()}};
        QVCenterContainerViewController *centre = page.centerContainerVC();
        for (int tab = 0; tab < buttonsOfTab.size(); ++tab) {
            centre->pzTabView()->selectAtIndex(quint64(tab), true);
            // Lets the pending layout and show events of the new tab run, so that the geometry
            // read below is that of the tab just selected.
            QApplication::processEvents();
            QLabel *tip = page.filterTipsTF();
            QVERIFY(tip->isVisible());
            const QStringList covered = LayoutFit::covered(centre);
            QVERIFY2(covered.isEmpty(), qPrintable(covered.join(u"\n"_s)));
            for (QVCustomButton *button : buttonsOfTab.at(tab)) {
                QVERIFY(button->isVisible());
                // childAt() gives the innermost visible widget at a point, or null. That may be a
                // child inside the button, which is why a descendant counts as a hit too, while a
                // filter line lying over the button would be returned in its place.
                QWidget *hit = page.childAt(button->mapTo(&page, button->rect().center()));
                const QString taker = hit ? LayoutFit::nameOf(hit) : u"nothing"_s;
                QVERIFY2(hit == button || button->isAncestorOf(hit),
                         qPrintable(u"%1 gets the click on \"%2\""_s.arg(taker, button->text())));
            }
            // Being uncovered is not enough: the line could still be shortened to fit, or reach
            // beyond the centre, so both are checked apart from the clicks.
            const QString cut = LayoutFit::textCut(tip);
            QVERIFY2(cut.isEmpty(), qPrintable(cut));
            QVERIFY(LayoutFit::within(tip, centre));
        }
    }

    // A recording whose first record is in the future proposes now; one that ends before
    // 1970 proposes 1 January 1970.
    void filterProposal_data()
    {
        QTest::addColumn<QDateTime>("first");
        QTest::addColumn<QDateTime>("last");
        QTest::addColumn<bool>("startIsNow");
        QTest::addColumn<QDateTime>("end");
        const QDateTime future = QDateTime::currentDateTimeUtc().addYears(2);
        const QDateTime old(QDate(1965, 1, 1), QTime(0, 0), Qt::UTC);
        // Only the start is replaced here: the recording lies two years ahead, so its first record
        // gives way to the present while the end stays at the last record.
        QTest::newRow("future") << future << future.addSecs(60) << true << future.addSecs(60);
        // Only the end is raised, to second 0 of the epoch; the start stays at the first record in
        // 1965.
        QTest::newRow("before 1970") << old << old.addSecs(60) << false << QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    }
    void filterProposal()
    {
        QFETCH(QDateTime, first);
        QFETCH(QDateTime, last);
        QFETCH(bool, startIsNow);
        QFETCH(QDateTime, end);
        QVDeviceInfoViewController page;
        page.loadViewIfNeeded();
        const DevicePtr d = recording(u"P"_s, {1, 2});
        // The dates are overwritten before setDevice(), so the page never sees the ones the
        // fixture gave.
        d->RecordList[0].date = first;
        d->RecordList[1].date = last;
        page.setDevice(d);
        int dialogs = 0;
        // Returning 0 leaves the dialog unconfirmed. The page then keeps the dates it proposed,
        // which can be read, but puts no filter in force.
        ScopedModalRunner runner([&dialogs](QVBaseWindowController &) {
            ++dialogs;
            return 0;
        });
        // Taken ahead of the action because the exact "now" is not known: the proposed start must
        // lie between this moment and the first record.
        const QDateTime before = QDateTime::currentDateTime();
        page.filterDateAction();
        QTRY_COMPARE_WITH_TIMEOUT(dialogs, 1, TestSupport::kPatienceMs);
        QVERIFY(page.tempStartDate() && page.tempEndDate());
        if (startIsNow)
            QVERIFY(*page.tempStartDate() >= before && *page.tempStartDate() < first);
        else
            QCOMPARE(*page.tempStartDate(), first);
        QCOMPARE(*page.tempEndDate(), end);
        QVERIFY(!page.isFilter());
    }

    void filterWithoutRecords()
    {
        QVDeviceInfoViewController page;
        page.loadViewIfNeeded();
        page.setDevice(recording(u"E"_s, {}));
        // Any window that is not an alert is noted by its class name, so a filter window opened by
        // mistake makes the comparison fail and is named in the message.
        QStringList shown;
        ScopedModalRunner runner([&shown](QVBaseWindowController &window) {
            if (auto *alert = qobject_cast<QVAlertWndController *>(&window))
                shown << alert->infoView()->text();
            else
                shown << window.metaObject()->className();
            return 0;
        });
        page.filterDateAction();
        // The filter window would have opened by now.
        QVERIFY(TestSupport::passTimersOf(std::chrono::milliseconds(QVDateFilterWndController::kOpenDelayMs)));
        // Exactly one entry: the alert came, and no second window followed it once the opening
        // delay had passed.
        QCOMPARE(shown, QStringList{u"没有数据"_s});
        QVERIFY(!page.tempStartDate());
    }

    // A threshold edit of the data set shown replaces it, and the graph draws the edited
    // limits, also where the page holds a list of data sets (a stored reading opened from the
    // history): the list's entry is the edited copy's original, not the copy. An edit of
    // another data set changes nothing.
    void reloadDeviceInfo_data()
    {
        QTest::addColumn<bool>("history");
        QTest::newRow("live page") << false;
        QTest::newRow("opened from the history") << true;
    }
    void reloadDeviceInfo()
    {
        QFETCH(bool, history);
        const DevicePtr shown = storedDataSet(u"A"_s);
        std::unique_ptr<QVDeviceInfoViewController> page;
        if (history) {
            page = historyPage({shown});
        } else {
            page = std::make_unique<QVDeviceInfoViewController>();
            page->loadViewIfNeeded();
            page->setDevice(shown);
        }
        // Sends the edit the way the page receives it, through the shared notification centre,
        // with the data set under the key "device".
        const auto post = [](const DevicePtr &d) {
            NotificationCenter::sharedInstance().post(NotificationName::ReloadDeviceInfo, {},
                                                      {{u"device"_s, QVariant::fromValue(d)}});
        };
        // Reads the limits back from what is drawn. The series wanted has five points, with the
        // high limit at point 0 and the low one at point 3; nullopt means no such series was
        // plotted.
        const auto limitLine = [&page]() -> std::optional<std::pair<double, double>> {
            for (const GraphSeries &series : page->boardVC()->plotArr()) {
                if (series.identifier == u"TLine"_s && series.count() == 5)
                    return std::pair{series.y.at(0), series.y.at(3)};
            }
            return std::nullopt;
        };
        // Fixes the starting limits, 8 and 2, so the later 10 and -5 can only come from the edit.
        QCOMPARE(limitLine(), (std::optional<std::pair<double, double>>{{8.0, 2.0}}));
        // Goes first, while the original is still shown: had the page taken any data set it is
        // told of, it would now show B.
        post(storedDataSet(u"B"_s));
        QCOMPARE(page->device(), shown);
        // The threshold editor's display copy, confirmed with other limits.
        const DevicePtr edited = shown->copy();
        *edited->config = *shown->config;
        // The copy is given the same records, so the graph still has data to draw and only the
        // limits differ.
        edited->RecordList = shown->RecordList;
        // These go into the copy's own configuration. The last check below relies on that: the
        // original must still read 8.
        edited->config->TempAlarmHigh1 = 10.0;
        edited->config->TempAlarmLow1 = -5.0;
        post(edited);
        QCOMPARE(page->device(), edited);
        QCOMPARE(page->boardVC()->device(), edited);
        QCOMPARE(limitLine(), (std::optional<std::pair<double, double>>{{10.0, -5.0}}));
        // One entry, not two: the edited copy takes the original's place in the list.
        QCOMPARE(page->boardVC()->deviceList(), QList<DevicePtr>{edited});
        // The stored reading itself keeps the limits it was read with.
        QCOMPARE(shown->config->TempAlarmHigh1, std::optional<double>(8.0));
    }

    // Signing is offered for exactly one stored data set opened from the history that passes
    // every other condition.
    void signOffer_data()
    {
        // Names the one thing that differs from a data set that may be signed; an empty name
        // changes nothing. With one change per row, a wrong result points at a single condition.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("offered");
        QTest::newRow("history, one data set") << QString() << true;
        QTest::newRow("live page") << u"live"_s << false;
        QTest::newRow("compliance off") << u"fda off"_s << false;
        QTest::newRow("tries used up") << u"tries"_s << false;
        QTest::newRow("no records") << u"empty"_s << false;
        QTest::newRow("USB logger still recording") << u"status"_s << false;
        QTest::newRow("serial logger stopped") << u"serial 2"_s << true;
        QTest::newRow("serial logger status 9") << u"serial 9"_s << false;
        QTest::newRow("barred in the store") << u"barred"_s << false;
        QTest::newRow("missing from the store") << u"not stored"_s << true;
        QTest::newRow("own signature list") << u"labels"_s << false;
        QTest::newRow("imported from a data file") << u"imported"_s << false;
        QTest::newRow("two data sets") << u"two"_s << false;
    }
    void signOffer()
    {
        QFETCH(QString, change);
        QFETCH(bool, offered);
        // Comes first, so that the user manager reloads from this row's profile and carries
        // nothing over from the row before.
        StoreTestProfile profile;
        QVUserManager::shareInstance()->reload();
        if (change != u"fda off"_s)
            QVERIFY(QVUserManager::shareInstance()->setFdaEnable(true));
        // The meaning of the status depends on the class: KQ5 is offered at 9 and refused at 2,
        // KQ4 the reverse. "serial 9" needs no branch of its own, because storedDataSet() already
        // sets 9.
        DevicePtr d = storedDataSet(u"S"_s, change.startsWith(u"serial"_s) ? u"KQ4"_s : u"KQ5"_s);
        if (change == u"serial 2"_s)
            d->config->DeviceStatus = 2;
        // Three failed tries are enough to withdraw the offer.
        if (change == u"tries"_s)
            d->failLoginSignCount = 3;
        if (change == u"empty"_s)
            d->RecordList.clear();
        if (change == u"status"_s)
            d->config->DeviceStatus = 2;
        if (change == u"imported"_s)
            d->fromDataFile = true;
        // One empty label is enough: it is the presence of a list of the data set's own that
        // counts, not what the label says.
        if (change == u"labels"_s)
            d->deviceLabel = QList<std::shared_ptr<DeviceLabelModel>>{std::make_shared<DeviceLabelModel>()};
        // Without a row there is nothing that bars the data set, so the offer stands; only a row
        // with signDisabled set withdraws it.
        if (change != u"not stored"_s) {
            DeviceLog row = storedRow(*d->logid, change == u"barred"_s);
            QVERIFY(LocalStore::shared().save(row));
        }
        QList<DevicePtr> list{d};
        if (change == u"two"_s)
            list << storedDataSet(u"T"_s);
        // The live case changes both arguments together, an empty list and no history mode, as a
        // live page has them.
        QCOMPARE(SignOffer::isSupportSign(change == u"live"_s ? QList<DevicePtr>{} : list, change != u"live"_s), offered);
    }

    // Signing an offered data set, and the lock-out after the tries are used up: the
    // controls go inert at once, the data set is barred and an ordinary signer is locked in
    // one save; an administrator is not locked.
    void signing_data()
    {
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("signerType");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("userLocked");
        // Type 1 is an ordinary user and type 0 an administrator. When the tries are exceeded only
        // "grant" is recorded, since the selection of a signature must not follow a refused grant.
        QTest::newRow("signed") << true << 1 << QStringList{u"grant"_s, u"sign clerk log-G"_s} << false;
        QTest::newRow("tries exceeded, ordinary user") << false << 1 << QStringList{u"grant"_s} << true;
        QTest::newRow("tries exceeded, administrator") << false << 0 << QStringList{u"grant"_s} << false;
    }
    void signing()
    {
        QFETCH(bool, success);
        QFETCH(int, signerType);
        QFETCH(QStringList, calls);
        QFETCH(bool, userLocked);
        StoreTestProfile profile;
        QVUserManager::shareInstance()->reload();
        QVERIFY(QVUserManager::shareInstance()->setFdaEnable(true));
        SystemUser clerk;
        clerk.username = u"clerk"_s;
        clerk.type = qint16(signerType);
        // Starts at 0 so that the 1 expected for a locked user can only come from the lock-out;
        // the administrator must still read 0.
        clerk.status = 0;
        QVERIFY(LocalStore::shared().save(clerk));
        DevicePtr d = storedDataSet(u"G"_s);
        DeviceLog row = storedRow(*d->logid);
        // The data set's row has to exist beforehand, as barring it is checked by reading this row
        // again.
        QVERIFY(LocalStore::shared().save(row));

        auto signatures = std::make_shared<FakeSignatures>();
        signatures->signer = clerk;
        signatures->success = success;
        // The fake reports either a success or tries used up; a plain failure with tries left is
        // not covered here.
        signatures->exceeded = !success;
        // A copy of the current services with only the signature windows replaced, so the page
        // finds the others unchanged.
        ShellServices services = ShellServices::shared();
        services.signatureDialogs = signatures;
        ScopedShellServices scoped(services);
        Constants::getInstance()->setSignUser(clerk);

        const auto page = historyPage({d});
        // Makes sure signing is offered before it is tried, so an inert button further down
        // results from the lock-out and not from the setup.
        QVERIFY(page->isSupportSign());
        QCOMPARE(page->boardVC()->signButton()->customState(), QVCustomButton::kSecondary);
        page->signData();
        QCOMPARE(signatures->calls, calls);
        if (!success) {
            // Checked on the same page without reloading it: the controls must go inert at once,
            // not when the data set is next opened.
            QCOMPARE(page->boardVC()->signButton()->customState(), QVCustomButton::kInactive);
            QVERIFY(!page->boardVC()->tempSignBtn()->isEnabled());
            // Has the store write out what is pending before the rows are read back.
            LocalStore::shared().flush();
            QTRY_VERIFY_WITH_TIMEOUT(true, TestSupport::kPatienceMs);
            const auto stored = LocalStore::shared().findFirst<DeviceLog>(u"logid"_s, *d->logid);
            QVERIFY(stored && stored.value);
            QCOMPARE(stored.value->signDisabled, std::optional<bool>(true));
            const auto user = LocalStore::shared().findFirst<SystemUser>(u"username"_s, u"clerk"_s);
            QVERIFY(user && user.value);
            // The same failure gives 1 for the ordinary user and 0 for the administrator, while
            // the data set is barred in both cases.
            QCOMPARE(user.value->status, QVariant(userLocked ? 1 : 0));
        }
        // The sign user lives in a process-wide object, so it is cleared here and does not reach
        // the next row.
        Constants::getInstance()->setSignUser(std::nullopt);
    }
};

// Supplies main() for the class. The .moc include that follows is needed because a Q_OBJECT class
// is declared in a source file and not in a header.
CORVANE_TEST_MAIN(TestDeviceInfoPage)
#include "tst_deviceinfopage.moc"
