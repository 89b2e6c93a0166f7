/*
 * Drives the alarm limit editor and checks it from three sides: what its rows show, what the save
 * callback receives, and which alert texts appear. A test builds a small recording, adjusts its
 * stored limits, creates the editor, types into a row and then saves or cancels. Saved collects
 * the callback's results, while AlertLog answers the alerts raised during a save, so it has to
 * exist before the save starts. The later tests repeat this for the serial device classes, where
 * the same rows carry other limits, and for the static entry point that creates the dialog itself.
 */
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTextField.h"
#include "pages/devicepage/DevicePageFixture.h"
#include "pages/devicepage/dialogs/QVAlertEditWndController.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;
using DevicePageFixture::recording;
using Row = QVAlertEditWndController::Row;

namespace {

// Alerts shown while a test runs are recorded and closed at once.
struct AlertLog
{
    QStringList messages;
    // The handler captures this and writes to messages. Members are destroyed in reverse order, so
    // declaring the runner last means it goes first and the list outlives it.
    ScopedModalRunner runner{[this](QVBaseWindowController &window) {
        if (auto *alert = qobject_cast<QVAlertWndController *>(&window))
            messages << alert->infoView()->text();
        window.open();
        window.windowModelClose();
        return 0;
    }};
};

struct Saved
{
    // Counting the calls tells a refused or cancelled edit (0) from a save (1), and would also
    // expose a callback that ran twice.
    int calls = 0;
    DevicePtr device;
};

// The returned callback holds a reference, so the Saved object must outlive the editor; the tests
// declare it first.
QVAlertEditWndController::SaveCallback recorder(Saved &saved)
{
    return [&saved](DevicePtr edited) {
        ++saved.calls;
        saved.device = std::move(edited);
    };
}

// Replaces the whole text in one step, with no key events, so malformed input such as "5-" reaches
// the field as a single change.
void type(QVAlertEditWndController &editor, Row row, const QString &text)
{
    editor.valueField(row)->setText(text);
}

} // namespace

class TestAlertEditWnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // Which stored limits open as in force, and how they read.
    void opening_data()
    {
        QTest::addColumn<int>("protolVer");
        QTest::addColumn<double>("limit");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("text");
        QTest::newRow("S = 300 is off") << 0 << 300.0 << false << QString();
        QTest::newRow("-S is off") << 0 << -300.0 << false << QString();
        // 300.7 is off while 299.9 below is on: from 300 upwards a value no longer counts as a
        // limit, so an exact comparison with 300 would not be enough.
        QTest::newRow("S plus a fraction is off") << 0 << 300.7 << false << QString();
        QTest::newRow("just below S") << 0 << 299.9 << true << u"299.9"_s;
        // With protolVer 2 the off value is 400, which is why 300.0 in the next row is an ordinary
        // limit.
        QTest::newRow("S = 400 under generation 2") << 2 << 400.0 << false << QString();
        QTest::newRow("300 is a limit under generation 2") << 2 << 300.0 << true << u"300.0"_s;
        QTest::newRow("one decimal shown") << 0 << 8.0 << true << u"8.0"_s;
        QTest::newRow("absent is off") << 0 << DevicePageFixture::kMissing << false << QString();
    }

    void opening()
    {
        QFETCH(int, protolVer);
        QFETCH(double, limit);
        QFETCH(bool, on);
        QFETCH(QString, text);
        auto d = recording(u"A"_s, {5});
        d->config->protolVer = quint32(protolVer);
        // A double column cannot hold an empty optional, so the table uses NaN for an absent limit
        // and it is turned back into nullopt here.
        d->config->TempAlarmHigh1 = std::isnan(limit) ? std::nullopt : std::optional<double>(limit);
        QVAlertEditWndController editor(d, {});
        QCOMPARE(editor.checkBox(Row::H1)->isChecked(), on);
        QCOMPARE(editor.valueField(Row::H1)->text(), text);
        QCOMPARE(editor.valueField(Row::H1)->isEnabled(), on);
        // The checkboxes only show which limits are in force.
        QVERIFY(!editor.checkBox(Row::H1)->isEnabled());
    }

    // With the first high limit off, the second and third open as off too, although 9.0 and 10.0
    // are stored for them. The low side is independent: the fixture leaves TempAlarmLow1 at 2.0,
    // so the second low row stays on.
    void higherLevelsFollowTheFirst()
    {
        auto d = recording(u"A"_s, {5});
        d->config->TempAlarmHigh1 = 300.0; // off
        d->config->TempAlarmHigh2 = 9.0;
        d->config->TempAlarmHigh3 = 10.0;
        d->config->TempAlarmLow2 = 1.0;
        Saved saved;
        QVAlertEditWndController editor(d, recorder(saved));
        for (Row row : {Row::H1, Row::H2, Row::H3}) {
            QVERIFY(!editor.checkBox(row)->isChecked());
            QVERIFY(editor.valueField(row)->text().isEmpty());
            QVERIFY(!editor.valueField(row)->isEnabled());
        }
        QVERIFY(editor.checkBox(Row::L2)->isChecked());
        AlertLog alerts;
        // 1.5 still lies above the second low limit of 1.0, so the low levels stay in order and
        // the save goes through without an alert.
        type(editor, Row::L1, u"1.5"_s);
        editor.open();
        editor.save();
        QCOMPARE(alerts.messages, QStringList());
        QCOMPARE(saved.calls, 1);
        // Rows that are off keep what was stored.
        QCOMPARE(saved.device->config->TempAlarmHigh2, std::optional(9.0));
        QCOMPARE(saved.device->config->TempAlarmHigh3, std::optional(10.0));
        QCOMPARE(saved.device->config->TempAlarmLow1, std::optional(1.5));
    }

    // The callback must receive a different Device object that carries the same identifier,
    // records and serial, with only the typed limits changed. Comparing the pointers matters,
    // because equal contents alone would not show that the original was left alone.
    void savingEditsADisplayCopy()
    {
        auto d = recording(u"A"_s, {5, 9}, {40, 50});
        Saved saved;
        QVAlertEditWndController editor(d, recorder(saved));
        editor.open();
        type(editor, Row::H1, u"9.5"_s);
        type(editor, Row::HH, u"65"_s);
        AlertLog alerts;
        QTest::mouseClick(editor.defineButton(), Qt::LeftButton);
        QCOMPARE(alerts.messages, QStringList());
        QVERIFY(!editor.isVisible());
        QCOMPARE(saved.calls, 1);
        QVERIFY(saved.device != d);
        QCOMPARE(saved.device->identifier, d->identifier);
        QCOMPARE(saved.device->RecordList.size(), 2);
        QCOMPARE(saved.device->config->TempAlarmHigh1, std::optional(9.5));
        QCOMPARE(saved.device->config->HumiAlarmHigh, std::optional(65.0));
        QCOMPARE(saved.device->config->Serial, d->config->Serial);
        // The logger's own settings, which a later write would send, are untouched.
        QCOMPARE(d->config->TempAlarmHigh1, std::optional(8.0));
        QCOMPARE(d->config->HumiAlarmHigh, std::optional(70.0));
    }

    // One editor goes through three attempts: 25.35 has two decimals, "5-" is not a number, and
    // 7.5 is accepted. The first two must leave the dialog usable for the next try.
    void refusedInputKeepsTheDialogOpen()
    {
        auto d = recording(u"A"_s, {5});
        Saved saved;
        QVAlertEditWndController editor(d, recorder(saved));
        editor.open();
        type(editor, Row::H1, u"25.35"_s);
        AlertLog alerts;
        editor.defineButtonClick();
        QCOMPARE(alerts.messages, QStringList{u"最多支持一位小数"_s});
        QVERIFY(editor.isVisible());
        QCOMPARE(saved.calls, 0);
        // The refused value must not reach the editor's device either, while the field below keeps
        // the typed text so that it can be corrected.
        QCOMPARE(editor.device()->config->TempAlarmHigh1, std::optional(8.0));
        QCOMPARE(editor.valueField(Row::H1)->text(), u"25.35"_s);

        type(editor, Row::H1, u"5-"_s);
        editor.defineButtonClick();
        QCOMPARE(alerts.messages.last(), u"请设置温度高于1报警值"_s);
        QCOMPARE(saved.calls, 0);

        type(editor, Row::H1, u"7.5"_s);
        editor.defineButtonClick();
        // The count stays at the two earlier refusals, so the accepted value raised no alert of
        // its own.
        QCOMPARE(alerts.messages.size(), 2);
        QCOMPARE(saved.calls, 1);
        QCOMPARE(saved.device->config->TempAlarmHigh1, std::optional(7.5));
    }

    void cancelWritesNothing()
    {
        auto d = recording(u"A"_s, {5});
        Saved saved;
        QVAlertEditWndController editor(d, recorder(saved));
        editor.open();
        // 6 would be a valid limit, so it is the cancel button and not a failed check that keeps
        // the callback from running.
        type(editor, Row::H1, u"6"_s);
        QTest::mouseClick(editor.cancelButton(), Qt::LeftButton);
        QVERIFY(!editor.isVisible());
        QCOMPARE(saved.calls, 0);
        QCOMPARE(d->config->TempAlarmHigh1, std::optional(8.0));
    }

    void humidityLimitOffStillSaves()
    {
        auto d = recording(u"A"_s, {5}, {40});
        d->config->HumiAlarmLow = 300.0;
        Saved saved;
        QVAlertEditWndController editor(d, recorder(saved));
        editor.open();
        // The low limit is off with 300 stored. Were that number compared as a real limit, a high
        // of 0 would lie below it and be refused.
        type(editor, Row::HH, u"0"_s);
        AlertLog alerts;
        editor.save();
        QCOMPARE(alerts.messages, QStringList());
        QCOMPARE(saved.calls, 1);
        QCOMPARE(saved.device->config->HumiAlarmLow, std::optional(300.0));
    }

    // The upper end is inclusive: 203 passes and 203.5 is refused. In Celsius that end is 95,
    // since 95 × 1.8 + 32 = 203. Calling checkErrorString directly reads the fields without saving
    // or raising an alert.
    void usbRangeInFahrenheit()
    {
        auto d = recording(u"A"_s, {41});
        d->config->TempUnits = 1;
        d->config->TempAlarmHigh1 = 46.0;
        d->config->TempAlarmLow1 = 35.0;
        QVAlertEditWndController editor(d, {});
        type(editor, Row::H1, u"203"_s);
        QCOMPARE(editor.checkErrorString(), std::nullopt);
        type(editor, Row::H1, u"203.5"_s);
        QCOMPARE(editor.checkErrorString().value_or(QString()), u"温度高于1报警值范围必须在-49.0℉~203.0℉之间"_s);
    }

    void serialVariant_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("sensorType");
        QTest::addColumn<QString>("secondTitle");
        QTest::newRow("serial humidity logger") << u"KQ4"_s << 0 << u"高于1(湿度)"_s;
        // Same class as the row above; only sensorType 21 turns the second pair's title from
        // humidity to temperature.
        QTest::newRow("serial second probe") << u"KQ4"_s << 21 << u"高于1(温度)"_s;
        QTest::newRow("bridged serial logger") << u"KQ5T"_s << 0 << u"高于1(湿度)"_s;
    }

    // Serial devices reuse the rows in another order: H3 and H2 hold the high and low temperature
    // limits, H1 and L1 those of the second channel, and the other three are hidden. The fixture's
    // 8/2 and 70/30 show up in exactly that order.
    void serialVariant()
    {
        QFETCH(QString, className);
        QFETCH(int, sensorType);
        QFETCH(QString, secondTitle);
        auto d = recording(u"S"_s, {5}, {40}, className);
        QVERIFY(d);
        d->config->sensorType = sensorType;
        d->config->TempUnits = 49;
        Saved saved;
        QVAlertEditWndController editor(d, recorder(saved));
        QVERIFY(editor.isSerial());
        QCOMPARE(editor.checkBox(Row::H3)->text(), u"高于1(温度)"_s);
        QCOMPARE(editor.checkBox(Row::H2)->text(), u"低于1(温度)"_s);
        QCOMPARE(editor.checkBox(Row::H1)->text(), secondTitle);
        // The editor has not been opened yet, so isVisible would be false for every row; isHidden
        // is true only for those hidden explicitly.
        for (Row hidden : {Row::L2, Row::HH, Row::HL})
            QVERIFY(editor.valueField(hidden)->isHidden());
        QCOMPARE(editor.valueField(Row::H3)->text(), u"8.0"_s);
        QCOMPARE(editor.valueField(Row::H2)->text(), u"2.0"_s);
        QCOMPARE(editor.valueField(Row::H1)->text(), u"70.0"_s);
        QCOMPARE(editor.valueField(Row::L1)->text(), u"30.0"_s);

        // Celsius range on a serial logger.
        type(editor, Row::H3, u"95"_s);
        QCOMPARE(editor.checkErrorString().value_or(QString()), u"温度上限不能超出-40℃~90℃"_s);
        type(editor, Row::H3, u"12"_s);
        editor.open();
        AlertLog alerts;
        editor.save();
        QCOMPARE(alerts.messages, QStringList());
        QCOMPARE(saved.calls, 1);
        // The value typed in row H3 has to land in TempAlarmHigh1, not in TempAlarmHigh3 as the
        // row's name suggests.
        QCOMPARE(saved.device->config->TempAlarmHigh1, std::optional(12.0));
        QCOMPARE(saved.device->config->HumiAlarmHigh, std::optional(70.0));
    }

    // The same 95 that is refused with TempUnits 49 passes with 19, so the range checked follows
    // the device's unit.
    void serialFahrenheitAcceptsItsRange()
    {
        auto d = recording(u"S"_s, {5}, {40}, u"KQ4"_s);
        d->config->TempUnits = 19;
        QVAlertEditWndController editor(d, {});
        type(editor, Row::H3, u"95"_s);
        QCOMPARE(editor.checkErrorString(), std::nullopt);
    }

    void classOperationReturnsAfterTheCallback()
    {
        auto d = recording(u"A"_s, {5});
        Saved saved;
        int opened = 0;
        // showWithDevice creates its own dialog, so the handler is the only place to reach it.
        // Windows of another type, such as an alert, are just closed; treating one as the editor
        // would dereference a null cast.
        ScopedModalRunner runner([&](QVBaseWindowController &window) {
            auto *editor = qobject_cast<QVAlertEditWndController *>(&window);
            if (!editor) {
                window.windowModelClose();
                return 0;
            }
            ++opened;
            editor->open();
            editor->valueField(Row::L1)->setText(u"1"_s);
            editor->defineButtonClick();
            return editor->result();
        });
        QVAlertEditWndController::showWithDevice(d, recorder(saved));
        // Checked without waiting: by the time showWithDevice returns, the dialog has run and the
        // callback has been called.
        QCOMPARE(opened, 1);
        QCOMPARE(saved.calls, 1);
        QCOMPARE(saved.device->config->TempAlarmLow1, std::optional(1.0));
    }
};

CORVANE_TEST_MAIN(TestAlertEditWnd)
#include "tst_alerteditwnd.moc"
