/*
 * Follows a cloud login from the form to the stored session and out again, against an HTTPS server
 * on this machine. The private login() helper wraps the asynchronous call; the tests set a reply,
 * log in, and compare the result with the recorded requests, QVCloundUser, QSettings and the
 * password store. Counters fed by the CloudLogin and ClosePop notifications show whether the rest
 * of the program was told. The last part captures the log with all debug traces on and searches it
 * for passwords, tokens and session ids, both current and earlier ones.
 */
#include "cloud/CloudCredentials.h"
#include "cloud/CloudHosts.h"
#include "cloud/CloudHttp.h"
#include "cloud/CloudLogin.h"
#include "cloud/LegacyAccount.h"
#include "cloud/OwnerOnlyPasswordFile.h"
#include "cloud/QVCloundUser.h"
#include "foundation/Digests.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/logging/LogSecrets.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/cloud/LocalCloudServer.h"
#include "support/cloud/MemoryPasswordStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
// Tests set the reply under this path and look for the request under it; the redirect loop also
// uses it as its own target.
const QString kLoginPath = u"/api/base/BaseAccount/login"_s;
}

class tst_CloudLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        // A settings file of its own: the suites run side by side.
        QCoreApplication::setApplicationName(u"CorvaneLog-test-cloudlogin"_s);
        QString error;
        m_server = LocalCloudServer::startTrustedHttps(&error);
        QVERIFY2(m_server, qPrintable(error));
        // The slash is added on purpose: the path starts with one too, and the joined URL must
        // still arrive as kLoginPath, where the replies are set. unreachablePlatformFails() later
        // installs the address without it, so both forms must work.
        CloudHosts::shared().setPlatformSource([this] { return m_server->baseUrl() + u"/"_s; });
        NotificationCenter::sharedInstance().observe(QString(NotificationName::CloudLogin), this,
                                                     [this](const Notification &) { ++m_logins; });
        // Counts logouts, which are announced as ClosePop. Both observers stay registered for the
        // whole run, so init() resets the counters.
        NotificationCenter::sharedInstance().observe(QString(NotificationName::ClosePop), this,
                                                     [this](const Notification &) { ++m_logouts; });
    }

    // Runs before every test function and data row. QVCloundUser is one shared object, so a
    // session left by an earlier row would otherwise still be there in the next.
    void init()
    {
        QSettings().clear();
        auto store = std::make_unique<MemoryPasswordStore>();
        // Taken before the move that empties store. The installed store belongs to
        // CloudPasswordStore, and the tests use this pointer to look inside it or to make its
        // writes fail.
        m_store = store.get();
        CloudPasswordStore::install(std::move(store));
        QVCloundUser *user = QVCloundUser::sharedClient();
        user->clearSession();
        user->setIsLogin(false);
        m_server->clearRequests();
        // The default is a successful login with "token-1" and "session-1"; tests that need
        // another answer replace it before they log in.
        m_server->setResponse(kLoginPath, CloudServerResponse::json(
                                              R"({"code":0,"data":{"token":"token-1"},"JSESSIONID":"session-1"})"));
        m_logins = 0;
        m_logouts = 0;
    }

    void formChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("both empty") << QString() << QString() << u"请输入用户名"_s;
        // Names and passwords made up of blanks or tabs count as missing. The name is checked
        // first, so two empty fields give the message about the name.
        QTest::newRow("blank name") << u"   "_s << u"pw"_s << u"请输入用户名"_s;
        QTest::newRow("blank password") << u"li"_s << u" \t"_s << u"请输入密码"_s;
        QTest::newRow("both present") << u"li"_s << u"pw"_s << QString();
    }

    void formChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QCOMPARE(CloudLogin::checkForm(name, password).value_or(QString()), message);
    }

    void replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("token");
        // Whether a "JSESSIONID" is in the settings after a login. replies() puts an old one there
        // beforehand, so false means that it was removed.
        QTest::addColumn<bool>("sessionIdKept");

        const int in = int(CloudLogin::Result::Outcome::LoggedIn);
        const int refused = int(CloudLogin::Result::Outcome::Refused);
        const int failed = int(CloudLogin::Result::Outcome::RequestFailed);
        const QByteArray json = "application/json";
        QTest::newRow("logged in") << 200 << json << R"({"code":0,"data":{"token":"t-9"},"JSESSIONID":"s-9"})"_ba
                                   << in << QString() << u"t-9"_s << true;
        // Code 0 alone is enough to be logged in. The token is then empty, and the old session id
        // has to go, as it belongs to an earlier session.
        QTest::newRow("code 0 without data") << 200 << json << R"({"code":0})"_ba << in << QString() << QString()
                                             << false;
        QTest::newRow("code 0 as text") << 200 << json << R"({"code":"0","data":{"token":"t"}})"_ba << in
                                        << QString() << u"t"_s << false;
        QTest::newRow("unknown user") << 200 << json << R"({"code":2001})"_ba << refused << u"用户名不存在"_s
                                      << QString() << false;
        // A code may be sent as text; "2003" leads to the same message as the number would.
        QTest::newRow("2003 as text") << 200 << json << R"({"code":"2003"})"_ba << refused << u"用户名或密码错误"_s
                                      << QString() << false;
        QTest::newRow("locked") << 200 << json << R"({"code":3001})"_ba << refused << u"用户被锁定10分钟"_s
                                << QString() << false;
        // A code with no text of its own is shown as the bare number, so that the user has
        // something to report.
        QTest::newRow("5000") << 200 << json << R"({"code":5000})"_ba << refused << u"5000"_s << QString() << false;
        // A code in the body counts for more than the HTTP status: 500 with code 1 is a refusal
        // showing "1", while 500 with an empty object has no code and is a failed request.
        QTest::newRow("500 with a code") << 500 << json << R"({"code":1})"_ba << refused << u"1"_s << QString()
                                         << false;
        QTest::newRow("500 with {}") << 500 << json << "{}"_ba << failed << u"请求失败"_s << QString() << false;
        // Without a code nobody is logged in, even though the reply holds a token. A password
        // change differs here: it reports a missing code as refused.
        QTest::newRow("200 without code") << 200 << json << R"({"data":{"token":"x"}})"_ba << failed
                                          << u"请求失败"_s << QString() << false;
        QTest::newRow("html") << 200 << "text/html"_ba << "<html>maintenance</html>"_ba << failed << u"请求失败"_s
                              << QString() << false;
    }

    // What a login reply leads to: the message, the stored keys and "c-login".
    void replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        QFETCH(QString, token);
        QFETCH(bool, sessionIdKept);

        // Seeded to tell three results apart: a new session id replaces it, a login without one
        // removes it, and a failed login leaves it as it was.
        QSettings().setValue(u"JSESSIONID"_s, u"old-session"_s);
        CloudServerResponse response = CloudServerResponse::json(body, status);
        response.contentType = contentType;
        m_server->setResponse(kLoginPath, response);

        // A login from the form with remembering on, so that success has to store the name and the
        // password and any failure must store neither.
        const CloudLogin::Result result = login(u"li"_s, u"pw"_s, false, true);
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.message, message);
        // One flag drives all checks: notification, login state and stored keys have to agree, so
        // a half-finished login fails the row.
        const bool loggedIn = outcome == int(CloudLogin::Result::Outcome::LoggedIn);
        QCOMPARE(m_logins, loggedIn ? 1 : 0);
        QCOMPARE(QVCloundUser::sharedClient()->isLogin(), loggedIn);
        const QSettings settings;
        if (loggedIn) {
            QCOMPARE(settings.value(u"token"_s).toString(), token);
            QCOMPARE(QVCloundUser::sharedClient()->token(), token);
            QCOMPARE(settings.contains(u"JSESSIONID"_s), sessionIdKept);
            QCOMPARE(settings.value(u"name"_s).toString(), u"li"_s);
            QCOMPARE(m_store->password, std::optional<QString>(u"pw"_s));
        } else {
            QVERIFY(!settings.contains(u"token"_s));
            QCOMPARE(settings.value(u"JSESSIONID"_s).toString(), u"old-session"_s);
            QVERIFY(!settings.contains(u"name"_s));
            QVERIFY(!m_store->password);
        }
    }

    void requestCarriesTheDigestNotThePassword()
    {
        // Blanks and characters beyond ASCII make the digest depend on how the text is turned into
        // bytes. Both sides use MD5(), so the request must carry the digest of the password
        // exactly as typed.
        login(u"li"_s, u"秘密 pw"_s, false, false);
        const std::optional<CloudServerRequest> request = m_server->lastRequest(kLoginPath);
        QVERIFY(request);
        QCOMPARE(request->method, "POST"_ba);
        const QJsonObject body = QJsonDocument::fromJson(request->body).object();
        QCOMPARE(body.value(u"userName"_s).toString(), u"li"_s);
        QCOMPARE(body.value(u"accountPassword"_s).toString(), MD5(u"秘密 pw"_s));
        // The type has to be sent as text: toString() on a JSON number gives an empty string, so a
        // plain 4 would fail here.
        QCOMPARE(body.value(u"loginType"_s).toString(), u"4"_s);
        QVERIFY(!request->body.contains("秘密"));
        // init() ended the session, so there is no token to send and the header must be missing or
        // empty.
        QVERIFY(!request->header("authorization").size());
    }

    void unreachablePlatformFails()
    {
        // An empty address leaves the login without a platform to call. The callback still has to
        // come, or login() would run into its timeout.
        CloudHosts::shared().setPlatformSource([] { return QString(); });
        const CloudLogin::Result result = login(u"li"_s, u"pw"_s, false, true);
        // Restored before the checks, because a failing QCOMPARE returns at once and the tests
        // after this one would be left without a platform.
        CloudHosts::shared().setPlatformSource([this] { return m_server->baseUrl(); });
        QCOMPARE(int(result.outcome), int(CloudLogin::Result::Outcome::RequestFailed));
        QCOMPARE(result.message, u"请求失败"_s);
        QVERIFY(!result.detail.isEmpty());
    }

    // A login the platform redirects is neither sent on as a GET (which the platform would
    // answer with "not found") nor sent to a plain address, nor called a failed request: the
    // user reads what happened and where it was sent.
    void redirectedLoginSaysWhereItWasSent_data()
    {
        // The value picks the target below; "same" is the default there and has no branch of its
        // own.
        QTest::addColumn<QString>("where"); // same, plain, loop
        QTest::addColumn<QString>("said");
        QTest::newRow("302 on the same server") << u"same"_s << u"重定向到了"_s;
        // 307 asks for the same method and body again, so following it would send the login to a
        // server without encryption.
        QTest::newRow("307 to plain http") << u"plain"_s << u"不安全的重定向"_s;
        QTest::newRow("307 in a loop") << u"loop"_s << u"重定向过多"_s;
    }
    void redirectedLoginSaysWhereItWasSent()
    {
        QFETCH(QString, where);
        QFETCH(QString, said);
        // A second server, without TLS. It is started for every row, so that the check for no
        // requests at the end means that nothing was sent to it.
        LocalCloudServer plain;
        QVERIFY(plain.start());
        QString target = m_server->url(u"/login-page"_s);
        if (where == u"plain")
            target = plain.url(u"/login-page"_s);
        else if (where == u"loop")
            target = m_server->url(kLoginPath);
        // In the loop row the login path redirects to itself, so each attempt gets the same answer
        // again until the limit is reached.
        m_server->setResponse(kLoginPath, CloudServerResponse::redirect(where == u"same" ? 302 : 307, target));
        QVCloundUser::sharedClient()->setIsLogin(false);
        const CloudLogin::Result result = login(u"li"_s, u"pw"_s, false, true);
        QCOMPARE(int(result.outcome), int(CloudLogin::Result::Outcome::RequestFailed));
        QVERIFY2(result.message.contains(said), qPrintable(result.message));
        // The loop message does not have to name the address; the other two must say where the
        // login was sent.
        if (where != u"loop")
            QVERIFY2(result.message.contains(target), qPrintable(result.message));
        QVERIFY(!result.message.contains(u"pw"_s));
        // A loop gives the first request plus kCloudMaxRedirects repeats, hence the + 1. The other
        // rows stop after the first request, which shows that the redirect was not followed.
        QCOMPARE(m_server->requests().size(), where == u"loop" ? qsizetype(kCloudMaxRedirects + 1) : qsizetype(1));
        QVERIFY(plain.requests().isEmpty());
        QVERIFY(!QVCloundUser::sharedClient()->isLogin());
    }

    // The password is remembered only when the user asks for it, and only in the store.
    void rememberingThePassword()
    {
        // The order matters: the first login stores "pw", so the empty store after the second
        // shows that switching remembering off deletes the old password and does not merely skip
        // the new one. The name is kept either way.
        login(u"li"_s, u"pw"_s, false, true);
        QCOMPARE(m_store->password, std::optional<QString>(u"pw"_s));
        QVERIFY(QSettings().value(u"isSave"_s).toBool());
        QVERIFY(!QSettings().contains(u"psd"_s));

        login(u"li"_s, u"pw2"_s, false, false);
        QVERIFY(!m_store->password);
        QVERIFY(!QSettings().value(u"isSave"_s).toBool());
        QCOMPARE(QSettings().value(u"name"_s).toString(), u"li"_s);
    }

    // The login uses another name and password and passes isSave as false, so anything it wrote
    // beyond the session would show up as a changed "kept" value.
    void automaticLoginStoresOnlyTheSession()
    {
        QSettings settings;
        settings.setValue(u"isSave"_s, true);
        settings.setValue(u"name"_s, u"kept"_s);
        m_store->password = u"kept-pw"_s;
        const CloudLogin::Result result = login(u"other"_s, u"other-pw"_s, true, false);
        QCOMPARE(int(result.outcome), int(CloudLogin::Result::Outcome::LoggedIn));
        settings.sync();
        QCOMPARE(settings.value(u"name"_s).toString(), u"kept"_s);
        QVERIFY(settings.value(u"isSave"_s).toBool());
        QCOMPARE(m_store->password, std::optional<QString>(u"kept-pw"_s));
        QCOMPARE(settings.value(u"token"_s).toString(), u"token-1"_s);
        QCOMPARE(settings.value(u"JSESSIONID"_s).toString(), u"session-1"_s);
    }

    void rememberedPasswordComesFromTheStore()
    {
        QSettings settings;
        settings.setValue(u"isSave"_s, true);
        settings.setValue(u"name"_s, u"li"_s);
        m_store->password = u"from-keyring"_s;
        CloudCredentials::Remembered remembered = CloudCredentials::remembered();
        QVERIFY(remembered.isSave);
        QCOMPARE(remembered.name, u"li"_s);
        QCOMPARE(remembered.password, u"from-keyring"_s);

        // A password an older version left in the settings moves into the store.
        settings.setValue(u"psd"_s, u"left-behind"_s);
        settings.sync();
        remembered = CloudCredentials::remembered();
        QCOMPARE(remembered.password, u"left-behind"_s);
        QCOMPARE(m_store->password, std::optional<QString>(u"left-behind"_s));
        // Writes the removal to disk before the file is read byte by byte below. Looking in the
        // file itself shows that the text is gone from it and not just from the loaded settings.
        settings.sync();
        QVERIFY(!settings.contains(u"psd"_s));
        QFile file(settings.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("left-behind"));
    }

    void oldPasswordStaysWhenTheStoreRefusesIt()
    {
        QSettings().setValue(u"psd"_s, u"left-behind"_s);
        // The old entry may be deleted only after the store has taken the password. With the write
        // refused, remembered() returns no password, but the settings still hold it and a later
        // attempt can move it.
        m_store->failWrites = true;
        QCOMPARE(CloudCredentials::remembered().password, QString());
        QCOMPARE(QSettings().value(u"psd"_s).toString(), u"left-behind"_s);
    }

    // Every secret of the run stays out of the log until the program exits: a logout, a
    // login as someone else or the older interface's login after the user centre ends a
    // token's use, not its worth (the page's storage, a server's echo may print it later).
    // The earlier token, session id and password are printed in several forms, with every
    // category's debug traces on, after each way a session ends.
    void earlierSecretsStayMasked_data()
    {
        // Names the steps that end the first session. The test body compares this value several
        // times, as "another" needs both the logout and the second login.
        QTest::addColumn<QString>("then");
        QTest::newRow("logout") << u"logout"_s;
        QTest::newRow("logout, login as another") << u"another"_s;
        QTest::newRow("login as another without logout") << u"relogin"_s;
        QTest::newRow("older login after the user centre") << u"legacy"_s;
        QTest::newRow("remembered token cleared") << u"remembered"_s;
    }
    void earlierSecretsStayMasked()
    {
        QFETCH(QString, then);
        // Builds a short suffix from the row's name: "login as another without logout" is cut to
        // "login ", loses its blank and gives the token "tok/early+login=1".
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).left(6).simplified().replace(u' ', u'-');
        // The slash, plus and equals sign change under percent-encoding, and the slash may be
        // escaped in JSON as well. That makes the printed forms differ from each other, so masking
        // the plain text alone would not be enough.
        const QString token = u"tok/early+"_s + tag + u"=1"_s;
        const QString session = u"sess-early-"_s + tag;
        const QString password = u"pw early "_s + tag;
        m_server->setResponse(kLoginPath, CloudServerResponse::json(
                                              QJsonDocument(QJsonObject{{u"code"_s, 0},
                                                                        {u"data"_s, QJsonObject{{u"token"_s, token}}},
                                                                        {u"JSESSIONID"_s, session}})
                                                  .toJson()));
        // The digest is on the list too, since it is what the login request carries in place of
        // the password.
        QStringList secrets{token, session, password, MD5(password)};
        // Here nobody logs in: the token lies in the settings from an earlier run and is just
        // read. Reading it must be enough for it to be masked later, and it is the one secret of
        // this row.
        if (then == u"remembered") {
            QSettings().setValue(u"token"_s, token);
            QCOMPARE(CloudCredentials::token(), token);
            secrets = {token};
        } else {
            QCOMPARE(int(login(u"li"_s, password, false, true).outcome), int(CloudLogin::Result::Outcome::LoggedIn));
        }

        QString error;
        // The next login gets other values, so the earlier secrets are no longer the current ones
        // when the log is checked.
        m_server->setResponse(kLoginPath, CloudServerResponse::json(
                                              R"({"code":0,"data":{"token":"tok-later-2"},"JSESSIONID":"sess-later-2"})"));
        if (then == u"logout" || then == u"another")
            QVERIFY2(CloudLogin::logout(&error), qPrintable(error));
        if (then == u"another" || then == u"relogin")
            QCOMPARE(int(login(u"wang"_s, u"pw-later-2"_s, false, false).outcome),
                     int(CloudLogin::Result::Outcome::LoggedIn));
        // Runs on the name and password of the login above. No reply for the older interface is
        // set in this suite, so LoggedIn rests on the server's own default. The token must have
        // changed, or the row would be testing a token still in use.
        if (then == u"legacy") {
            std::optional<LegacyAccount::Outcome> outcome;
            LegacyAccount::login([&](LegacyAccount::Outcome o, const QString &) { outcome = o; });
            QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), TestSupport::kPatienceMs);
            QCOMPARE(int(*outcome), int(LegacyAccount::Outcome::LoggedIn));
            QVERIFY(QVCloundUser::sharedClient()->token() != token);
        }
        if (then == u"remembered")
            QVERIFY(CloudCredentials::clearSession(&error));

        // A lambda can become a QtMessageHandler only if it captures nothing, so the list has to
        // be static. It then outlives the row and must be cleared first.
        static QStringList captured;
        captured.clear();
        QLoggingCategory::setFilterRules(u"*.debug=true"_s);
        // The order matters: the capturing handler goes in first and the masking one on top of it,
        // so captured receives the messages as they look after masking.
        const QtMessageHandler below = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { captured << message; });
        LogSecrets::installMaskingHandler();
        // Runs on every way out, including the early return of a failed check. It puts back the
        // handler that was there before both, so neither the list nor the filter rules affect
        // later tests.
        const auto restore = qScopeGuard([below] {
            qInstallMessageHandler(below);
            QLoggingCategory::setFilterRules(QString());
        });
        // Prints each secret as it is, percent-encoded, with its slashes escaped as in JSON, and
        // in Base64.
        for (const QString &secret : std::as_const(secrets)) {
            const QByteArray utf8 = secret.toUtf8();
            qDebug().noquote() << u"localStorage.token = "_s + secret;
            qDebug().noquote() << u"page: "_s + QString::fromLatin1(QUrl::toPercentEncoding(secret));
            qDebug().noquote() << u"{\"t\":\""_s + QString(secret).replace(u'/', u"\\/"_s) + u"\"}"_s;
            qDebug().noquote() << u"b64 "_s + QString::fromLatin1(utf8.toBase64());
        }
        // Four lines for each secret: 16 after a login, 4 in the "remembered" row. The count shows
        // that lines are masked and not dropped, as a missing line would pass the search below.
        QCOMPARE(captured.size(), 4 * secrets.size());
        const QString all = captured.join(u'\n');
        for (const QString &secret : std::as_const(secrets)) {
            const QByteArray utf8 = secret.toUtf8();
            // Searches for the same four forms that were printed. The message names the one that
            // got through.
            for (const QString &form : {secret, QString::fromLatin1(QUrl::toPercentEncoding(secret)),
                                        QString(secret).replace(u'/', u"\\/"_s), QString::fromLatin1(utf8.toBase64())})
                QVERIFY2(!all.contains(form), qPrintable(form + u" in: "_s + all));
        }
    }

    void logoutForgetsTheSession()
    {
        // Set beforehand and passed to the login as well, so that remembering is on when the
        // logout comes. The checks at the end show what the logout leaves: name and isSave stay,
        // the password does not.
        QSettings().setValue(u"isSave"_s, true);
        login(u"li"_s, u"pw"_s, false, true);
        QVERIFY(QVCloundUser::sharedClient()->isLogin());

        QString error;
        QVERIFY2(CloudLogin::logout(&error), qPrintable(error));
        QCOMPARE(m_logouts, 1);
        const QVCloundUser *user = QVCloundUser::sharedClient();
        QVERIFY(!user->isLogin());
        QVERIFY(user->token().isEmpty());
        QVERIFY(user->sessionId().isEmpty());
        QVERIFY(user->password().isEmpty());
        const QSettings settings;
        QVERIFY(!settings.contains(u"token"_s));
        QVERIFY(!settings.contains(u"JSESSIONID"_s));
        QVERIFY(!m_store->password);
        QCOMPARE(settings.value(u"name"_s).toString(), u"li"_s);
        QVERIFY(settings.value(u"isSave"_s).toBool());
    }

    void ownerOnlyFile()
    {
        QTemporaryDir dir;
        // The folder "sub" does not exist yet, so the first write has to create it.
        const QString path = dir.filePath(u"sub/cloud-password"_s);
        OwnerOnlyPasswordFile file(path);
        // A file that is not there means that no password is remembered; it is not an error.
        QVERIFY(!file.read().password);
        QVERIFY(file.read().error.isEmpty());

        QString error;
        QVERIFY2(file.write(u"pässword"_s, &error), qPrintable(error));
        // Qt may report the rights of the current user in addition to those of the owner. These
        // two flags are masked out, and what remains must be exactly reading and writing for the
        // owner.
        QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(file.read().password, std::optional<QString>(u"pässword"_s));

        // Opens the file to group and others. The password in it must then be refused, with an
        // error that names the path, so that the user can find the file.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOther | QFile::ReadGroup);
        const CloudPasswordStore::Read exposed = file.read();
        QVERIFY(!exposed.password);
        QVERIFY(exposed.error.contains(path));

        // Writing again must also narrow the rights, otherwise the read that follows would be
        // refused like the one before. Removing the file twice succeeds both times, as the second
        // call finds its goal already met.
        QVERIFY(file.write(u"next"_s, &error));
        QCOMPARE(file.read().password, std::optional<QString>(u"next"_s));
        QVERIFY(file.remove(&error));
        QVERIFY(!QFile::exists(path));
        QVERIFY(file.remove(&error));
    }

    // No reply body, token, password or session id reaches the log, with every category's
    // debug traces on, for a login from the form, an automatic one and a refused one.
    void noSecretInTheLog()
    {
        static QStringList captured;
        captured.clear();
        QLoggingCategory::setFilterRules(u"*.debug=true"_s);
        // Unlike in earlierSecretsStayMasked(), no masking handler is put on top. The capture
        // takes the place of the installed handler and sees each message as it was written, so the
        // code that logs must itself leave the secrets out.
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { captured << message; });
        const auto restore = qScopeGuard([previous] {
            qInstallMessageHandler(previous);
            QLoggingCategory::setFilterRules(QString());
        });
        m_server->setResponse(kLoginPath, CloudServerResponse::json(
                                              R"({"code":0,"data":{"token":"tok-secret-4711"},"JSESSIONID":"sess-secret-0815"})"));
        QCOMPARE(int(login(u"li"_s, u"pw-secret-99"_s, false, true).outcome), int(CloudLogin::Result::Outcome::LoggedIn));
        QCOMPARE(int(login(u"li"_s, u"pw-secret-99"_s, true, true).outcome), int(CloudLogin::Result::Outcome::LoggedIn));
        // The refused reply carries a text of its own in msg. That text is searched for as well,
        // which would reveal a trace that prints the reply body.
        m_server->setResponse(kLoginPath, CloudServerResponse::json(R"({"code":2003,"msg":"body-secret-31"})"));
        QCOMPARE(int(login(u"li"_s, u"pw-secret-99"_s, false, true).outcome), int(CloudLogin::Result::Outcome::Refused));
        QVERIFY(!captured.isEmpty()); // the traces were on
        const QString all = captured.join(u'\n');
        for (const QString &secret : {u"tok-secret-4711"_s, u"sess-secret-0815"_s, u"pw-secret-99"_s,
                                      MD5(u"pw-secret-99"_s), u"body-secret-31"_s})
            QVERIFY2(!all.contains(secret), qPrintable(secret + u" in: "_s + all));
    }

private:
    // Turns the asynchronous login into an ordinary call by running the event loop until the
    // callback has come. Mind the order of the two flags: autoLogin first, then isSave.
    CloudLogin::Result login(const QString &name, const QString &password, bool autoLogin, bool isSave)
    {
        std::optional<CloudLogin::Result> result;
        CloudLogin::loginWithUserName(name, password, autoLogin, isSave,
                                      [&](const CloudLogin::Result &r) { result = r; });
        // Wrapped in a lambda because the macro returns without a value. After a timeout the
        // failure is already recorded, and the caller gets a default Result.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), TestSupport::kPatienceMs); }();
        return result.value_or(CloudLogin::Result{});
    }

    std::unique_ptr<LocalCloudServer> m_server;
    // Not owned, and replaced by each init(); a test must not keep a copy of it beyond its own
    // row.
    MemoryPasswordStore *m_store = nullptr;
    int m_logins = 0;
    int m_logouts = 0;
};

CORVANE_TEST_MAIN(tst_CloudLogin)
#include "tst_cloudlogin.moc"
