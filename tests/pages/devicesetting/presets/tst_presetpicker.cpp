/*
 * Drives the whole preset picker on a small test catalogue and checks what reaches its delegate. A
 * rig sets the unit and delegate, loads the view and collects choices and notices. The tests then
 * act as a user would: they push, drag or remove sidebar rows, choose a cell, goods and a
 * parameter set, and confirm or cancel. A choice at one level refills the lists below it, so the
 * tests choose from the top down. Two further tests save an edit to a user's copy and close the
 * picker's dialog by confirming.
 */
#include "pages/devicesetting/presets/picker/CtySettingView.h"
#include "pages/devicesetting/presets/picker/PresetPickerDialog.h"
#include "pages/devicesetting/presets/picker/QVSelectVC.h"
#include "pages/devicesetting/presets/picker/TitleCollectionView.h"
#include "pages/devicesetting/presets/typed/TypedPresetCatalogue.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVTextField.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QComboBox>
#include <QLabel>
#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(PresetChoice)

namespace {

const QString kPickerCatalogue = u"pages/devicesetting/presets/data/picker.plist"_s;

// Keeps each choice in order of arrival, so a test can check how often the delegate was called as
// well as with what.
struct ChoiceRecorder : QVSelectVCDelegate
{
    QList<PresetChoice> received;
    void getdataWithInterval(const PresetChoice &choice) override { received.append(choice); }
};

// A loaded picker on the test catalogue (Alpha, Beta, Gamma once ordered by identifier),
// its delegate, and every notice it showed.
struct PickerRig
{
    // Members are destroyed in reverse order, so the picker goes before the recorder it points to,
    // and the runner before the notices it fills.
    ChoiceRecorder recorder;
    QStringList notices;
    ScopedModalRunner runner{[this](QVBaseWindowController &window) {
        if (auto *notice = qobject_cast<QVAlertWndController *>(&window))
            notices.append(notice->infoView()->text());
        return 0;
    }};
    QVSelectVC picker{nullptr, TestSupport::testDataPath(kPickerCatalogue)};

    explicit PickerRig(bool fahrenheit = false)
    {
        // The first category is already selected when the rig is ready, so unit and delegate are
        // put in place before the view loads.
        picker.setTempUnit(fahrenheit ? 1 : 0);
        picker.setDelegate(&recorder);
        picker.loadViewIfNeeded();
    }

    QString category() const { return picker.selectItem() ? picker.selectItem()->name.value_or(QString()) : QString(); }
    QStringList sidebarTitles() const
    {
        QStringList titles;
        for (int i = 0; i < picker.leftSidebar()->count(); ++i)
            titles.append(picker.leftSidebar()->configurationAt(i).title);
        return titles;
    }
    // A drag in the sidebar, as the list reports it.
    void drag(int from, int to)
    {
        QAbstractItemModel *model = picker.leftSidebar()->model();
        // moveRows wants the row to insert before, counted while the moved row is still in place.
        // Dragging row 0 to row 2 therefore passes 3, while dragging row 2 to row 0 passes 0.
        QVERIFY(model->moveRows(QModelIndex(), from, 1, QModelIndex(), to > from ? to + 1 : to));
    }
    static void pick(QComboBox *box, int index)
    {
        // setCurrentIndex does not emit activated, which Qt keeps for the user's own choice, so
        // the signal is sent by hand.
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static void setRow(CtySettingView *row, const QString &first, const QString &second)
    {
        row->firstTF()->setText(first);
        row->secondTF()->setText(second);
    }
};

} // namespace

class TestPresetPicker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sidebarRowsKeepTheirCategory_data();
    void sidebarRowsKeepTheirCategory();
    void addedRowOpensNothing();
    void delegateReceivesExactlyTheChosenSet_data();
    void delegateReceivesExactlyTheChosenSet();
    void failedConfirmationKeepsThePickerOpen();
    void cancelCallsNothing();
    void rewriteGoesToTheUsersCopy();
    void dialogClosesOnConfirm();
};

void TestPresetPicker::initTestCase()
{
    TestSupport::initTestApplication();
    // The expected notices are Chinese literals, so the language is fixed before the other slots
    // run.
    LocalizedStringManager::sharedInstance()->setLanguageZh(true);
}

// Each step is "m<from><to>" (a drag), "r<row>" (a removal) or "p<row>" (a push); after the
// steps the picker shows the expected category and the sidebar the expected rows.
void TestPresetPicker::sidebarRowsKeepTheirCategory_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("as loaded") << QStringList{u"p2"_s} << u"Gamma"_s << QStringList{u"Alpha"_s, u"Beta"_s, u"Gamma"_s};
    // Row 0 moves to the end, so row 2 now opens Alpha although Gamma is third in the catalogue.
    QTest::newRow("dragged down") << QStringList{u"m02"_s, u"p2"_s} << u"Alpha"_s
                                  << QStringList{u"Beta"_s, u"Gamma"_s, u"Alpha"_s};
    QTest::newRow("dragged up") << QStringList{u"m20"_s, u"p1"_s} << u"Alpha"_s
                                << QStringList{u"Gamma"_s, u"Alpha"_s, u"Beta"_s};
    QTest::newRow("first removed") << QStringList{u"r0"_s, u"p0"_s} << u"Beta"_s << QStringList{u"Beta"_s, u"Gamma"_s};
    // m01 gives Beta, Alpha, Gamma and r0 then removes Beta, so row 1 is Gamma.
    QTest::newRow("removed after a drag") << QStringList{u"m01"_s, u"r0"_s, u"p1"_s} << u"Gamma"_s
                                          << QStringList{u"Alpha"_s, u"Gamma"_s};
    // Removing a row does not clear the selection: Beta leaves the sidebar but stays the picker's
    // category.
    QTest::newRow("chosen category removed keeps its content")
        << QStringList{u"p1"_s, u"r1"_s} << u"Beta"_s << QStringList{u"Alpha"_s, u"Gamma"_s};
}

void TestPresetPicker::sidebarRowsKeepTheirCategory()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, category);
    QFETCH(QStringList, rows);
    PickerRig rig;
    QCOMPARE(rig.category(), u"Alpha"_s);
    for (const QString &step : std::as_const(steps)) {
        const int a = step.at(1).digitValue();
        if (step.startsWith(u'm'))
            rig.drag(a, step.at(2).digitValue());
        else if (step.startsWith(u'r'))
            rig.picker.leftSidebar()->requestRemoval(a);
        else
            rig.picker.sidebarDidPushItem(a);
    }
    QCOMPARE(rig.category(), category);
    QCOMPARE(rig.sidebarTitles(), rows);
    // The picker's own list has to follow the drags and removals too. Its size is compared first
    // so that at() stays within range below.
    QCOMPARE(rig.picker.savedSearches().size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(rig.picker.savedSearches().at(i).title, rows.at(i));
}

// A row added by the user has no category behind it. It becomes row 3 in the sidebar while the
// catalogue stays at three entries, so pushing it moves the current row and leaves Alpha selected.
void TestPresetPicker::addedRowOpensNothing()
{
    PickerRig rig;
    rig.picker.appendNewItem(NewItem{u"Mine"_s, std::nullopt, std::nullopt});
    QCOMPARE(rig.sidebarTitles().last(), u"Mine"_s);
    QCOMPARE(rig.picker.datas().size(), 3);
    rig.picker.sidebarDidPushItem(3);
    QCOMPARE(rig.category(), u"Alpha"_s);
    QCOMPARE(rig.picker.leftSidebar()->currentRow(), 3);
}

void TestPresetPicker::delegateReceivesExactlyTheChosenSet_data()
{
    QTest::addColumn<bool>("fahrenheit");
    QTest::addColumn<PresetChoice>("expected");
    QTest::newRow("celsius") << false << PresetChoice{90, 1439, 5, -20, 8, false};
    // The times stay as they are and the limits convert: -20 * 1.8 + 32 = -4 and 8 * 1.8 + 32 =
    // 46.4.
    QTest::newRow("fahrenheit") << true << PresetChoice{90, 1439, 5, -4, 46.4, true};
}

// The first sub-category (lowest identifier), its second goods and their third set.
void TestPresetPicker::delegateReceivesExactlyTheChosenSet()
{
    QFETCH(bool, fahrenheit);
    QFETCH(PresetChoice, expected);
    PickerRig rig(fahrenheit);
    // Going to Gamma and back makes Alpha's selection come from a push instead of from loading.
    rig.picker.sidebarDidPushItem(2);
    rig.picker.sidebarDidPushItem(0);
    QCOMPARE(rig.category(), u"Alpha"_s);
    QCOMPARE(rig.picker.collectionView()->count(), 2);
    rig.picker.collectionViewDidSelectItem(1);
    QCOMPARE(rig.picker.productPopBtn()->currentText(), u"A2-goods"_s);
    rig.picker.collectionViewDidSelectItem(0);
    // Choosing the goods refills the parameter set box, so this has to come before the choice of a
    // set.
    PickerRig::pick(rig.picker.productPopBtn(), 1);
    QCOMPARE(rig.picker.wayPopBtn()->count(), 3);
    PickerRig::pick(rig.picker.wayPopBtn(), 2);
    // The interval of 90 minutes shows as 1 hour and 30 minutes. The outer parentheses keep the
    // commas from splitting the macro's arguments.
    QCOMPARE(rig.picker.setView1()->gettingAll(), (std::pair<qint64, qint64>{1, 30}));

    QSignalSpy dismissed(&rig.picker, &QVSelectVC::dismissed);
    rig.picker.comfirmAction();
    QCOMPARE(rig.recorder.received, QList<PresetChoice>{expected});
    QCOMPARE(dismissed.size(), 1);
    QVERIFY(rig.notices.isEmpty());
}

void TestPresetPicker::failedConfirmationKeepsThePickerOpen()
{
    PickerRig rig;
    QSignalSpy dismissed(&rig.picker, &QVSelectVC::dismissed);
    // Interval and limits are both wrong here, yet a single notice is expected: the interval is
    // checked first and its failure ends the confirmation.
    PickerRig::setRow(rig.picker.setView1(), u"0"_s, u"0"_s);
    PickerRig::setRow(rig.picker.setView4(), u"500"_s, u"-500"_s);
    rig.picker.comfirmAction();
    // The notice arrives through the event loop, so the test has to wait for it.
    QTRY_COMPARE_WITH_TIMEOUT(rig.notices, QStringList{u"记录间隔应小于24小时且不小于等于0"_s}, TestSupport::kPatienceMs);
    QVERIFY(rig.recorder.received.isEmpty());
    QCOMPARE(dismissed.size(), 0);
    QCOMPARE(rig.picker.setView1()->firstTF()->text(), u"0"_s);

    // Edited rows count, not the catalogue's values.
    PickerRig::setRow(rig.picker.setView1(), u"2"_s, u"0"_s);
    // Interval and limits are valid this time, which leaves the start delay of minus one hour as
    // the reason for the second notice.
    PickerRig::setRow(rig.picker.setView2(), u"-1"_s, u"0"_s);
    PickerRig::setRow(rig.picker.setView4(), u"1"_s, u"5"_s);
    rig.picker.comfirmAction();
    QTRY_COMPARE_WITH_TIMEOUT(rig.notices.size(), 2, TestSupport::kPatienceMs);
    QCOMPARE(rig.notices.last(), u"启动延迟不能小于0"_s);
    // A delay of zero passes. The delegate is called inside comfirmAction, so no wait is needed,
    // and 2 hours 0 minutes arrive as 120 minutes.
    PickerRig::setRow(rig.picker.setView2(), u"0"_s, u"0"_s);
    rig.picker.comfirmAction();
    QCOMPARE(rig.recorder.received.size(), 1);
    QCOMPARE(rig.recorder.received.first().interval, 120);
    QCOMPARE(rig.recorder.received.first().upperLimit, 5.0);
}

void TestPresetPicker::cancelCallsNothing()
{
    PickerRig rig;
    QSignalSpy dismissed(&rig.picker, &QVSelectVC::dismissed);
    // Something is changed first, so that cancelling has a choice to drop.
    PickerRig::pick(rig.picker.productPopBtn(), 1);
    rig.picker.cancelAction();
    QCOMPARE(dismissed.size(), 1);
    QVERIFY(rig.recorder.received.isEmpty());
}

// The installed catalogue is left alone; the edit lands in the user's copy, which reads back.
void TestPresetPicker::rewriteGoesToTheUsersCopy()
{
    const QString installed = TestSupport::testDataPath(kPickerCatalogue);
    const auto digest = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                                              : QByteArray();
    };
    const QByteArray before = digest(installed);
    QTemporaryDir dir;
    PickerRig rig;
    // Set before the edit, so that saving goes to the temporary directory. The own folder does not
    // exist there yet.
    rig.picker.setUserCataloguePath(dir.filePath(u"own/BarConfig.plist"_s));
    rig.picker.sidebarDidPushItem(1);
    ItemCategoryGoodDetailModel edited = *rig.picker.selectMode();
    edited.interval = 7;
    QString error;
    QVERIFY2(rig.picker.modifyPlistContent(edited, &error), qPrintable(error));
    QCOMPARE(digest(installed), before);
    const std::optional<QList<LeftItem>> own = loadTypedPresetCatalogue(dir.filePath(u"own/BarConfig.plist"_s));
    QVERIFY(own && own->size() == 3);
    QCOMPARE(own->at(1).name, std::optional<QString>(u"Beta"_s));
    // Pushing row 1 selected the first entry at each level below Beta, so the 7 has to be in the
    // first set of its first goods.
    QCOMPARE(own->at(1).category->at(0).goods->at(0).data->at(0).interval, 7);
    QCOMPARE(own->at(0), rig.picker.datas().at(0));
}

void TestPresetPicker::dialogClosesOnConfirm()
{
    // Declared before the host, so it outlives that window while the callback still refers to it.
    QList<PresetChoice> received;
    QWidget host;
    host.show();
    // QPointer becomes null when the dialog is deleted, which lets the last check wait for that
    // without touching freed memory.
    QPointer<PresetPickerDialog> dialog = PresetPickerDialog::present(
        &host, false, [&received](const PresetChoice &choice) { received.append(choice); },
        TestSupport::testDataPath(kPickerCatalogue));
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->windowTitle().isEmpty());
    dialog->picker()->comfirmAction();
    // Nothing was chosen by hand, so the first entry at each level is delivered: 10 minutes, 2 to
    // 8 degrees Celsius.
    QCOMPARE(received, QList<PresetChoice>{(PresetChoice{10, 0, 0, 2, 8, false})});
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, TestSupport::kPatienceMs);
}

CORVANE_TEST_MAIN(TestPresetPicker)
#include "tst_presetpicker.moc"
