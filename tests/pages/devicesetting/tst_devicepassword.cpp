/*
 * Checks the password dialog against a real device manager whose one logger arrives through a
 * scripted hotplug source. One test types rows of entries and compares the messages, the action
 * count, the manager's password state and the captured log; the other checks the growing pause
 * after wrong entries. Modal windows are answered in code by a ScopedModalRunner, which must exist
 * before a dialog or message opens.
 */
#include "devices/DeviceConfig.h"
#include "devices/manager/DeviceMonitor.h"
#include "devices/manager/HotplugSource.h"
#include "devices/manager/QVDeviceManager.h"
#include "pages/devicesetting/dialogs/QVDevicePasswordWndController.h"
#include "toolkit/QVBaseWindowController.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "support/ScriptedHotplug.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A manager holding one protected logger.
struct ProtectedLogger
{
    StoreTestProfile profile;
    // The monitor's unique_ptr owns this object; the raw pointer is kept only to script arrivals.
    // Members are built in declaration order and destroyed in reverse, so the manager goes before
    // the monitor it points to.
    ScriptedHotplug *hotplug = new ScriptedHotplug;
    DeviceMonitor monitor{std::unique_ptr<HotplugSource>(hotplug)};
    std::optional<QString> password;
    QVDeviceManager manager{QList<DeviceListEntry>{{0x04D8, 0x0133, u"hid"_s}},
                            [this](qint32, qint32, quint64, quint32, const QString &) {
                                // Reads password through the captured this, so password must be
                                // set before the logger arrives and the struct must not be moved
                                // or copied.
                                auto device = std::make_shared<Device>();
                                device->config->isPasswordEnable = 1;
                                device->config->Password = password;
                                return device;
                            },
                            &monitor};

    explicit ProtectedLogger(std::optional<QString> configured)
        : password(std::move(configured))
    {
        manager.start();
        // The ids 0x04D8 and 0x0133 repeat those of the manager's single list entry, so the
        // arrival counts as a known model.
        hotplug->arrived({0x04D8, 0x0133, 1, u"/dev/hidraw0"_s, true});
    }
};

// Global because qInstallMessageHandler takes a plain function pointer, which cannot carry
// captured state.
QStringList g_logLines;

void keepLogLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_logLines.append(message);
}

} // namespace

class TestDevicePassword : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // Each entry typed in turn: the messages shown, whether the action ran, and what the
    // manager keeps. The typed text never reaches the log.
    void entries_data()
    {
        QTest::addColumn<std::optional<QString>>("configured");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("accepted");
        const QString wrong = u"您输入的密码有误,请重新输入"_s;
        const std::optional<QString> set(u"Pa55"_s);
        QTest::newRow("right at once") << set << QStringList{u"Pa55"_s} << QStringList{} << true;
        // The empty entry brings the prompt and the loop goes on; Pa55 is then accepted, which
        // leaves one message and one action.
        QTest::newRow("empty is not wrong") << set << QStringList{u""_s, u"Pa55"_s} << QStringList{u"请输入密码"_s}
                                            << true;
        QTest::newRow("exact: case and blanks count")
            << set << QStringList{u"pa55"_s, u" Pa55"_s} << QStringList{wrong, wrong} << false;
        QTest::newRow("no configured password accepts nothing")
            << std::optional<QString>() << QStringList{u"Pa55"_s, u""_s} << QStringList{wrong, u"请输入密码"_s}
            << false;
    }
    void entries()
    {
        QFETCH(std::optional<QString>, configured);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, messages);
        QFETCH(bool, accepted);
        ProtectedLogger logger(configured);
        QStringList shown;
        bool closedBeforeAction = false;
        QVDevicePasswordWndController *dialog = nullptr;
        // Called again from inside itself: defineButtonClick opens a message window, which is not
        // a password dialog and so falls through to the label search below before the click
        // returns.
        const ScopedModalRunner runner([&](QVBaseWindowController &window) {
            if (auto *asking = qobject_cast<QVDevicePasswordWndController *>(&window)) {
                dialog = asking;
                for (const QString &entry : typed) {
                    asking->psdTF()->setText(entry);
                    asking->defineButtonClick();
                    if (asking->accepted())
                        break;
                }
                return 0;
            }
            for (QLabel *label : window.findChildren<QLabel *>()) {
                // Leaves out the heading and blank labels, so that shown holds just the message
                // texts.
                if (!label->text().isEmpty() && label->text() != u"提示"_s)
                    shown.append(label->text());
            }
            return 0;
        });
        int actions = 0;
        g_logLines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepLogLine);
        QVDevicePasswordWndController::showWithPassword(u"ignored"_s, [&] {
            ++actions;
            closedBeforeAction = dialog && !dialog->isVisible();
        }, &logger.manager);
        // Put back before the checks, since a failing QCOMPARE returns at once and would leave the
        // capturing handler installed.
        qInstallMessageHandler(previous);
        QCOMPARE(shown, messages);
        QCOMPARE(actions, accepted ? 1 : 0);
        QCOMPARE(logger.manager.checkLocalPassword(), accepted);
        if (accepted)
            QVERIFY(closedBeforeAction || !dialog);
        for (const QString &line : std::as_const(g_logLines)) {
            for (const QString &entry : typed) {
                // Every string contains the empty one, so blank entries are skipped. Trimming
                // means that " Pa55" is searched for as "Pa55" and is found with or without its
                // blank.
                if (!entry.trimmed().isEmpty())
                    QVERIFY2(!line.contains(entry.trimmed()), qPrintable(line));
            }
        }
    }

    void guessingSlowsDown()
    {
        // Up to two wrong entries cost nothing, the third 1 s and the fourth 2 s; a count of 40
        // must stay at 30 s rather than overflow.
        QCOMPARE(QVDevicePasswordWndController::attemptDelayMs(0), 0);
        QCOMPARE(QVDevicePasswordWndController::attemptDelayMs(2), 0);
        QCOMPARE(QVDevicePasswordWndController::attemptDelayMs(3), 1000);
        QCOMPARE(QVDevicePasswordWndController::attemptDelayMs(4), 2000);
        QCOMPARE(QVDevicePasswordWndController::attemptDelayMs(40), 30000);

        ProtectedLogger logger(u"Pa55"_s);
        const ScopedModalRunner runner([](QVBaseWindowController &) { return 0; });
        QVDevicePasswordWndController dialog(std::nullopt, {}, &logger.manager);
        dialog.loadWindowIfNeeded();
        // The first two guesses bring no delay, so the loop needs no waiting; the third starts the
        // 1000 ms pause.
        for (int i = 0; i < 3; ++i) {
            dialog.psdTF()->setText(u"guess%1"_s.arg(i));
            dialog.checkPassword();
        }
        QCOMPARE(dialog.wrongEntries(), 3);
        QVERIFY(!dialog.isAcceptingEntry());
        // While the pause runs even the right password is not looked at.
        dialog.psdTF()->setText(u"Pa55"_s);
        dialog.checkPassword();
        QVERIFY(!dialog.accepted());
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isAcceptingEntry(), TestSupport::kPatienceMs);
        // The text is not typed again: the call ignored during the pause must have left Pa55 in
        // the field.
        dialog.checkPassword();
        QVERIFY(dialog.accepted());
    }
};

CORVANE_TEST_MAIN(TestDevicePassword)
#include "tst_devicepassword.moc"
