/*
 * Runs the password change, the login it triggers and the older form-encoded login against an
 * HTTPS server on this machine. initTestCase() starts that server once and points CloudHosts at
 * it; init() then gives each row empty settings, a new in-memory password store and a known
 * session token. A test sets the server's reply, starts the call, waits in the event loop for the
 * callback, and compares the outcome with the request the server recorded and with what reached
 * QSettings, the store and QVCloundUser. Logins are counted through the CloudLogin notification.
 */
#include "cloud/CloudError.h"
#include "cloud/CloudHosts.h"
#include "cloud/CloudPasswordChange.h"
#include "cloud/LegacyAccount.h"
#include "cloud/QVCloundUser.h"
#include "cloud/ZAZENetwork.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/cloud/LocalCloudServer.h"
#include "support/cloud/MemoryPasswordStore.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {
// Used both to set the reply and to look up the recorded request, so a test cannot set one path
// and inspect another.
const QString kChangePath = u"/api/base/BaseAccount/couldDataModifyPassword"_s;
const QString kLegacyLoginPath = u"/apiLoginAction.do"_s;
} // namespace

// The password change and the older form-encoded interface against the local platform.
class tst_CloudAccount : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first init(). If the server fails to start, QVERIFY2
    // ends it with the server's own error text and the tests are not run.
    void initTestCase()
    {
        TestSupport::initTestApplication();
        // A settings file of its own: the suites run side by side.
        QCoreApplication::setApplicationName(u"CorvaneLog-test-cloudaccount"_s);
        QString error;
        m_server = LocalCloudServer::startTrustedHttps(&error);
        QVERIFY2(m_server, qPrintable(error));
        // The platform address is handed over as a function that asks m_server when it is called.
        // It captures this, so it may be used only while the suite object lives.
        CloudHosts::shared().setPlatformSource([this] { return m_server->baseUrl(); });
        // Registered once for the whole run, which is why init() has to set m_logins back to 0:
        // the observer goes on counting from row to row.
        NotificationCenter::sharedInstance().observe(QString(NotificationName::CloudLogin), this,
                                                     [this](const Notification &) { ++m_logins; });
    }

    // Qt Test calls this before every test function and every data row, so a row starts from the
    // same state whatever the row before it stored, sent or received.
    void init()
    {
        QSettings().clear();
        auto store = std::make_unique<MemoryPasswordStore>();
        // The raw pointer has to be taken before std::move, which leaves store empty. From then on
        // the store belongs to CloudPasswordStore, and m_store is just a way to look into it until
        // the next init() installs another.
        m_store = store.get();
        CloudPasswordStore::install(std::move(store));
        QVCloundUser::sharedClient()->clearSession();
        // Set after clearSession(), which ends the session of the previous row. The tests
        // recognise this token later: in the bearer header of the password change, and as the
        // token that must survive a failed older login.
        QVCloundUser::sharedClient()->setToken(u"session-token"_s);
        m_server->clearRequests();
        // The default is an accepted change; passwordChangeReplies() replaces it row by row.
        m_server->setResponse(kChangePath, CloudServerResponse::json(R"({"code":0})"));
        m_logins = 0;
    }

    // Checks stop at the first failure, in the order of the form; texts are compared as typed.
    void passwordChecks_data()
    {
        QTest::addColumn<QStringList>("form");
        QTest::addColumn<QString>("message");
        // With all four fields empty, several checks would fail at once. The message about the
        // name shows that the first field is checked first.
        QTest::newRow("no name") << QStringList{u""_s, u""_s, u""_s, u""_s} << u"请输入用户名"_s;
        QTest::newRow("no old password") << QStringList{u"li"_s, u""_s, u"n"_s, u"n"_s} << u"请输入原密码"_s;
        QTest::newRow("no new password") << QStringList{u"li"_s, u"o"_s, u""_s, u""_s} << u"请输入新密码"_s;
        QTest::newRow("no repeat") << QStringList{u"li"_s, u"o"_s, u"n"_s, u""_s} << u"请输入确认密码"_s;
        // "new" and "new " differ by one trailing blank. Trimming either field before the
        // comparison would let this form through.
        QTest::newRow("trailing blank") << QStringList{u"li"_s, u"o"_s, u"new"_s, u"new "_s}
                                        << u"新密码和确认密码不一致"_s;
        // A single blank counts as filled in, since these checks ask whether a text is empty and
        // not whether it is blank. The login form is stricter: CloudLogin::checkForm() turns down
        // a password made of blanks.
        QTest::newRow("blank password is a password") << QStringList{u"li"_s, u" "_s, u" "_s, u" "_s} << QString();
        QTest::newRow("complete") << QStringList{u"li"_s, u"o"_s, u"new"_s, u"new"_s} << QString();
    }

    void passwordChecks()
    {
        QFETCH(QStringList, form);
        QFETCH(QString, message);
        // check() returns a message, or nothing when the form is fine. value_or() maps "nothing"
        // to an empty string, which is what the rows with QString() expect.
        QCOMPARE(CloudPasswordChange::check({form[0], form[1], form[2], form[3]}).value_or(QString()), message);
    }

    void passwordChangeReplies_data()
    {
        QTest::addColumn<CloudServerResponse>("response");
        QTest::addColumn<int>("outcome");
        const int changed = int(CloudPasswordChange::Outcome::Changed);
        const int refused = int(CloudPasswordChange::Outcome::Refused);
        // Starts from the JSON helper to get a complete response, then changes the content type.
        // The redirect rows below copy it and change the status and location as well.
        CloudServerResponse html = CloudServerResponse::json("<html></html>");
        html.contentType = "text/html";
        QTest::newRow("accepted") << CloudServerResponse::json(R"({"code":0})") << changed;
        // The platform's code may come as the number 0 or as the text "0"; both mean accepted.
        QTest::newRow("accepted, code as text") << CloudServerResponse::json(R"({"code":"0"})") << changed;
        QTest::newRow("wrong old password") << CloudServerResponse::json(R"({"code":2003,"msg":"x"})") << refused;
        // A reply without a code is a refusal, even when its msg says "ok". Reading a missing code
        // as 0 would report a change that the platform did not confirm.
        QTest::newRow("no code") << CloudServerResponse::json(R"({"msg":"ok"})") << refused;
        // The body says code 0, yet the HTTP status 500 decides: the outcome is RequestFailed and
        // not Changed.
        QTest::newRow("server error") << CloudServerResponse::json(R"({"code":0})", 500)
                                      << int(CloudPasswordChange::Outcome::RequestFailed);
        QTest::newRow("html") << html << int(CloudPasswordChange::Outcome::RequestFailed);
        // Redirected, the change is not sent on as a GET: the user is told where it was sent.
        for (const int status : {301, 302, 303}) {
            CloudServerResponse moved = html;
            moved.status = status;
            moved.location = m_server->url(u"/change-page"_s).toUtf8();
            QTest::addRow("redirected, %d", status) << moved << int(CloudPasswordChange::Outcome::Redirected);
        }
    }

    void passwordChangeReplies()
    {
        QFETCH(CloudServerResponse, response);
        QFETCH(int, outcome);
        // Replaces the accepted reply from init(), so it has to come before the change is
        // submitted.
        m_server->setResponse(kChangePath, response);
        QString detail;
        QCOMPARE(int(change(false, &detail)), outcome);
        if (outcome == int(CloudPasswordChange::Outcome::Redirected)) {
            QVERIFY2(detail.contains(u"重定向到了"_s) && detail.contains(m_server->url(u"/change-page"_s)), qPrintable(detail));
            // The target is on the same local server, so a followed redirect would have been
            // recorded there. An empty result shows that no request was made to it.
            QVERIFY(!m_server->lastRequest(u"/change-page"_s));
        }
        // Whatever the reply, the request must have gone out in full: the token from init() as a
        // bearer header, and both passwords in a JSON body. The passwords travel as typed here,
        // while a login sends the MD5 digest.
        const std::optional<CloudServerRequest> request = m_server->lastRequest(kChangePath);
        QCOMPARE(request->header("authorization"), "bearer session-token"_ba);
        const QJsonObject body = QJsonDocument::fromJson(request->body).object();
        QCOMPARE(body.value(u"oldPassWord"_s).toString(), u"old"_s);
        QCOMPARE(body.value(u"newPassWord"_s).toString(), u"new"_s);
        // init() emptied the settings, so a "name" found here could only come from this change. A
        // refused or failed change must not store one.
        if (outcome != int(CloudPasswordChange::Outcome::Changed))
            QVERIFY(!QSettings().contains(u"name"_s));
    }

    // Accepted while "isSave" is off: the name is stored, the password is not, and the
    // automatic login with the new password stores the session.
    void acceptedChangeLogsInAgain_data()
    {
        QTest::addColumn<bool>("isSave");
        QTest::newRow("not remembered") << false;
        QTest::newRow("remembered") << true;
    }

    // Checks both steps of an accepted change: what is stored by the time the outcome is reported,
    // and the login that follows by itself a moment later.
    void acceptedChangeLogsInAgain()
    {
        QFETCH(bool, isSave);
        // Written to the settings beforehand, because the form passed to submit() has no field for
        // it. The stored flag decides whether the new password is remembered.
        QSettings().setValue(u"isSave"_s, isSave);
        QCOMPARE(change(isSave), CloudPasswordChange::Outcome::Changed);
        QCOMPARE(QSettings().value(u"name"_s).toString(), u"li"_s);
        // With isSave on, the store holds "new"; with it off, the store must hold nothing at all,
        // which is std::nullopt and not an empty text.
        QCOMPARE(m_store->password, isSave ? std::optional<QString>(u"new"_s) : std::nullopt);
        // The automatic login is still running when change() returns, so its notification has to
        // be waited for. The settings checks below depend on it having finished.
        QTRY_COMPARE_WITH_TIMEOUT(m_logins, 1, TestSupport::kPatienceMs);
        // This suite sets no reply for the login path, so "token-1" is what LocalCloudServer
        // answers there by itself. A change to that default breaks this line.
        QCOMPARE(QSettings().value(u"token"_s).toString(), u"token-1"_s);
        const std::optional<CloudServerRequest> login = m_server->lastRequest(u"/api/base/BaseAccount/login"_s);
        QVERIFY(login);
        QCOMPARE(QJsonDocument::fromJson(login->body).object().value(u"userName"_s).toString(), u"li"_s);
    }

    // An accepted reply carries two tokens. The one inside "user" is expected in QVCloundUser, the
    // outer one in the settings, so the token column holds "u-t" and legacyLogin() compares the
    // settings with "top" directly. Token and userId are not looked at for rows that do not log
    // in; -1 just fills the column.
    void legacyLogin_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint64>("userId");
        const int in = int(LegacyAccount::Outcome::LoggedIn);
        QTest::newRow("accepted") << R"({"success":1,"JSESSIONID":"J","token":"top","user":{"id":42,"token":"u-t"}})"_ba
                                  << in << u"u-t"_s << qint64(42);
        // Success may be the number 1 or true. A user without an id still logs in, and the stored
        // "userid" then reads as 0.
        QTest::newRow("user without id") << R"({"success":true,"token":"top","user":{"token":"u-t"}})"_ba << in
                                         << u"u-t"_s << qint64(0);
        QTest::newRow("refused") << R"({"success":0,"result":"bad"})"_ba << int(LegacyAccount::Outcome::WrongPassword)
                                 << QString() << qint64(-1);
        // Without a success flag the reply counts as WrongPassword, even though it names a user.
        // RequestFailed is kept for replies that are not JSON, such as the next row.
        QTest::newRow("no success flag") << R"({"user":{"id":1}})"_ba << int(LegacyAccount::Outcome::WrongPassword)
                                         << QString() << qint64(-1);
        QTest::newRow("html") << "<html/>"_ba << int(LegacyAccount::Outcome::RequestFailed) << QString()
                              << qint64(-1);
    }

    void legacyLogin()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, outcome);
        QFETCH(QString, token);
        QFETCH(qint64, userId);
        // LegacyAccount::login() takes nothing but a callback, so the name and password it is to
        // use have to be in place first: the name in the settings, the password in the store.
        QSettings().setValue(u"name"_s, u"li"_s);
        // Chosen for form encoding: a bare & would end the field after "a", and a bare + would be
        // read as a blank. The password arrives whole only if it is sent as a%26b%2Bc.
        m_store->password = u"a&b+c"_s;
        CloudServerResponse response = CloudServerResponse::json(reply);
        // The body is JSON but is labelled as HTML. The older interface has to read it all the
        // same, or the "accepted" rows would fail.
        response.contentType = "text/html;charset=utf-8";
        m_server->setResponse(kLegacyLoginPath, response);

        std::optional<LegacyAccount::Outcome> result;
        LegacyAccount::login([&](LegacyAccount::Outcome o, const QString &) { result = o; });
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), TestSupport::kPatienceMs);
        QCOMPARE(int(*result), outcome);

        const std::optional<CloudServerRequest> request = m_server->lastRequest(kLegacyLoginPath);
        // The method goes into the URL's query, the credentials into the form body. Keeping the
        // password out of the query matters because URLs tend to end up in logs.
        QCOMPARE(request->query.queryItemValue(u"method"_s), u"login"_s);
        QVERIFY(!request->query.hasQueryItem(u"password"_s));
        QCOMPARE(request->form().queryItemValue(u"username"_s), u"li"_s);
        // FullyDecoded is needed because QUrlQuery's default leaves some characters
        // percent-encoded, and the comparison is with the plain text.
        QCOMPARE(request->form().queryItemValue(u"password"_s, QUrl::FullyDecoded), u"a&b+c"_s);
        // A token is set in init(), so an empty header shows that the older login does not pass it
        // on.
        QVERIFY(request->header("authorization").isEmpty());

        const QSettings settings;
        if (outcome == int(LegacyAccount::Outcome::LoggedIn)) {
            QCOMPARE(QVCloundUser::sharedClient()->token(), token);
            QCOMPARE(settings.value(u"token"_s).toString(), u"top"_s);
            QCOMPARE(settings.value(u"userid"_s).toLongLong(), userId);
            QCOMPARE(m_logins, 1);
        } else {
            // A failed login must leave the running session alone: the token from init() is still
            // there, no user id is stored and no notification was sent.
            QCOMPARE(QVCloundUser::sharedClient()->token(), u"session-token"_s);
            QVERIFY(!settings.contains(u"userid"_s));
            QCOMPARE(m_logins, 0);
        }
    }

    // The refresh after a user-centre visit logs in with the password of this run's login,
    // which is kept in memory whether or not it is remembered, else with the remembered one.
    // With neither it sends nothing: a login with an empty password would only be refused,
    // and the user told that a password they never typed is wrong.
    void legacyLoginPassword_data()
    {
        QTest::addColumn<QString>("typed");      // at this run's login
        QTest::addColumn<QString>("remembered"); // in the password store
        QTest::addColumn<QString>("sent");       // empty: no request
        QTest::newRow("typed, not remembered") << u"pw-now"_s << QString() << u"pw-now"_s;
        QTest::newRow("typed and remembered") << u"pw-now"_s << u"pw-now"_s << u"pw-now"_s;
        // Tells the two sources apart: the typed password wins when both exist. In the row above
        // they are equal, so it could not show which one was sent.
        QTest::newRow("typed differs from remembered") << u"pw-new"_s << u"pw-old"_s << u"pw-new"_s;
        QTest::newRow("remembered only") << QString() << u"pw-old"_s << u"pw-old"_s;
        QTest::newRow("neither") << QString() << QString() << QString();
    }
    void legacyLoginPassword()
    {
        QFETCH(QString, typed);
        QFETCH(QString, remembered);
        QFETCH(QString, sent);
        QSettings().setValue(u"name"_s, u"li"_s);
        // Stands in for this run's login by filling QVCloundUser directly. An empty typed value
        // means that no password was entered in this run.
        QVCloundUser::sharedClient()->setUsername(u"li"_s);
        QVCloundUser::sharedClient()->setPassword(typed);
        // An empty column leaves the store without a password instead of storing an empty one. The
        // last check of this test relies on that difference.
        if (!remembered.isEmpty())
            m_store->password = remembered;
        // A platform that refuses what it does not know.
        m_server->setResponse(kLegacyLoginPath, CloudServerResponse::json(R"({"success":0})"));

        std::optional<LegacyAccount::Outcome> result;
        LegacyAccount::login([&](LegacyAccount::Outcome o, const QString &) { result = o; });
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), TestSupport::kPatienceMs);
        const std::optional<CloudServerRequest> request = m_server->lastRequest(kLegacyLoginPath);
        // The callback must still be called when nothing is sent, otherwise the caller would wait
        // for an answer that cannot come. NoPassword tells this case apart from a refusal by the
        // platform.
        if (sent.isEmpty()) {
            QVERIFY(!request);
            QCOMPARE(*result, LegacyAccount::Outcome::NoPassword);
            return;
        }
        QVERIFY(request);
        QCOMPARE(request->form().queryItemValue(u"username"_s), u"li"_s);
        QCOMPARE(request->form().queryItemValue(u"password"_s, QUrl::FullyDecoded), sent);
        QCOMPARE(*result, LegacyAccount::Outcome::WrongPassword);
        // The typed password stays in memory only.
        if (remembered.isEmpty())
            QVERIFY(!m_store->password);
    }

    // The same HTML page is requested twice: the POST hands back the raw bytes of the reply, the
    // GET insists on JSON and must fail.
    void legacyRequests()
    {
        CloudServerResponse page = CloudServerResponse::json("<html>ad</html>");
        page.contentType = "text/html";
        m_server->setResponse(u"/page.do"_s, page);

        std::optional<QByteArray> bytes;
        ZAZENetwork::networkPostRequestWithUrl(m_server->url(u"/page.do"_s), {{u"a"_s, 1}},
                                               [&](bool ok, const QByteArray &reply, const std::optional<CloudError> &) {
                                                   // A failed request stores the word "failed", so the
                                                   // wait below ends in both cases and the comparison
                                                   // then shows what happened.
                                                   bytes = ok ? reply : QByteArray("failed");
                                               });
        QTRY_VERIFY_WITH_TIMEOUT(bytes.has_value(), TestSupport::kPatienceMs);
        QCOMPARE(*bytes, "<html>ad</html>"_ba);
        QCOMPARE(m_server->lastRequest(u"/page.do"_s)->header("content-type"), "application/x-www-form-urlencoded"_ba);

        // GET wants JSON: the same page fails, with a reason.
        std::optional<QString> error;
        // The URL already has a query, and the parameters have to be added to it without replacing
        // it: both method=x and q must arrive. The blank in "1 2" checks their encoding.
        ZAZENetwork::networkGETRequestWithUrl(m_server->url(u"/page.do?method=x"_s), {{u"q"_s, u"1 2"_s}},
                                              [&](bool ok, const QJsonValue &, const std::optional<CloudError> &failure) {
                                                  // Success is stored as an empty string, so the check
                                                  // for a non-empty text fails both when the page is
                                                  // accepted and when the error has no message.
                                                  error = ok ? QString() : failure.value_or(CloudError()).message;
                                              });
        QTRY_VERIFY_WITH_TIMEOUT(error.has_value(), TestSupport::kPatienceMs);
        QVERIFY(!error->isEmpty());
        // The POST went to the same path, but the newest request is returned, which is the GET.
        // Its query is not part of the path used for the lookup.
        const std::optional<CloudServerRequest> get = m_server->lastRequest(u"/page.do"_s);
        QCOMPARE(get->query.queryItemValue(u"method"_s), u"x"_s);
        QCOMPARE(get->query.queryItemValue(u"q"_s, QUrl::FullyDecoded), u"1 2"_s);
    }

private:
    // Submits a fixed, valid form and waits for the callback, so that a test can treat the change
    // as an ordinary call. The text given with the outcome goes to detail if the caller asks for
    // it.
    CloudPasswordChange::Outcome change(bool, QString *detail = nullptr)
    {
        std::optional<CloudPasswordChange::Outcome> outcome;
        CloudPasswordChange::submit({u"li"_s, u"old"_s, u"new"_s, u"new"_s},
                                    [&](CloudPasswordChange::Outcome o, const QString &why) {
                                        outcome = o;
                                        if (detail)
                                            *detail = why;
                                    });
        // QTRY_VERIFY_WITH_TIMEOUT contains a bare return, which does not compile in a function
        // with a return value. Inside the lambda it leaves just the lambda; the failure is
        // recorded, and the line below still has to supply a value.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), TestSupport::kPatienceMs); }();
        return outcome.value_or(CloudPasswordChange::Outcome::RequestFailed);
    }

    std::unique_ptr<LocalCloudServer> m_server;
    // Not owned; replaced by each init().
    MemoryPasswordStore *m_store = nullptr;
    int m_logins = 0;
};


// The class with Q_OBJECT is defined in this source file and not in a header, so the code moc
// generates for it has to be included at the end, after the class.
CORVANE_TEST_MAIN(tst_CloudAccount)
#include "tst_cloudaccount.moc"
