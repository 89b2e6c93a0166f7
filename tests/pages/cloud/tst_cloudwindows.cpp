/*
 * Tests the login window, the password change form and the pop-over menu against a local HTTPS
 * server that plays the platform. Each test prepares settings, a password in memory and a server
 * reply, drives the real widgets, then checks what was sent, shown and stored. Held replies let a
 * test press Cancel while a request is under way. Alerts that would block are answered by a modal
 * runner, and overlay messages are read from the child widgets. The server lives for the whole
 * suite, while settings, password store, request log and logout count start afresh for each test.
 */
#include "cloud/CloudHosts.h"
#include "cloud/CloudLogin.h"
#include "cloud/QVCloundUser.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/UrlOpener.h"
#include "frame/services/ShellServices.h"
#include "pages/cloud/QVCloundLoginVC.h"
#include "pages/cloud/QVModifyPasswordVC.h"
#include "pages/cloud/QVPopverViewController.h"
#include "support/InterfaceLanguage.h"
#include "support/LayoutFit.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/cloud/LocalCloudServer.h"
#include "support/cloud/MemoryPasswordStore.h"
#include "toolkit/HudOverlay.h"
#include "toolkit/HudTiming.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVVerticalSecureTextField.h"

#include <QApplication>
#include <QCheckBox>
#include <QString>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

// The windows work from shared state, such as the settings and the shared user object, so a test
// sets the values it depends on before it builds its window.
class tst_CloudWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        QCoreApplication::setApplicationName(u"CorvaneLog-test-cloudwindows"_s);
        QString error;
        m_server = LocalCloudServer::startTrustedHttps(&error);
        // A failure here keeps Qt Test from running the tests, so the code below can use m_server
        // without checking it.
        QVERIFY2(m_server, qPrintable(error));
        CloudHosts::shared().setPlatformSource([this] { return m_server->baseUrl(); });
        // Registered once for the whole suite; init() only sets the count back, so a logout is
        // counted once however many tests ran before.
        NotificationCenter::sharedInstance().observe(QString(NotificationName::ClosePop), this,
                                                     [this](const Notification &) { ++m_logouts; });
    }

    void init()
    {
        QSettings().clear();
        auto store = std::make_unique<MemoryPasswordStore>();
        // Taken before the move, which leaves the unique pointer null; the installed store is
        // owned elsewhere.
        m_store = store.get();
        CloudPasswordStore::install(std::move(store));
        m_server->clearRequests();
        m_logouts = 0;
    }

    // The store holds a password in both rows, so the empty field in the second one shows that the
    // switch decides, not a missing password. The name is shown either way.
    void loginFormShowsTheRememberedLogin_data()
    {
        QTest::addColumn<bool>("isSave");
        QTest::addColumn<QString>("password");
        QTest::newRow("remembered") << true << u"pw"_s;
        QTest::newRow("not remembered") << false << QString();
    }

    void loginFormShowsTheRememberedLogin()
    {
        QFETCH(bool, isSave);
        QFETCH(QString, password);
        QSettings().setValue(u"isSave"_s, isSave);
        QSettings().setValue(u"name"_s, u"li"_s);
        m_store->password = u"pw"_s;
        QVCloundLoginVC login;
        // Builds the window's fields without showing it, which is all that reading them needs.
        login.loadWindowIfNeeded();
        QCOMPARE(login.userTF()->text(), u"li"_s);
        QCOMPARE(login.passTF()->text(), password);
        QCOMPARE(login.saveBox()->isChecked(), isSave);
    }

    void loginShowsEveryText_data()
    {
        QTest::addColumn<QString>("locale");
        for (const QString &locale : {u"zh"_s, u"en-US"_s, u"es-ES"_s, u"pt-BR"_s})
            QTest::newRow(qPrintable(locale)) << locale;
    }

    // In every language the login window shows its captions, box, links and buttons whole,
    // inside the window and none over another.
    void loginShowsEveryText()
    {
        QFETCH(QString, locale);
        // Declared before the window so that the language is put back only after the window is
        // gone, and set before it so that the captions are built in that language.
        std::optional<ScopedInterfaceLanguage> language;
        useInterfaceLanguage(language, locale);
        QVCloundLoginVC login;
        login.loadWindowIfNeeded();
        login.show();
        // Positions and text sizes are settled only once the window is on screen; the events
        // handled next let pending layout work finish before it is measured.
        QVERIFY(QTest::qWaitForWindowExposed(&login, TestSupport::kPatienceMs));
        QApplication::processEvents();
        const QStringList faults = LayoutFit::faults(&login);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
    }

    // One form goes through a refusal and then a success, without being filled in again, so it
    // must keep its input after the failure.
    void loginFromTheForm()
    {
        m_server->setResponse(u"/api/base/BaseAccount/login"_s, CloudServerResponse::json(R"({"code":"2003"})"));
        QVCloundLoginVC login;
        login.show();
        // The blanks are there to be trimmed: "  li " is sent and saved as "li", and " pw  " is
        // saved as "pw".
        login.userTF()->setText(u"  li "_s);
        login.passTF()->setText(u" pw  "_s);
        login.saveBox()->setChecked(true);
        login.defineButton()->click();
        // Holds right after the click, before the event loop has run, so a reply cannot have ended
        // the login yet.
        QVERIFY(login.isLoggingIn());
        QTRY_VERIFY_WITH_TIMEOUT(!login.isLoggingIn(), TestSupport::kPatienceMs);
        QVERIFY(login.isVisible());
        // The box is checked, yet a refused login must not be remembered: saving waits for the
        // platform's consent.
        QVERIFY(!QSettings().contains(u"name"_s));

        m_server->setResponse(u"/api/base/BaseAccount/login"_s,
                              CloudServerResponse::json(R"({"code":0,"data":{"token":"t"},"JSESSIONID":"s"})"));
        login.defineButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!login.isVisible(), TestSupport::kPatienceMs);
        QCOMPARE(QSettings().value(u"name"_s).toString(), u"li"_s);
        // Compared as an optional, so a store without a password differs from one holding an empty
        // text.
        QCOMPARE(m_store->password, std::optional<QString>(u"pw"_s));
        const QJsonObject body =
            QJsonDocument::fromJson(m_server->lastRequest(u"/api/base/BaseAccount/login"_s)->body).object();
        QCOMPARE(body.value(u"userName"_s).toString(), u"li"_s);
    }

    // The login's wait has a Cancel: clicked while the platform holds the request, it ends the
    // request and the wait, says nothing, stores nothing, and the form logs in again.
    void loginWaitCanBeCancelled()
    {
        // The held reply is a success on purpose. If it were still acted on after Cancel, the
        // window would close and the name would be saved, and the checks below would notice.
        CloudServerResponse held = CloudServerResponse::json(R"({"code":0,"data":{"token":"t"},"JSESSIONID":"s"})");
        held.held = true;
        m_server->setResponse(u"/api/base/BaseAccount/login"_s, held);
        // A failed check leaves the test early; the guard still lets the held request go, so the
        // server is not left holding it for the next test.
        const auto restore = qScopeGuard([this] { m_server->releaseHeld(); });
        QVCloundLoginVC login;
        login.show();
        login.userTF()->setText(u"li"_s);
        login.passTF()->setText(u"pw"_s);
        login.defineButton()->click();
        QVERIFY(login.isLoggingIn());
        // Waits until the request has reached the server, so that Cancel ends a request in
        // progress and not one that was never sent.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->heldCount(), 1, TestSupport::kPatienceMs);
        // A QPointer, because the test later waits for the overlay to be destroyed and must not be
        // left with a dangling pointer.
        QPointer<HudOverlay> spinner;
        for (HudOverlay *overlay : login.findChildren<HudOverlay *>()) {
            if (overlay->mode() == HudOverlay::Mode::Spinner && overlay->isVisible())
                spinner = overlay;
        }
        QVERIFY(spinner);
        QVERIFY(spinner->cancelButton() && spinner->cancelButton()->isVisible());
        QVERIFY(spinner->boxRect().contains(spinner->cancelButton()->geometry()));
        spinner->cancelButton()->click();
        // The form must be free again as soon as the click returns; only the removal of the
        // overlay may take until the event loop runs.
        QVERIFY(!login.isLoggingIn());
        QTRY_VERIFY_WITH_TIMEOUT(!spinner, TestSupport::kPatienceMs);
        // Lets the late reply go and gives it a chance to be handled, so the checks that follow
        // prove that it is ignored.
        m_server->releaseHeld();
        QCoreApplication::processEvents();
        QVERIFY(login.isVisible());
        QVERIFY(!QSettings().contains(u"name"_s));
        // Neither the spinner nor any notice may remain: cancelling a login is silent.
        QVERIFY(login.findChildren<HudOverlay *>().isEmpty());

        m_server->setResponse(u"/api/base/BaseAccount/login"_s,
                              CloudServerResponse::json(R"({"code":0,"data":{"token":"t"},"JSESSIONID":"s"})"));
        login.defineButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!login.isVisible(), TestSupport::kPatienceMs);
        QCOMPARE(QSettings().value(u"name"_s).toString(), u"li"_s);
    }

    // A failure whose notice waits for its click, and the Log in button clicked again beside
    // it: the second failure replaces the first notice instead of stacking a second box.
    void loginAgainShowsOneNotice()
    {
        // The timing is set for the whole program, so the guard on the next line puts the default
        // back even if a check fails.
        HudTiming::setCurrent({0.0, 0.0, 10, 2});
        const auto restore = qScopeGuard([] { HudTiming::setCurrent(HudTiming()); });
        m_server->setResponse(u"/api/base/BaseAccount/login"_s,
                              CloudServerResponse::redirect(302, m_server->url(u"/somewhere-else/login-page"_s)));
        QVCloundLoginVC login;
        login.show();
        login.userTF()->setText(u"li"_s);
        login.passTF()->setText(u"pw"_s);
        // Searches anew at each call, as the second login replaces the overlay and pointers kept
        // from an earlier search could be stale.
        const auto notices = [&login] {
            QList<HudOverlay *> shown;
            for (HudOverlay *overlay : login.findChildren<HudOverlay *>()) {
                if (overlay->isVisible() && overlay->staysUntilDismissed())
                    shown << overlay;
            }
            return shown;
        };
        // The second pass clicks while the first notice is still up. Stacked notices would give a
        // size of 2, and the comparison with 1 would run into its time limit.
        for (int click = 1; click <= 2; ++click) {
            login.defineButton()->click();
            QTRY_VERIFY_WITH_TIMEOUT(!login.isLoggingIn(), TestSupport::kPatienceMs);
            QTRY_COMPARE_WITH_TIMEOUT(notices().size(), 1, TestSupport::kPatienceMs);
            QVERIFY2(notices().first()->detailsLabelText().contains(u"重定向到了"_s),
                     qPrintable(notices().first()->detailsLabelText()));
        }
        // One request for each click. Had the redirects been followed, the log would hold at least
        // four.
        QCOMPARE(m_server->requests().size(), 2);
    }

    void emptyFormSendsNothing()
    {
        QVCloundLoginVC login;
        login.show();
        login.userTF()->setText(u"li"_s);
        // Three blanks count as no password, since the input is trimmed before it is judged.
        login.passTF()->setText(u"   "_s);
        // Called directly and not through the button, so the check for empty input is shown to be
        // in login() itself.
        login.login();
        QVERIFY(!login.isLoggingIn());
        QVERIFY(m_server->requests().isEmpty());
    }

    void pagesWithoutABrowser_data()
    {
        QTest::addColumn<bool>("registration");
        QTest::addColumn<QString>("path");
        QTest::newRow("register") << true << u"/user/register"_s;
        QTest::newRow("forgot password") << false << u"/user/recover"_s;
    }

    // No browser can be started: the user is told so and given the address to copy.
    void pagesWithoutABrowser()
    {
        QFETCH(bool, registration);
        QFETCH(QString, path);
        UrlOpener::install(nullptr); // the opener that opens nothing
        QStringList shown;
        // The runner takes over where a modal window would wait for the user, which would stop the
        // test. It reads the alert and returns at once.
        ScopedModalRunner runner([&shown](QVBaseWindowController &window) {
            // A cast to a reference throws if some other kind of window appears, so the wrong
            // window cannot pass unnoticed.
            auto &alert = dynamic_cast<QVAlertWndController &>(window);
            shown.append(alert.infoView()->text());
            return 0;
        });
        QVCloundLoginVC login;
        login.show();
        (registration ? login.registerButton() : login.findPasswordButton())->click();
        QCOMPARE(shown.size(), 1);
        // The address must stand alone on the last line, so that the user can select and copy it
        // without the sentence before it.
        QVERIFY2(shown[0].endsWith(u'\n' + CloudLogin::platformPage(path)), qPrintable(shown[0]));
        QVERIFY(login.isVisible());
    }

    // Switching off only stops the login from being offered again. The name and password stay
    // stored, unlike at logout, where the password is removed.
    void rememberSwitchTouchesOnlyIsSave()
    {
        QSettings().setValue(u"isSave"_s, true);
        QSettings().setValue(u"name"_s, u"li"_s);
        m_store->password = u"pw"_s;
        QVPopverViewController popover;
        QVERIFY(popover.savePassBtn()->isChecked());
        popover.savePassBtn()->click();
        QVERIFY(!QSettings().value(u"isSave"_s).toBool());
        QCOMPARE(QSettings().value(u"name"_s).toString(), u"li"_s);
        QCOMPARE(m_store->password, std::optional<QString>(u"pw"_s));
    }

    void logoutAfterConfirming()
    {
        QSettings().setValue(u"isSave"_s, true);
        QSettings().setValue(u"name"_s, u"li"_s);
        QSettings().setValue(u"token"_s, u"t"_s);
        m_store->password = u"pw"_s;
        // The session is kept both in the settings and in the shared user object, so both are
        // filled here and both must be empty afterwards.
        QVCloundUser::sharedClient()->setToken(u"t"_s);
        QVCloundUser::sharedClient()->setIsLogin(true);
        QString asked;
        // Plays a user who confirms: it keeps the question for a later check, presses the button
        // and returns.
        ScopedModalRunner runner([&](QVBaseWindowController &window) {
            auto &alert = dynamic_cast<QVAlertWndController &>(window);
            asked = alert.infoView()->text();
            alert.defineButton()->click();
            return 0;
        });
        auto *popover = new QVPopverViewController;
        popover->itemWithTag(QVPopverViewController::kLogout)->click();
        // The notification is the sign that the logout has run, so the cleared state is checked
        // only after it.
        QTRY_COMPARE_WITH_TIMEOUT(m_logouts, 1, TestSupport::kPatienceMs);
        QCOMPARE(asked, u"退出登录以后,数据无法自动同步,确定要退出吗?"_s);
        QVERIFY(!QVCloundUser::sharedClient()->isLogin());
        QVERIFY(QVCloundUser::sharedClient()->token().isEmpty());
        QVERIFY(!QSettings().contains(u"token"_s));
        // The password must be gone altogether, not replaced by an empty text.
        QVERIFY(!m_store->password);
        // The name and the switch survive, so the login form can still offer the name next time.
        QCOMPARE(QSettings().value(u"name"_s).toString(), u"li"_s);
        QVERIFY(QSettings().value(u"isSave"_s).toBool());
    }

    // Every click of the menu's transfer item opens a list of its own, once the menu is gone.
    void transferItemOpensATransferList()
    {
        // Counts requests for a new list in place of opening windows; the parent passed to it
        // plays no part.
        struct Counting : TransferListWindow
        {
            int opened = 0;
            void showNewTransferList(QWidget *) override { ++opened; }
        };
        // Shared with the installed services, so the test can read the count after the menus that
        // raised it are gone.
        auto counting = std::make_shared<Counting>();
        ShellServices services = ShellServices::standIns();
        services.transferListWindow = counting;
        ScopedShellServices scoped(services);
        // Two rounds are needed: with one alone, a menu that reuses its first list would pass too.
        for (int i = 0; i < 2; ++i) {
            QPointer<QVPopverViewController> popover = new QVPopverViewController;
            popover->show();
            popover->itemWithTag(QVPopverViewController::kTransferList)->click();
            // Each menu must be destroyed before the next is built, so two of them are never open
            // together.
            QTRY_VERIFY_WITH_TIMEOUT(!popover, TestSupport::kPatienceMs);
        }
        QTRY_COMPARE_WITH_TIMEOUT(counting->opened, 2, TestSupport::kPatienceMs);
    }

    // Each of the first three rows leaves a single field empty, which ties its message to that
    // field. In the last row "n" and "n " differ by one blank, so the new passwords are compared
    // untrimmed, unlike the login form's input.
    void passwordFormStopsAtTheFirstProblem_data()
    {
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<QString>("message");
        QTest::newRow("old missing") << QStringList{u""_s, u"n"_s, u"n"_s} << u"请输入原密码"_s;
        QTest::newRow("new missing") << QStringList{u"o"_s, u""_s, u"n"_s} << u"请输入新密码"_s;
        QTest::newRow("repeat missing") << QStringList{u"o"_s, u"n"_s, u""_s} << u"请输入确认密码"_s;
        QTest::newRow("differ") << QStringList{u"o"_s, u"n"_s, u"n "_s} << u"新密码和确认密码不一致"_s;
    }

    void passwordFormStopsAtTheFirstProblem()
    {
        QFETCH(QStringList, passwords);
        QFETCH(QString, message);
        // Set before the form is loaded, because that is when the name is copied into the field.
        QVCloundUser::sharedClient()->setUsername(u"li"_s);
        QString shown;
        ScopedModalRunner runner([&](QVBaseWindowController &window) {
            shown = dynamic_cast<QVAlertWndController &>(window).infoView()->text();
            return 0;
        });
        QVModifyPasswordVC form;
        form.loadWindowIfNeeded();
        QCOMPARE(form.userNameTF()->text(), u"li"_s);
        // The account cannot be changed here: the form only alters the password of the user who is
        // logged in.
        QVERIFY(!form.userNameTF()->isEnabled());
        form.originPWTF()->setText(passwords[0]);
        form.mewPWTF()->setText(passwords[1]);
        form.mewPW2TF()->setText(passwords[2]);
        // The alert is answered inside this call, so the text is already there when it returns and
        // no wait is needed.
        form.buttonAction();
        QCOMPARE(shown, message);
        // Wrong input must be stopped in the form, before anything goes to the platform.
        QVERIFY(m_server->requests().isEmpty());
    }

    // A change the platform redirects is not sent on as a GET; the form says that it was
    // redirected and where, not "request failed".
    void redirectedPasswordChangeSaysWhere()
    {
        const CloudServerResponse moved = CloudServerResponse::redirect(302, m_server->url(u"/change-page"_s));
        m_server->setResponse(u"/api/base/BaseAccount/couldDataModifyPassword"_s, moved);
        QVCloundUser::sharedClient()->setUsername(u"li"_s);
        QVModifyPasswordVC form;
        form.loadWindowIfNeeded();
        form.originPWTF()->setText(u"old"_s);
        form.mewPWTF()->setText(u"new"_s);
        form.mewPW2TF()->setText(u"new"_s);
        form.buttonAction();
        QString shown;
        // The lambda is called on the spot, and the macro evaluates the whole expression again at
        // each try, so overlays that appear later are found. Those without a text, such as a plain
        // spinner, are passed over.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (HudOverlay *overlay : form.findChildren<HudOverlay *>()) {
                    if (!overlay->detailsLabelText().isEmpty())
                        shown = overlay->detailsLabelText();
                }
                return !shown.isEmpty();
            }(),
            TestSupport::kPatienceMs);
        QVERIFY2(shown.contains(u"重定向到了"_s) && shown.contains(m_server->url(u"/change-page"_s)), qPrintable(shown));
        // The last request on this path is still the POST, and the next check shows that the
        // redirect's target was never visited.
        QCOMPARE(m_server->lastRequest(u"/api/base/BaseAccount/couldDataModifyPassword"_s)->method, "POST"_ba);
        QVERIFY(!m_server->lastRequest(u"/change-page"_s));
    }

    // The password change's wait has a Cancel too: it ends the request and the wait, and,
    // since the platform may have taken the change, says so rather than nothing; no alert of
    // success or failure follows.
    void passwordChangeWaitCanBeCancelled()
    {
        // A success is held back: were it handled after Cancel, the alert it causes would be
        // recorded below.
        CloudServerResponse held = CloudServerResponse::json(R"({"code":0})");
        held.held = true;
        m_server->setResponse(u"/api/base/BaseAccount/couldDataModifyPassword"_s, held);
        const auto restore = qScopeGuard([this] { m_server->releaseHeld(); });
        QStringList alerts;
        // Installed even though no alert is expected, so that an unwanted one is recorded and
        // fails the check, where a real modal window would hang the test.
        ScopedModalRunner runner([&](QVBaseWindowController &window) {
            alerts << dynamic_cast<QVAlertWndController &>(window).infoView()->text();
            return 0;
        });
        QVCloundUser::sharedClient()->setUsername(u"li"_s);
        QVModifyPasswordVC form;
        form.loadWindowIfNeeded();
        form.originPWTF()->setText(u"old"_s);
        form.mewPWTF()->setText(u"new"_s);
        form.mewPW2TF()->setText(u"new"_s);
        form.buttonAction();
        // Cancel is meaningful only once the server holds the request, since only then may the
        // platform have taken the change.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->heldCount(), 1, TestSupport::kPatienceMs);
        HudOverlay *spinner = nullptr;
        for (HudOverlay *overlay : form.findChildren<HudOverlay *>()) {
            if (overlay->mode() == HudOverlay::Mode::Spinner)
                spinner = overlay;
        }
        QVERIFY(spinner && spinner->cancelButton());
        spinner->cancelButton()->click();
        // Collected straight after the click, without a wait, so the notice must be put up by the
        // Cancel handling itself.
        QStringList notices;
        for (HudOverlay *overlay : form.findChildren<HudOverlay *>()) {
            if (overlay->mode() == HudOverlay::Mode::Text)
                notices << overlay->detailsLabelText();
        }
        // The request had already left, so its outcome is unknown, and the notice says that the
        // password may have been changed. The whole list is compared, so no second text may stand
        // beside it.
        QCOMPARE(notices, QStringList{u"已取消：平台可能已经修改了密码"_s});
        m_server->releaseHeld();
        // Gives the released reply time to arrive; without this pause the empty alert list would
        // prove nothing.
        QTest::qWait(50);
        QVERIFY(alerts.isEmpty());
    }

private:
    // Created in initTestCase() and kept for the whole suite; between tests only its request log
    // is cleared.
    std::unique_ptr<LocalCloudServer> m_server;
    // Not owned: renewed in init() each time a new store is installed, so it must not be kept
    // across tests.
    MemoryPasswordStore *m_store = nullptr;
    // Raised by the ClosePop observer, which holds a pointer to this suite.
    int m_logouts = 0;
};

// The moc output follows because the Q_OBJECT class is defined in this source file and not in a
// header.
CORVANE_TEST_MAIN(tst_CloudWindows)
#include "tst_cloudwindows.moc"
