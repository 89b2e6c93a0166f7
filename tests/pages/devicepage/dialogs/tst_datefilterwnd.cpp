/*
 * Exercises the dialog that picks a time range for filtering records. A table of button presses
 * checks whether the callback runs, with which values, and whether the dialog is still visible at
 * that moment. Further tests cover the order of the two ends, the pickers' values when no dates
 * are given, and the static entry point, which opens the dialog only once the event loop runs.
 * Alerts and dialogs that run modally are answered by a ScopedModalRunner, which must be in place
 * beforehand.
 */
#include "toolkit/PZTextField.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "pages/devicepage/DevicePageFixture.h"
#include "pages/devicepage/dialogs/QVDateFilterWndController.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;
using DevicePageFixture::at;

namespace {

// What the callback was given, plus the dialog's visibility sampled inside the callback;
// afterwards the dialog is closed either way and the order could not be told.
struct Reported
{
    int calls = 0;
    std::optional<QDateTime> start, end;
    bool cancel = false;
    bool dialogVisible = false;
};

enum class Action { Confirm, Cancel, Close, Remove };

} // namespace

// Makes Action known to Qt's meta-type system, which the test table's Action column goes through.
// The macro belongs at global scope, hence its place after the namespace.
Q_DECLARE_METATYPE(Action)

class TestDateFilterWnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void outcomes_data()
    {
        QTest::addColumn<bool>("filter");
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>("calls");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("openDuringCallback");
        // Confirming reports while the dialog is still open; removing a filter closes the dialog
        // first and reports afterwards. In rows with 0 calls the last two columns are not
        // compared.
        QTest::newRow("confirm") << false << Action::Confirm << 1 << false << true;
        QTest::newRow("cancel") << true << Action::Cancel << 0 << false << false;
        QTest::newRow("close") << true << Action::Close << 0 << false << false;
        QTest::newRow("remove the filter in force") << true << Action::Remove << 1 << true << false;
        QTest::newRow("remove without a filter is inert") << false << Action::Remove << 0 << false << false;
    }

    void outcomes()
    {
        QFETCH(bool, filter);
        QFETCH(Action, action);
        QFETCH(int, calls);
        QFETCH(bool, cancel);
        QFETCH(bool, openDuringCallback);
        Reported reported;
        // The callback needs the dialog, yet is passed to its constructor. The pointer is filled
        // in right after construction, before any click can trigger the callback.
        QVDateFilterWndController *self = nullptr;
        QVDateFilterWndController dialog(at(0), at(30), filter,
                                         [&](std::optional<QDateTime> start, std::optional<QDateTime> end, bool c) {
                                             ++reported.calls;
                                             reported.start = start;
                                             reported.end = end;
                                             reported.cancel = c;
                                             reported.dialogVisible = self->isVisible();
                                         });
        self = &dialog;
        dialog.open();
        QCOMPARE(dialog.cancelFilter()->isEnabled(), filter);
        switch (action) {
        case Action::Confirm: QTest::mouseClick(dialog.defineButton(), Qt::LeftButton); break;
        case Action::Cancel: QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton); break;
        case Action::Close: QTest::mouseClick(dialog.closeButton(), Qt::LeftButton); break;
        case Action::Remove: QTest::mouseClick(dialog.cancelFilter(), Qt::LeftButton); break;
        }
        QCOMPARE(reported.calls, calls);
        // Only the disabled remove button leaves the dialog open; the other presses close it.
        QCOMPARE(dialog.isVisible(), action == Action::Remove && !filter);
        if (calls == 0)
            return;
        QCOMPARE(reported.cancel, cancel);
        QCOMPARE(reported.dialogVisible, openDuringCallback);
        if (cancel) {
            // Removing a filter passes no dates at all, so a receiver has to look at the cancel
            // flag before using the range.
            QCOMPARE(reported.start, std::nullopt);
            QCOMPARE(reported.end, std::nullopt);
        } else {
            // Confirming without a change reports the range that was shown.
            QCOMPARE(reported.start, std::optional(at(0)));
            QCOMPARE(reported.end, std::optional(at(30)));
        }
    }

    // The range starts as 8:30 to 8:00, which is refused with an alert and no callback. Moving the
    // end to 8:30 makes both equal, and the same dialog then accepts it.
    void startAfterEndIsRefused()
    {
        QStringList messages;
        ScopedModalRunner runner([&](QVBaseWindowController &window) {
            if (auto *alert = qobject_cast<QVAlertWndController *>(&window))
                messages << alert->infoView()->text();
            window.windowModelClose();
            return 0;
        });
        int calls = 0;
        QVDateFilterWndController dialog(at(30), at(0), false, [&](auto, auto, bool) { ++calls; });
        dialog.open();
        dialog.defineButtonClick();
        QCOMPARE(calls, 0);
        QVERIFY(dialog.isVisible());
        QCOMPARE(messages, QStringList{u"开始时间不能晚于结束时间"_s});
        // Equal ends are a range of one instant.
        dialog.endDate()->setDateTime(at(30));
        dialog.defineButtonClick();
        QCOMPARE(calls, 1);
        QVERIFY(!dialog.isVisible());
    }

    void withoutDatesThePickersShowNow()
    {
        // The expected time is bracketed by readings before and after construction, widened by a
        // second each way so that a picker dropping fractions of a second still falls inside.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QVDateFilterWndController dialog(std::nullopt, std::nullopt, false, {});
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        for (QDateTimeEdit *picker : {dialog.startDate(), dialog.endDate()}) {
            QVERIFY(picker->dateTime() >= before);
            QVERIFY(picker->dateTime() <= after);
        }
    }

    void classOperationOpensLaterAboveOtherWindows()
    {
        // -1 marks that no dialog has been seen yet. Finding it unchanged straight after the call
        // proves that opening was deferred.
        int level = -1;
        QString title;
        ScopedModalRunner runner([&](QVBaseWindowController &window) {
            auto *dialog = qobject_cast<QVDateFilterWndController *>(&window);
            if (dialog) {
                level = dialog->windowLevel();
                title = dialog->titleTF()->text();
            }
            window.windowModelClose();
            return 0;
        });
        QVDateFilterWndController::showWithStartTime(at(0), at(10), true, {});
        // The caller's own work returns before the dialog opens.
        QCOMPARE(level, -1);
        // Waiting here spins the event loop, which lets the deferred dialog open; the runner and
        // both captured variables must stay in scope until then.
        QTRY_COMPARE_WITH_TIMEOUT(level, QVDialogWindowController::kStatusWindowLevel, TestSupport::kPatienceMs);
        QCOMPARE(title, u"数据筛选"_s);
    }
};

CORVANE_TEST_MAIN(TestDateFilterWnd)
#include "tst_datefilterwnd.moc"
