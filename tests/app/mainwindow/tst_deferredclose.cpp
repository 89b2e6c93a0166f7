// A window's close asked for while an alert is open goes through once the alert has been
// answered. The window manager's request itself is sent where there is an X server
// (tests.cmake registers the suite again under Xvfb); elsewhere that case is skipped.

#include "app/mainwindow/DeferredWindowClose.h"
#include "support/SuiteMain.h"
#include "support/Waits.h"
#include "support/TestSupport.h"
#include "toolkit/QVAlertWndController.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Runs `during` once the alert is up, then answers it; returns when the alert has closed.
void showAlertAnd(const std::function<void()> &during)
{
    QTimer::singleShot(0, [during] {
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QVAlertWndController *>(QApplication::activeModalWidget()), TestSupport::kPatienceMs);
        during();
        if (auto *alert = qobject_cast<QVAlertWndController *>(QApplication::activeModalWidget()))
            alert->defineButtonClick();
    });
    QVAlertWndController::showInfoMessage(u"Reading saved"_s);
}

// What a window manager sends when the user presses a window's close button.
bool sendDeleteRequest(WId window)
{
    int screen = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screen);
    if (!connection || xcb_connection_has_error(connection))
        return false;
    const auto atom = [connection](const char *name) {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window);
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, xcb_window_t(window), XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    // A round trip: the server has taken the request before this connection goes.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
    return true;
}

} // namespace

class TestDeferredClose : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        DeferredWindowClose::install();
    }

    void closeWithoutAnAlertIsAtOnce()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kPatienceMs));
        DeferredWindowClose::install().requestClose(&window);
        QVERIFY(!window.isVisible());
    }

    void closeWaitsForTheAlert()
    {
        QWidget window;
        window.setWindowTitle(u"main"_s);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kPatienceMs));
        bool waited = false;
        showAlertAnd([&] {
            DeferredWindowClose::install().requestClose(&window);
            waited = window.isVisible() && DeferredWindowClose::install().pending().contains(&window);
        });
        QVERIFY(waited);
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), TestSupport::kPatienceMs);
        QVERIFY(DeferredWindowClose::install().pending().isEmpty());
    }

    // The window manager's request, which Qt itself drops while the alert is open.
    void windowManagerCloseDuringAnAlert()
    {
        if (QGuiApplication::platformName() != u"xcb"_s)
            QSKIP("needs an X server (registered under Xvfb by tests.cmake)");
        QWidget window;
        window.setWindowTitle(u"main"_s);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kPatienceMs));
        bool sent = false;
        bool open = false;
        showAlertAnd([&] {
            // Now and then the server was seen not to hand a sent request over (one run in
            // eight); a window manager's close button is pressed again, and so is this one.
            QTimer resend;
            QObject::connect(&resend, &QTimer::timeout, [&] { sendDeleteRequest(window.winId()); });
            resend.start(1000);
            sent = sendDeleteRequest(window.winId());
            QTRY_VERIFY_WITH_TIMEOUT(!DeferredWindowClose::install().pending().isEmpty(), TestSupport::kPatienceMs);
            resend.stop();
            open = window.isVisible();
        });
        QVERIFY(sent);
        QVERIFY(open);
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), TestSupport::kPatienceMs);
    }
};

CORVANE_TEST_MAIN(TestDeferredClose)
#include "tst_deferredclose.moc"
