/*
 * Checks which buttons a dialog shows and where, what each way of pressing does to the window and
 * its callbacks, and what every kind of alert displays. The plain dialog tests open a window and
 * press its buttons or keys with simulated input. Tests of calls that run modally install a
 * ScopedModalRunner first, which is handed the window in place of a nested event loop. For alerts,
 * recordingRunner() copies the contents into a Shown, opens the window and presses a button, and
 * the slot then compares the copy.
 */
#include "toolkit/ColorConvert.h"
#include "toolkit/PZTextField.h"
#include "toolkit/PZView.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVDialogWindowController.h"
#include "toolkit/ToolkitImages.h"
#include "support/InterfaceLanguage.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// A dialog with a fixed heading and the given button titles. Setting the titles already builds the
// window, so settings that loading resets have to be made after construction. An empty title
// leaves its button out.
class Dialog : public QVDialogWindowController
{
public:
    Dialog(const QString &cancelTitle, const QString &defineTitle)
    {
        setDialogTitle(u"提示"_s);
        setCancelTitle(cancelTitle);
        setDefineTitle(defineTitle);
    }
};

enum class Press { Confirm, Cancel, Close, Return, Escape };

// Buttons are clicked on their own widgets, while Return and Escape go to the dialog itself, as if
// no field inside it had taken them. All of them are delivered before this returns, so callers can
// check the result at once.
void press(QVDialogWindowController &dialog, Press how)
{
    switch (how) {
    case Press::Confirm: QTest::mouseClick(dialog.defineButton(), Qt::LeftButton); break;
    case Press::Cancel: QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton); break;
    case Press::Close: QTest::mouseClick(dialog.closeButton(), Qt::LeftButton); break;
    case Press::Return: QTest::keyClick(&dialog, Qt::Key_Return); break;
    case Press::Escape: QTest::keyClick(&dialog, Qt::Key_Escape); break;
    }
}

// Brings pictures to one format, because QImage counts images of different formats as unequal even
// when they look the same.
QImage imageOf(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// What a class method of the alert showed.
struct Shown
{
    QString title;
    QString message;
    QString cancelTitle;
    QString defineTitle;
    bool cancelVisible = false;
    QImage icon;
    QColor confirmTitleColor;
    // Stays at -1 when no alert was recorded, so a call that shows nothing fails the level check.
    int windowLevel = -1;
    bool staysOnTop = false;
    bool onMainThread = false;
};

// Runs modal windows without a nested loop: records the alert, then presses `how`.
QVBaseWindowController::ModalRunner recordingRunner(Shown &shown, Press how)
{
    // The reference to `shown` means that the record must outlive the runner. `how` is copied, as
    // the parameter is gone by the time the runner is called.
    return [&shown, how](QVBaseWindowController &window) {
        // A window that is not an alert is neither recorded nor opened, and -1 is returned as the
        // result.
        auto *alert = qobject_cast<QVAlertWndController *>(&window);
        if (!alert)
            return -1;
        // Taken inside the runner, as this is the thread on which the alert would really be run.
        shown.onMainThread = QThread::currentThread() == qApp->thread();
        shown.title = alert->titleTF()->text();
        shown.message = alert->infoView()->text();
        shown.cancelTitle = alert->cancelTitle();
        shown.defineTitle = alert->defineTitle();
        // The alert is not open yet, so isVisible() would be false for each of its buttons.
        // isVisibleTo() tells whether the button will show once the alert does.
        shown.cancelVisible = alert->cancelButton()->isVisibleTo(alert);
        shown.icon = imageOf(alert->iconView()->pixmap());
        shown.confirmTitleColor = alert->defineButton()->titleColor();
        shown.windowLevel = alert->windowLevel();
        shown.staysOnTop = alert->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        // Opened only after everything has been copied, since the press may close the window and
        // run callbacks that change things.
        alert->open();
        press(*alert, how);
        // A window still open after the press gives -1, which cannot be confused with the 0 of a
        // dialog closed normally.
        return alert->isVisible() ? -1 : alert->result();
    };
}

} // namespace

// Lets a Press be stored in a QVariant, which is how QTest keeps the values of a data column.
Q_DECLARE_METATYPE(Press)

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void buttonRow_data();
    void buttonRow();
    void buttonRules_data();
    void buttonRules();
    void loadingTurnsAutoCloseOn();
    void keyboard();
    void showDialogWindowReturnsWhenClosed();

    void alertTypes_data();
    void alertTypes();
    void classMethods_data();
    void classMethods();
    void alertTranslatesTitlesNotTheMessage();
    void presenterFromAnotherThread();
};

void TestDialogs::buttonRow_data()
{
    QTest::addColumn<QString>("cancelTitle");
    QTest::addColumn<QString>("defineTitle");
    QTest::addColumn<bool>("cancelShown");
    QTest::addColumn<bool>("defineShown");

    QTest::newRow("confirm only") << QString() << u"确定"_s << false << true;
    QTest::newRow("both") << u"取消"_s << u"确定"_s << true << true;
    // An empty title hides the button just as a null one does.
    QTest::newRow("empty cancel title") << u""_s << u"保存"_s << false << true;
    QTest::newRow("neither") << QString() << QString() << false << false;
}

// Checks the positions from the right edge inwards in a dialog 400 wide. The close button starts
// at 400 - 30 - 20 = 350, and the title fills the 320 points between the left margin of 30 and
// that button.
void TestDialogs::buttonRow()
{
    QFETCH(QString, cancelTitle);
    QFETCH(QString, defineTitle);
    QFETCH(bool, cancelShown);
    QFETCH(bool, defineShown);

    Dialog dialog(cancelTitle, defineTitle);
    dialog.resize(400, 250);
    dialog.open();
    QCOMPARE(dialog.cancelButton()->isVisibleTo(&dialog), cancelShown);
    QCOMPARE(dialog.defineButton()->isVisibleTo(&dialog), defineShown);
    const QRect frame = dialog.contentView()->rect();
    QCOMPARE(dialog.titleTF()->geometry(), QRect(30, 0, 400 - 30 - 50, 54));
    QCOMPARE(dialog.closeButton()->geometry(), QRect(400 - 30 - 20, 18, 20, 20));
    QCOMPARE(dialog.topLine()->geometry(), QRect(0, 54, 400, 1));
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge below
    // the line. The strip under it is 80 high: 20 above the buttons, 38 for them and 22 below.
    QCOMPARE(dialog.bottonLine()->geometry().bottom() + 1, frame.height() - 80);
    const int buttonTop = dialog.bottonLine()->geometry().bottom() + 1 + 20;
    if (cancelShown)
        QCOMPARE(dialog.cancelButton()->geometry(), QRect(400 - 31 - 68, buttonTop, 68, 38));
    if (defineShown) {
        // The confirm button stands 20 to the left of the cancel button, or takes its place at the
        // margin when there is none. Its right edge is 301 - 20 = 281 with a cancel button and 369
        // without, so it starts at 181 or 269.
        const int right = cancelShown ? dialog.cancelButton()->geometry().left() - 20 : 400 - 31;
        QCOMPARE(dialog.defineButton()->geometry(), QRect(right - 100, buttonTop, 100, 38));
        QCOMPARE(dialog.defineButton()->customState(), quint64(QVCustomButton::kPrimary));
    }
    // Holds in the rows without a cancel button too: the hidden button still has its grey style.
    QCOMPARE(dialog.cancelButton()->customState(), quint64(QVCustomButton::kSecondary));
    QCOMPARE(dialog.topLine()->backgroundColor(), colorWithStringForMac(u"979797"_s, 0.5));
    QCOMPARE(dialog.contentView()->cornerRadius(), 12.0);
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
}

// The auto close flag matters only when the pressed button has a callback. Without one the dialog
// closes in either mode, as the press would otherwise have no effect.
void TestDialogs::buttonRules_data()
{
    QTest::addColumn<Press>("button");
    QTest::addColumn<bool>("autoClose");
    QTest::addColumn<bool>("withCallback");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("shownDuringCallback");

    for (const bool autoClose : {true, false}) {
        const char *mode = autoClose ? "auto close" : "stays";
        // Confirming runs the callback first and closes afterwards, so the callback still sees the
        // dialog open in both modes.
        QTest::addRow("confirm, callback, %s", mode) << Press::Confirm << autoClose << true << autoClose << true;
        QTest::addRow("confirm, no callback, %s", mode) << Press::Confirm << autoClose << false << true << false;
        for (const Press cancel : {Press::Cancel, Press::Close}) {
            const char *name = cancel == Press::Cancel ? "cancel" : "close button";
            // Cancelling closes first, then runs the callback.
            QTest::addRow("%s, callback, %s", name, mode) << cancel << autoClose << true << autoClose << !autoClose;
            QTest::addRow("%s, no callback, %s", name, mode) << cancel << autoClose << false << true << false;
        }
    }
}

void TestDialogs::buttonRules()
{
    QFETCH(Press, button);
    QFETCH(bool, autoClose);
    QFETCH(bool, withCallback);
    QFETCH(bool, closes);
    QFETCH(bool, shownDuringCallback);

    Dialog dialog(u"取消"_s, u"确定"_s);
    // Loading turns auto close on, so the window has to be loaded before the row's value is set,
    // or that value would be lost.
    dialog.loadWindowIfNeeded();
    dialog.setAutoCloseWithDefineButton(autoClose);
    int calls = 0;
    bool shownWhenCalled = false;
    // Notes whether the dialog is open at the moment of the call, which is how the order of
    // closing and calling back is found out.
    const auto callback = [&] {
        ++calls;
        shownWhenCalled = dialog.isVisible();
    };
    // Counts calls of the callback that belongs to the other button. A press must never run it.
    int otherCalls = 0;
    if (withCallback) {
        if (button == Press::Confirm) {
            dialog.setDefineClickCallback(callback);
            dialog.setCancelClickCallback([&] { ++otherCalls; });
        } else {
            dialog.setCancelClickCallback(callback);
            dialog.setDefineClickCallback([&] { ++otherCalls; });
        }
    }
    dialog.open();
    QVERIFY(dialog.isVisible());
    press(dialog, button);

    QCOMPARE(calls, withCallback ? 1 : 0);
    QCOMPARE(otherCalls, 0);
    // Without a callback there was no moment to record, so the column has no meaning for those
    // rows.
    if (withCallback)
        QCOMPARE(shownWhenCalled, shownDuringCallback);
    QCOMPARE(!dialog.isVisible(), closes);
    if (closes)
        QCOMPARE(dialog.result(), 0);
}

void TestDialogs::loadingTurnsAutoCloseOn()
{
    // Uses the plain controller, because the Dialog helper sets titles in its constructor and
    // would be loaded already.
    QVDialogWindowController dialog;
    // Set too early on purpose: loading the window below replaces this value with true.
    dialog.setAutoCloseWithDefineButton(false);
    QVERIFY(!dialog.isWindowLoaded());
    dialog.setDefineTitle(u"确定"_s); // builds the window
    QVERIFY(dialog.isWindowLoaded());
    QVERIFY(dialog.autoCloseWithDefineButton());
    dialog.setAutoCloseWithDefineButton(false);
    // A second load has nothing left to build and must not touch the flag. The value set after
    // loading therefore lasts.
    dialog.loadWindowIfNeeded();
    QVERIFY(!dialog.autoCloseWithDefineButton());
}

void TestDialogs::keyboard()
{
    {
        Dialog dialog(u"取消"_s, u"确定"_s);
        int confirmed = 0;
        dialog.setDefineClickCallback([&] { ++confirmed; });
        dialog.open();
        // The field below can only get the keyboard focus once its window is active, and the
        // window system may need a moment for that.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isActiveWindow(), TestSupport::kPatienceMs);
        // Return in a text field of the dialog reaches the dialog.
        auto *field = new QLineEdit(dialog.bodyView());
        field->show();
        field->setFocus();
        // Sent to the field and not to the dialog. QLineEdit does not keep Return for itself, so
        // the key travels up to the dialog, which confirms.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(confirmed, 1);
        QVERIFY(!dialog.isVisible());
    }
    {
        Dialog dialog(u"取消"_s, u"确定"_s);
        int cancelled = 0;
        dialog.setCancelClickCallback([&] { ++cancelled; });
        dialog.open();
        // Escape takes the same way as the cancel button: its callback runs once and the dialog
        // closes.
        press(dialog, Press::Escape);
        QCOMPARE(cancelled, 1);
        QVERIFY(!dialog.isVisible());
    }
    // The first round has a confirm button in the inactive state, the second has no confirm title
    // at all. Both must leave the dialog open and the callback alone.
    for (const bool inactive : {true, false}) {
        // Return does nothing while the confirm button is inactive, or when there is none.
        Dialog dialog(u"取消"_s, inactive ? u"确定"_s : QString());
        if (inactive)
            dialog.defineButton()->setCustomState(QVCustomButton::kInactive);
        int confirmed = 0;
        dialog.setDefineClickCallback([&] { ++confirmed; });
        dialog.open();
        press(dialog, Press::Return);
        QCOMPARE(confirmed, 0);
        QVERIFY(dialog.isVisible());
        // The close button works in a dialog without a cancel title as well.
        Dialog single(QString(), u"确定"_s);
        single.open();
        // Closing must not depend on the cancel button being there, since this dialog offers no
        // other way to dismiss it without confirming.
        press(single, Press::Close);
        QVERIFY(!single.isVisible());
    }
}

void TestDialogs::showDialogWindowReturnsWhenClosed()
{
    Dialog dialog(u"取消"_s, u"确定"_s);
    bool ranModally = false;
    // The runner opens and confirms the dialog itself, so showDialogWindow() returns without
    // waiting for a user.
    const ScopedModalRunner runner([&](QVBaseWindowController &window) {
        ranModally = true;
        window.open();
        // The plain cast is enough here, as the only window run in this scope is the dialog above.
        press(static_cast<QVDialogWindowController &>(window), Press::Confirm);
        return window.isVisible() ? -1 : window.result();
    });
    QCOMPARE(dialog.showDialogWindow(), 0);
    // Without this check the 0 could also come from a call that never ran the dialog.
    QVERIFY(ranModally);
}

// The type chooses the icon and the colours of the confirm button. Information and question share
// the blue ones and differ only in the icon.
void TestDialogs::alertTypes_data()
{
    QTest::addColumn<quint64>("type");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("bottom");
    QTest::addColumn<QString>("border");

    QTest::newRow("0 warning") << quint64(0) << u"dialog_warning"_s << u"E99F7D"_s << u"E67E5B"_s << u"E37643"_s;
    QTest::newRow("1 error") << quint64(1) << u"dialog_error"_s << u"E97D7D"_s << u"E65B5B"_s << u"E34343"_s;
    QTest::newRow("2 information") << quint64(2) << u"dialog_info"_s << u"7DA5E9"_s << u"5B82E6"_s << u"4372E3"_s;
    QTest::newRow("3 question") << quint64(3) << u"dialog_ask"_s << u"7DA5E9"_s << u"5B82E6"_s << u"4372E3"_s;
    // A type outside the known range is shown as information.
    QTest::newRow("9 information") << quint64(9) << u"dialog_info"_s << u"7DA5E9"_s << u"5B82E6"_s << u"4372E3"_s;
}

void TestDialogs::alertTypes()
{
    QFETCH(quint64, type);
    QFETCH(QString, icon);
    QFETCH(QString, top);
    QFETCH(QString, bottom);
    QFETCH(QString, border);

    // Built directly and never run, so the values below are those set by the constructor alone.
    QVAlertWndController alert(u"提示"_s, QString(), u"取消"_s, {}, u"确定"_s, {}, type);
    QCOMPARE(QVAlertWndController::iconNameForType(type), icon);
    // Needed for the next comparison to mean something: if the picture were missing, two empty
    // images would compare equal.
    QVERIFY(!pz_imageNamed(icon).isNull());
    QCOMPARE(imageOf(alert.iconView()->pixmap()), imageOf(pz_imageNamed(icon)));
    QVERIFY(alert.infoView()->text().isEmpty()); // no message: an empty field
    const QGradientStops gradient = alert.defineButton()->backgroundGradient();
    QCOMPARE(gradient.first().second, colorWithStringForMac(top));
    QCOMPARE(gradient.last().second, colorWithStringForMac(bottom));
    QCOMPARE(alert.defineButton()->boardColor(), colorWithStringForMac(border));
    QCOMPARE(alert.defineButton()->titleColor(), colorWithStringForMac(u"FFFFFF"_s));
    // The cancel button keeps its grey style in every kind.
    QCOMPARE(alert.cancelButton()->backgroundGradient().first().second, colorWithStringForMac(u"EFF0F2"_s));
    QVERIFY(alert.autoCloseWithDefineButton());
    // An alert built by hand stays at the normal level. The class methods raise theirs, which
    // classMethods() checks.
    QCOMPARE(alert.windowLevel(), 0);
}

// The number in the first column selects the call in the switch of classMethods(). Rows without a
// cancel title expect the cancel button to be hidden.
void TestDialogs::classMethods_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("cancelTitle");
    QTest::addColumn<QString>("defineTitle");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("hasCallback");

    // This call takes only a message, so the heading has to come from the alert itself.
    QTest::newRow("showInfoMessage") << 0 << u"提示"_s << QString() << u"确定"_s << u"dialog_info"_s << false;
    QTest::newRow("showInfoWithTitle") << 1 << u"标题"_s << QString() << u"确定"_s << u"dialog_info"_s << false;
    QTest::newRow("showInfoWithTitle, callback") << 2 << u"标题"_s << QString() << u"确定"_s << u"dialog_info"_s << true;
    QTest::newRow("showWarningWithTitle") << 3 << u"标题"_s << QString() << u"确定"_s << u"dialog_warning"_s << true;
    QTest::newRow("showWarningWithTitle, two buttons") << 4 << u"标题"_s << u"取消"_s << u"删除"_s << u"dialog_warning"_s << true;
    QTest::newRow("showErrorWithTitle") << 5 << u"标题"_s << QString() << u"确定"_s << u"dialog_error"_s << true;
    QTest::newRow("showWithTitle, question") << 6 << u"标题"_s << u"取消"_s << u"确认"_s << u"dialog_ask"_s << true;
}

void TestDialogs::classMethods()
{
    QFETCH(int, method);
    QFETCH(QString, title);
    QFETCH(QString, cancelTitle);
    QFETCH(QString, defineTitle);
    QFETCH(QString, icon);
    QFETCH(bool, hasCallback);

    // Runs each call twice, once confirmed and once closed, since the callback must follow only
    // the first.
    for (const Press how : {Press::Confirm, Press::Close}) {
        // A fresh record and runner for each round, so that nothing from the confirmed alert can
        // satisfy the checks for the closed one.
        Shown shown;
        const ScopedModalRunner runner(recordingRunner(shown, how));
        int confirmed = 0;
        const auto onConfirm = [&] { ++confirmed; };
        const QString message = u"消息"_s;
        switch (method) {
        case 0: QVAlertWndController::showInfoMessage(message); break;
        case 1: QVAlertWndController::showInfoWithTitle(title, message); break;
        case 2: QVAlertWndController::showInfoWithTitle(title, message, onConfirm); break;
        case 3: QVAlertWndController::showWarningWithTitle(title, message, onConfirm); break;
        // Mind the order of the arguments: the confirm title comes before the cancel title here,
        // and the message after both. showWithTitle() below takes the message first and the cancel
        // title before the confirm title.
        case 4: QVAlertWndController::showWarningWithTitle(title, defineTitle, cancelTitle, message, onConfirm); break;
        case 5: QVAlertWndController::showErrorWithTitle(title, message, onConfirm); break;
        case 6:
            QVAlertWndController::showWithTitle(title, message, cancelTitle, {}, defineTitle, onConfirm,
                                                QVAlertWndController::kQuestion);
            break;
        }
        QCOMPARE(shown.title, title);
        QCOMPARE(shown.message, message);
        QCOMPARE(shown.cancelTitle, cancelTitle);
        QCOMPARE(shown.cancelVisible, !cancelTitle.isEmpty());
        QCOMPARE(shown.defineTitle, defineTitle);
        QCOMPARE(shown.icon, imageOf(pz_imageNamed(icon)));
        // Alerts shown through the class methods are raised to the status level and kept on top,
        // so that other windows do not cover them.
        QCOMPARE(shown.windowLevel, QVDialogWindowController::kStatusWindowLevel);
        QVERIFY(shown.staysOnTop);
        // One call is expected only when a callback was passed and the alert was confirmed.
        // Closing it gives 0, as does a call that takes no callback.
        QCOMPARE(confirmed, hasCallback && how == Press::Confirm ? 1 : 0);
    }
}

void TestDialogs::alertTranslatesTitlesNotTheMessage()
{
    // The table also has an entry for the word used as the message. If the alert translated its
    // message, "Save" would appear and the last check would fail.
    const ScopedInterfaceLanguage english(
        {{u"提示"_s, u"Notice"_s}, {u"确定"_s, u"OK"_s}, {u"取消"_s, u"Cancel"_s}, {u"保存"_s, u"Save"_s}});
    QVAlertWndController alert(u"提示"_s, u"保存"_s, u"取消"_s, {}, u"确定"_s, {}, 3);
    QCOMPARE(alert.titleTF()->text(), u"Notice"_s);
    QCOMPARE(alert.cancelButton()->text(), u"Cancel"_s);
    QCOMPARE(alert.defineButton()->text(), u"OK"_s);
    QCOMPARE(alert.infoView()->text(), u"保存"_s);
}

void TestDialogs::presenterFromAnotherThread()
{
    Shown shown;
    const ScopedModalRunner runner(recordingRunner(shown, Press::Confirm));
    // Atomic because these flags are set and read on different threads.
    std::atomic<bool> confirmed = false;
    std::atomic<bool> returned = false;
    QThread *worker = QThread::create([&] {
        QVAlertWndPresenter().showWarningWithTitle(u"标题"_s, u"消息"_s, [&] { confirmed = true; });
        // Reached only when the presenter has returned, so it shows that the worker was let go
        // after the alert was answered.
        returned = true;
    });
    worker->start();
    // Waits while processing events, because the alert has to run on this thread. Calling wait()
    // straight away would block the main thread while the worker is waiting for it.
    QTRY_VERIFY_WITH_TIMEOUT(returned.load(), TestSupport::kPatienceMs);
    // QThread::create() leaves the object to the caller, and a QThread must have finished before
    // it is deleted.
    worker->wait();
    delete worker;
    QVERIFY(confirmed.load());
    // The call came from the worker, yet the alert must be run on the main thread, the only one
    // where Qt allows widgets.
    QVERIFY(shown.onMainThread);
    QCOMPARE(shown.icon, imageOf(pz_imageNamed(u"dialog_warning"_s)));
}

CORVANE_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
