/*
 * Drives the preset chooser dialog through its buttons and pop-ups, checks which catalogue set it
 * hands over, then checks how a set is converted for the USB and serial forms. ChooserRig loads
 * the dialog without running it modally and keeps what its callback delivers. A choice at one
 * level refills the levels below it and the eight time and limit fields. One test goes through
 * showWithDefineCallback instead, with a modal runner acting as the user.
 */
#include "pages/devicesetting/presets/PresetConversion.h"
#include "pages/devicesetting/presets/QVCategoryApplicationWndControllerController.h"
#include "toolkit/PZTabView.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTextField.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Chooser = QVCategoryApplicationWndControllerController;

struct ChooserRig
{
    // The outer optional tells whether the callback ran, the inner one whether it brought a set.
    // Confirming with nothing selected gives a filled outer and an empty inner value, while
    // cancelling leaves the outer one empty.
    std::optional<std::optional<QVItemModel>> received;
    Chooser dialog;

    // The callback writes to received, which is declared before the dialog and so is constructed
    // before it and outlives it.
    explicit ChooserRig(const QString &catalogue = TestSupport::testDataPath(u"pages/devicesetting/presets/data/chooser.plist"_s))
        : dialog([this](const std::optional<QVItemModel> &item) { received = item; }, catalogue)
    {
        dialog.loadWindowIfNeeded();
    }

    // Hours and minutes of interval, start delay and alarm delay, then lower and upper limit; the
    // expected lists below depend on this order.
    QStringList shown() const
    {
        return {dialog.logH()->text(),   dialog.logM()->text(),   dialog.startH()->text(), dialog.startM()->text(),
                dialog.alertH()->text(), dialog.alertM()->text(), dialog.wdStart()->text(), dialog.wdEnd()->text()};
    }

    // QComboBox emits activated for a user's pick but not for setCurrentIndex, so the signal is
    // sent by hand to make the dialog react.
    static void choose(QVPopUpButton *popUp, int index)
    {
        popUp->setCurrentIndex(index);
        emit popUp->activated(index);
    }
};

QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out.append(box->itemText(i));
    return out;
}

} // namespace

class TestPresetChooser : public QObject
{
    Q_OBJECT
private slots:
    void opensOnFirstEntries();
    void choicesFollowPositionNotTitle();
    void hoursAndMinutesShown();
    void emptyLevelsShowZeros();
    void cancelCallsNothing();
    void missingCatalogue();
    void showWithDefineCallbackAnswersOnce();
    void limitsInTheFormsUnit_data();
    void limitsInTheFormsUnit();
    void delaysNeverNegative();
};

void TestPresetChooser::opensOnFirstEntries()
{
    ChooserRig rig;
    const QList<QVCustomButton *> buttons = rig.dialog.categoryButtons();
    QCOMPARE(buttons.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The buttons are stacked 43 apart, with their tops at 16, 59 and 102.
        QCOMPARE(buttons[i]->geometry(), QRect(30, 16 + 43 * i, 86, 27));
        QCOMPARE(buttons[i]->customState(), i == 0 ? QVCustomButton::kPrimary : QVCustomButton::kSecondary);
    }
    QCOMPARE(items(rig.dialog.goodSelectButton()), (QStringList{u"G1"_s, u"Twin"_s, u"Twin"_s}));
    QCOMPARE(items(rig.dialog.usedSelectButton()), QStringList{u"A"_s});

    QCOMPARE(buttons[0]->boardColor(), QColor(0xEC, 0x6C, 0x00));
    rig.dialog.categoryButtonClick(buttons[1]);
    QCOMPARE(buttons[0]->customState(), QVCustomButton::kSecondary);
    QCOMPARE(buttons[1]->boardColor(), QColor(0xEC, 0x6C, 0x00));

    // The first category again resets everything below it.
    ChooserRig::choose(rig.dialog.goodSelectButton(), 1);
    rig.dialog.categoryButtonClick(buttons[0]);
    QCOMPARE(rig.dialog.goodSelectButton()->currentText(), u"G1"_s);
    QCOMPARE(rig.dialog.itemModel()->useType, u"A"_s);
}

void TestPresetChooser::choicesFollowPositionNotTitle()
{
    ChooserRig rig;
    ChooserRig::choose(rig.dialog.goodSelectButton(), 1);
    QCOMPARE(items(rig.dialog.usedSelectButton()), (QStringList{u"X"_s, u"Y"_s, u"Z"_s}));
    QCOMPARE(rig.dialog.itemModel()->useType, u"X"_s);
    ChooserRig::choose(rig.dialog.usedSelectButton(), 2);
    // The third set has interval 7, start delay 61 and alarm delay 121, shown as 0 h 7, 1 h 1 and
    // 2 h 1.
    QCOMPARE(rig.shown(), (QStringList{u"0"_s, u"7"_s, u"1"_s, u"1"_s, u"2"_s, u"1"_s, u"-25"_s, u"-15"_s}));

    // What the fields show is not read back.
    rig.dialog.logM()->setText(u"59"_s);
    rig.dialog.defineButtonClick();
    QVERIFY(rig.received && *rig.received);
    const QVItemModel &z = **rig.received;
    QCOMPARE(z.interval, 7);
    QCOMPARE(z.startDelay, 61);
    QCOMPARE(z.alarmDelay, 121);
    QCOMPARE(z.standardNo, u"No-Z"_s);
    QCOMPARE(z.catalogueIndex, (PresetIndex{0, 0, 1, 2}));

    // The second of two goods with one title gives its own set.
    ChooserRig twin;
    // Position 2 is the second Twin; a lookup by title would stop at position 1 and offer X, Y and
    // Z.
    ChooserRig::choose(twin.dialog.goodSelectButton(), 2);
    QCOMPARE(items(twin.dialog.usedSelectButton()), QStringList{u"W"_s});
    twin.dialog.defineButtonClick();
    QCOMPARE((*twin.received)->catalogueIndex, (PresetIndex{0, 0, 2, 0}));
    QCOMPARE((*twin.received)->interval, 11);
}

void TestPresetChooser::hoursAndMinutesShown()
{
    ChooserRig rig;
    // interval 90, start 0, alarm 1439, limits -18 .. 8
    QCOMPARE(rig.shown(), (QStringList{u"1"_s, u"30"_s, u"0"_s, u"0"_s, u"23"_s, u"59"_s, u"-18"_s, u"8"_s}));
    // A negative interval truncates toward zero in both fields.
    rig.dialog.tabViewDidClickButtonAtIndex(rig.dialog.pzTabView(), 1, nullptr);
    QCOMPARE(rig.dialog.goodSelectButton()->currentText(), u"V"_s);
    // The interval here is -90: divided by 60 it gives -1 with remainder -30. Rounding down would
    // show -2 and 30.
    QCOMPARE(rig.shown().mid(0, 2), (QStringList{u"-1"_s, u"-30"_s}));
}

void TestPresetChooser::emptyLevelsShowZeros()
{
    ChooserRig rig;
    for (int category : {1, 2}) {
        rig.dialog.categoryButtonClick(rig.dialog.categoryButtons()[category]);
        QCOMPARE(rig.dialog.goodSelectButton()->count(), 0);
        QCOMPARE(rig.dialog.usedSelectButton()->count(), 0);
        QCOMPARE(rig.shown(), QStringList(8, u"0"_s));
        QVERIFY(!rig.dialog.itemModel());
    }
    rig.dialog.defineButtonClick();
    // Confirming calls back even when no set can be selected, so a receiver has to handle the
    // empty inner value.
    QVERIFY(rig.received && !*rig.received);
}

void TestPresetChooser::cancelCallsNothing()
{
    ChooserRig rig;
    ChooserRig::choose(rig.dialog.goodSelectButton(), 1);
    rig.dialog.closeWindowClick();
    QVERIFY(!rig.received);
}

void TestPresetChooser::missingCatalogue()
{
    ChooserRig rig(u"/nonexistent/BarConfig.plist"_s);
    QVERIFY(rig.dialog.dataList().isEmpty());
    QVERIFY(rig.dialog.categoryButtons().isEmpty());
    QCOMPARE(rig.shown(), QStringList(8, u"0"_s));
}

void TestPresetChooser::showWithDefineCallbackAnswersOnce()
{
    int level = -1;
    // The runner must exist before the dialog is shown, because it makes the choice and confirms
    // in the user's place. Windows of another type just get the result 0.
    const ScopedModalRunner runner([&](QVBaseWindowController &window) {
        auto *chooser = qobject_cast<Chooser *>(&window);
        if (!chooser)
            return 0;
        level = chooser->windowLevel();
        ChooserRig::choose(chooser->goodSelectButton(), 1);
        chooser->defineButtonClick();
        return 0;
    });
    QList<std::optional<QVItemModel>> calls;
    Chooser::showWithDefineCallback([&](const std::optional<QVItemModel> &item) { calls.append(item); },
                                    TestSupport::testDataPath(u"pages/devicesetting/presets/data/chooser.plist"_s));
    // The callback has not run when showWithDefineCallback returns, so its answer is waited for.
    QVERIFY(calls.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(calls.size(), 1, TestSupport::kPatienceMs);
    QCOMPARE(level, Chooser::kStatusWindowLevel);
    QCOMPARE(calls[0]->useType, u"X"_s);
}

void TestPresetChooser::limitsInTheFormsUnit_data()
{
    QTest::addColumn<qint64>("celsius");
    QTest::addColumn<bool>("fahrenheit");
    QTest::addColumn<double>("shown");
    QTest::newRow("celsius as is") << qint64(-18) << false << -18.0;
    // Fahrenheit is Celsius times 1.8 plus 32: 8 gives 14.4 + 32 = 46.4, and -18 gives -32.4 + 32
    // = -0.4. At -40 both scales agree.
    QTest::newRow("8 C") << qint64(8) << true << 46.4;
    QTest::newRow("2 C") << qint64(2) << true << 35.6;
    QTest::newRow("-18 C") << qint64(-18) << true << -0.4;
    QTest::newRow("-40 C") << qint64(-40) << true << -40.0;
    QTest::newRow("-25 C") << qint64(-25) << true << -13.0;
}

void TestPresetChooser::limitsInTheFormsUnit()
{
    QFETCH(qint64, celsius);
    QFETCH(bool, fahrenheit);
    QFETCH(double, shown);
    QVItemModel item;
    item.lowerLimit = celsius;
    item.upperLimit = celsius;
    const UsbPresetValues usb = usbPresetFrom(item, fahrenheit);
    const SerialCategoryPreset serial = serialPresetFrom(item, fahrenheit);
    // QCOMPARE allows doubles a tiny relative difference, so a result such as -0.3999999999999986
    // still matches -0.4.
    QCOMPARE(usb.lowerLimit, shown);
    QCOMPARE(usb.upperLimit, shown);
    QCOMPARE(serial.lowerLimit, shown);
    QCOMPARE(serial.upperLimit, shown);
}

void TestPresetChooser::delaysNeverNegative()
{
    QVItemModel item;
    item.interval = 15;
    item.startDelay = -30;
    item.alarmDelay = -5;
    const UsbPresetValues usb = usbPresetFrom(item, false);
    QCOMPARE(usb.interval, 15);
    // Negative delays are raised to 0, here from -30 and -5, while the interval 15 passes through
    // unchanged.
    QCOMPARE(usb.startDelay, 0);
    QCOMPARE(usb.alarmDelay, 0);
    QCOMPARE(serialPresetFrom(item, false).startDelay, 0);
}

// The dialog's widgets need a QApplication, so the guiless main would not do here.
CORVANE_TEST_MAIN(TestPresetChooser)
#include "tst_presetchooser.moc"
