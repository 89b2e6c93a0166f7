#include "cloud/CloudHosts.h"
#include "cloud/QVCloundUser.h"
#include "foundation/logging/LogSecrets.h"
#include "frame/services/ShellServices.h"
#include "pages/cloud/QVCloundUserVC.h"
#include "pages/cloud/QVPopverViewController.h"
#include "support/InterfaceLanguage.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/cloud/LocalCloudServer.h"
#include "support/cloud/MemoryPasswordStore.h"
#include "toolkit/QVCustomButton.h"
#include "webview/PageConsoleLog.h"
#include "webview/WebEnginePageView.h"
#include "webview/WebEnginePages.h"
#include "webview/WebEngineStart.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryFile>
#include <QTest>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <optional>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kCentrePage = "<html><head><title>User centre of li</title></head>"
                               "<body><h1>Service list</h1><p>Two loggers, three records.</p></body></html>";

// Sets environment variables for the life of the object.
class WebEngineEnvironment
{
public:
    void set(const char *name, const QByteArray &value)
    {
        m_saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt});
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~WebEngineEnvironment()
    {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
    }

private:
    QList<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};

// The engine verifies certificates on its own, not with the process's CA list: it is told
// to take the test servers' certificate, as a certificate authority would vouch for it.
void trustTestServers(QWebEnginePage *page)
{
    QObject::connect(page, &QWebEnginePage::certificateError, page, [](const QWebEngineCertificateError &error) {
        QWebEngineCertificateError accepted = error;
        if (accepted.url().host() == u"127.0.0.1"_s)
            accepted.acceptCertificate();
    });
}

} // namespace

// The platform's pages in the real web engine, served by the local test server. The suite
// gives the engine what it needs to run here, however it is started (by CTest or by hand):
// no sandbox (tests may run as root), no GPU, no background networking; and it reads in the
// source texts whatever the shell's locale.
class tst_WebEnginePages : public QObject
{
    Q_OBJECT

public:
    // Before the application object: the engine reads its environment once. What the
    // environment sets already (the test registration's) is kept.
    static void initMain()
    {
        if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu --disable-background-networking "
                                                  "--disable-component-update --no-proxy-server");
        if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
            qputenv("QT_QUICK_BACKEND", "software");
    }

private slots:
    void initTestCase()
    {
        m_sourceLanguage.emplace();
        TestSupport::initTestApplication();
        QCoreApplication::setApplicationName(u"CorvaneLog-test-webenginepages"_s);
        QVERIFY(m_server.start());
        CloudHosts::shared().setPlatformSource([this] { return m_server.baseUrl(); });
        CloudServerResponse page;
        page.contentType = "text/html; charset=utf-8";
        page.body = kCentrePage;
        m_server.setResponse(u"/corvane-log/service/list"_s, page);
        ShellServices services = ShellServices::standIns();
        services.webPages = std::make_shared<WebEnginePages>();
        m_services = std::make_unique<ScopedShellServices>(services);
    }
    void cleanupTestCase()
    {
        m_services.reset();
        m_sourceLanguage.reset();
    }

    // Checked before any engine object exists: the engine reads its environment once.
    void startRules_data()
    {
        QTest::addColumn<QByteArray>("disableSandbox");
        QTest::addColumn<QByteArray>("flags");
        QTest::addColumn<bool>("disabled");
        QTest::newRow("sandbox on") << QByteArray() << QByteArray() << false;
        QTest::newRow("switched off") << QByteArray("1") << QByteArray() << true;
        QTest::newRow("switch set to 0") << QByteArray("0") << QByteArray() << false;
        QTest::newRow("--no-sandbox among the flags") << QByteArray() << QByteArray("--disable-gpu --no-sandbox") << true;
        QTest::newRow("a longer flag") << QByteArray() << QByteArray("--no-sandboxing") << false;
    }
    void startRules()
    {
        QFETCH(QByteArray, disableSandbox);
        QFETCH(QByteArray, flags);
        QFETCH(bool, disabled);
        WebEngineEnvironment environment;
        environment.set("QTWEBENGINE_DISABLE_SANDBOX", disableSandbox);
        environment.set("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        QCOMPARE(WebEngineStart::sandboxDisabled(), disabled);
        const std::optional<QString> reason = WebEngineStart::unavailableReason();
        if (geteuid() == 0 && !disabled)
            QCOMPARE(reason, std::optional<QString>(u"网页引擎在沙箱开启时不能以管理员（root）身份运行"_s));
        else
            QVERIFY2(!reason, qPrintable(reason.value_or(QString())));

        environment.set("QTWEBENGINE_PROCESS_PATH", "/nonexistent/QtWebEngineProcess");
        if (geteuid() != 0 || disabled)
            QCOMPARE(WebEngineStart::unavailableReason(),
                     std::optional<QString>(u"找不到网页引擎的页面进程/nonexistent/QtWebEngineProcess"_s));
    }

    // Why a page cannot be shown reads in the window's language.
    void reasonsSpeakTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("crashed");
        QTest::addColumn<QString>("refused"); // a load the server refused
        QTest::newRow("en") << u"en-US"_s << u"the web engine's page process %1 is missing"_s
                            << u"the web engine's page process crashed (exit code 11)"_s
                            << u"the server refused the connection"_s;
        QTest::newRow("es") << u"es-ES"_s << u"falta el proceso de páginas del motor web %1"_s
                            << u"el proceso de páginas del motor web falló (código de salida 11)"_s
                            << u"el servidor rechazó la conexión"_s;
        QTest::newRow("pt") << u"pt-PT"_s << u"o processo de páginas do mecanismo web %1 não foi encontrado"_s
                            << u"o processo de páginas do mecanismo web falhou (código de saída 11)"_s
                            << u"o servidor recusou a conexão"_s;
    }
    void reasonsSpeakTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, missing);
        QFETCH(QString, crashed);
        QFETCH(QString, refused);
        std::optional<ScopedInterfaceLanguage> interface;
        useInterfaceLanguage(interface, language);
        WebEngineEnvironment environment;
        environment.set("QTWEBENGINE_DISABLE_SANDBOX", "1");
        environment.set("QTWEBENGINE_PROCESS_PATH", "/nonexistent/QtWebEngineProcess");
        QCOMPARE(WebEngineStart::unavailableReason(), std::optional<QString>(missing.arg(u"/nonexistent/QtWebEngineProcess"_s)));
        QCOMPARE(WebEnginePageView::terminationReason(QWebEnginePage::CrashedTerminationStatus, 11), crashed);
        QCOMPARE(WebEnginePageView::loadFailureReason(QWebEngineLoadingInfo::ConnectionErrorDomain, -102,
                                                      u"net::ERR_CONNECTION_REFUSED"_s),
                 refused);
    }

    // The user centre in the engine: the page's request carries the token, the page's title
    // reaches the window, the browser button lies over the page; a visit of more than 5 s
    // then refreshes the session through the older interface.
    void userCentreInTheEngine()
    {
        QSettings().clear();
        QSettings().setValue(u"token"_s, u"tok-3"_s);
        QSettings().setValue(u"isSave"_s, true);
        QSettings().setValue(u"name"_s, u"li"_s);
        auto store = std::make_unique<MemoryPasswordStore>();
        store->password = u"pw"_s;
        CloudPasswordStore::install(std::move(store));
        QDateTime now(QDate(2026, 12, 13), QTime(9, 0));
        QPointer<QVCloundUserVC> page = QVPopverViewController::goCenter(nullptr, [&now] { return now; });
        QVERIFY(page);
        QVERIFY2(page->webV(), qPrintable(page->unavailableLabel() ? page->unavailableLabel()->text() : QString()));
        QSignalSpy loads(page->webV(), &WebPageView::loadFinished);
        page->setNoTitle(true);
        QTRY_COMPARE_WITH_TIMEOUT(page->windowTitle(), u"User centre of li"_s, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!loads.isEmpty(), 60000);
        QCOMPARE(loads.first().at(0).toBool(), true);
        const std::optional<CloudServerRequest> sent = m_server.lastRequest(u"/corvane-log/service/list"_s);
        QVERIFY(sent);
        QCOMPARE(sent->query.queryItemValue(u"token"_s), u"tok-3"_s);
        QVERIFY(page->openWebButton()->isVisible());
        QVERIFY(page->webV()->geometry().contains(page->openWebButton()->geometry()));

        now = now.addSecs(7);
        page->close();
        QTRY_VERIFY_WITH_TIMEOUT(m_server.lastRequest(u"/apiLoginAction.do"_s).has_value(), 30000);
        QCOMPARE(m_server.lastRequest(u"/apiLoginAction.do"_s)->form().queryItemValue(u"username"_s), u"li"_s);
        QTRY_COMPARE_WITH_TIMEOUT(QVCloundUser::sharedClient()->token(), u"user-token"_s, 30000);
    }

    // A page that cannot be fetched is named in the window, without the token its address
    // carries; the engine's own error page, which shows that address, is not shown.
    void failedLoadShowsNoToken_data()
    {
        QTest::addColumn<bool>("untrustedCertificate");
        QTest::addColumn<QString>("cause"); // in the window's language, not the engine's
        QTest::newRow("connection refused") << false << u"服务器拒绝了连接"_s;
        QTest::newRow("certificate nobody vouches for") << true << u"安全连接失败：服务器的证书未通过验证"_s;
    }
    void failedLoadShowsNoToken()
    {
        QFETCH(bool, untrustedCertificate);
        QFETCH(QString, cause);
        QTcpServer closed;
        std::optional<TestCertificate> stranger;
        std::unique_ptr<LocalCloudServer> untrusted;
        QUrl url;
        if (untrustedCertificate) {
            QString error;
            stranger = TestCertificate::make(&error);
            QVERIFY2(stranger, qPrintable(error));
            untrusted = std::make_unique<LocalCloudServer>(*stranger);
            QVERIFY(untrusted->start());
            url = QUrl(untrusted->url(u"/corvane-log/service/list?token=tok-secret"_s));
        } else {
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            url = QUrl(u"http://127.0.0.1:%1/corvane-log/service/list?token=tok-secret"_s.arg(closed.serverPort()));
            closed.close();
        }
        QVCloundUserVC page;
        page.setUrl(url);
        page.setNoTitle(true);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"didFailLoadWithError"_s));
        page.show();
        QVERIFY(page.webV());
        QTRY_VERIFY_WITH_TIMEOUT(page.unavailableLabel(), 60000);
        const QString notice = page.unavailableLabel()->text();
        QVERIFY2(notice.contains(u"/corvane-log/service/list"_s), qPrintable(notice));
        QVERIFY2(notice.contains(cause), qPrintable(notice));
        QVERIFY2(!notice.contains(u"tok-secret"_s), qPrintable(notice));
        QVERIFY(!page.windowTitle().contains(u"tok-secret"_s));
        QVERIFY(!page.webV());
    }

    // The user centre over HTTPS whose platform sends it on to a plain address: the engine
    // is kept from going there, so the token never travels in clear, and the window says so.
    void insecureRedirectIsRefused()
    {
        QString error;
        std::unique_ptr<LocalCloudServer> https = LocalCloudServer::startTrustedHttps(&error);
        QVERIFY2(https, qPrintable(error));
        LocalCloudServer plain;
        QVERIFY(plain.start());
        const CloudServerResponse moved = CloudServerResponse::redirect(302, plain.url(u"/corvane-log/service/list?token=tok-5"_s));
        https->setResponse(u"/corvane-log/service/list"_s, moved);
        CloudServerResponse page;
        page.contentType = "text/html";
        page.body = kCentrePage;
        plain.setResponse(u"/corvane-log/service/list"_s, page);
        CloudHosts::shared().setPlatformSource([&https] { return https->baseUrl(); });
        const auto restore = qScopeGuard([this] { CloudHosts::shared().setPlatformSource([this] { return m_server.baseUrl(); }); });
        QSettings().setValue(u"token"_s, u"tok-5"_s);

        QPointer<QVCloundUserVC> centre = QVPopverViewController::goCenter(nullptr);
        QVERIFY(centre);
        auto *view = dynamic_cast<WebEnginePageView *>(centre->webV());
        QVERIFY(view);
        trustTestServers(view->engineView()->page());
        QTRY_VERIFY_WITH_TIMEOUT(centre->unavailableLabel(), 60000);
        QVERIFY(https->lastRequest(u"/corvane-log/service/list"_s));
        QCOMPARE(plain.requests().size(), 0);
        const QString notice = centre->unavailableLabel()->text();
        QVERIFY2(notice.startsWith(u"不安全的重定向"_s), qPrintable(notice));
        QVERIFY2(notice.contains(plain.baseUrl()), qPrintable(notice));
        QVERIFY2(!notice.contains(u"tok-5"_s), qPrintable(notice));
        centre->close();
    }

    void consoleTextsLoseAddressSecrets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");
        QTest::newRow("mixed content") << u"Mixed Content: The page at 'https://h:1/p?token=abc' was loaded"_s
                                       << u"Mixed Content: The page at 'https://h:1/p' was loaded"_s;
        QTest::newRow("user part and fragment") << u"see https://li:pw@h/p#t=1 now"_s << u"see https://h/p now"_s;
        QTest::newRow("credential outside an address") << u"token=abc&page=2 JSESSIONID=s1"_s
                                                       << u"token=…&page=2 JSESSIONID=…"_s;
        QTest::newRow("nothing secret") << u"Uncaught TypeError: x is undefined"_s << u"Uncaught TypeError: x is undefined"_s;
    }
    void consoleTextsLoseAddressSecrets()
    {
        QFETCH(QString, text);
        QFETCH(QString, logged);
        QCOMPARE(withoutAddressSecrets(text), logged);
    }

    // A user-centre page that prints the session token in every way a page might (numbered
    // "form-N" so that each can be found), with plain-HTTP content whose "Mixed Content"
    // warnings quote the page's address. By default none of the page's console reaches the
    // log; with every category on it does, without the token in any form. The engine's own
    // error output never carries it either.
    void consoleMessagesCarryNoToken_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::newRow("default") << QString();
        QTest::newRow("every category on") << u"*=true"_s;
    }
    void consoleMessagesCarryNoToken()
    {
        QFETCH(QString, rules);
        if (rules.isEmpty() && qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
            QSKIP("QT_LOGGING_RULES is set: the default rules cannot be tried");
        QString error;
        std::unique_ptr<LocalCloudServer> https = LocalCloudServer::startTrustedHttps(&error);
        QVERIFY2(https, qPrintable(error));
        LocalCloudServer plain;
        QVERIFY(plain.start());
        // The characters that encodings treat differently; its encoded forms are checked below.
        const QString token = u"tk/Zq8+Wv=71Xj?>"_s;
        QVCloundUser::sharedClient()->setToken(token);
        const auto logout = qScopeGuard([] { QVCloundUser::sharedClient()->clearSession(); });
        CloudServerResponse page;
        page.contentType = "text/html; charset=utf-8";
        page.body = "<html><head><title>Service list</title></head><body>"
                    "<img src=\"" + plain.url(u"/logo.png"_s).toUtf8() + "\">"
                    "<script>"
                    "var t = new URLSearchParams(location.search).get('token');"
                    "console.log('form-1 ' + t);"
                    "console.log('form-2 ' + JSON.stringify({token: t}));"
                    "console.log('form-3 SESSION=' + t + '; path=/');"
                    "console.log('form-4 /api/user/' + t + '/profile');"
                    "console.warn('form-5 Authorization: Bearer ' + t);"
                    "console.log('form-6 ' + encodeURIComponent(t));"
                    "console.log('form-7 token=' + t);"
                    "console.info('form-8 ' + location.href);"
                    "console.log('form-9 ' + location.origin + '/p#' + t);"
                    "console.log('form-10 https://li:' + encodeURIComponent(t) + '@example.test/p');"
                    "console.debug('form-11 JSESSIONID=' + t);"
                    "console.error('form-12 ' + btoa(t));"
                    "fetch('/echo', {method: 'POST', body: JSON.stringify({token: t})})"
                    "  .then(function (r) { return r.text(); })"
                    "  .then(function (b) {"
                    "    console.log('form-13 echo ' + b);"
                    "    setTimeout(function () { throw new Error('form-14 bad token ' + t); }, 0);"
                    "    setTimeout(function () { document.title = 'all printed'; }, 10);"
                    "  });"
                    "</script></body></html>";
        https->setResponse(u"/corvane-log/service/list"_s, page);
        // The platform answers with what it was sent, its slashes escaped as Java's JSON does.
        https->setHandler([](const CloudServerRequest &request) -> std::optional<CloudServerResponse> {
            if (request.path != u"/echo")
                return std::nullopt;
            return CloudServerResponse::json(QByteArray(request.body).replace("/", "\\/"));
        });

        static QStringList captured;
        captured.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context,
                                                                    const QString &message) {
            captured.append(QString::fromLatin1(context.category ? context.category : "") + u": "_s + message
                            + u" @ "_s + QString::fromUtf8(context.file ? context.file : ""));
        });
        // The program's own handler, as main() installs it, in front of the one that keeps lines.
        LogSecrets::installMaskingHandler();
        QLoggingCategory::setFilterRules(rules);
        // The engine's own logging goes to the error output, not through Qt's handler.
        QTemporaryFile errorOutput;
        QVERIFY(errorOutput.open());
        const int savedError = dup(STDERR_FILENO);
        QVERIFY(savedError >= 0);
        QVERIFY(dup2(errorOutput.handle(), STDERR_FILENO) >= 0);
        const auto restore = qScopeGuard([previous, savedError] {
            fflush(stderr);
            dup2(savedError, STDERR_FILENO);
            close(savedError);
            qInstallMessageHandler(previous);
            QLoggingCategory::setFilterRules(QString());
        });

        const auto seen = [](const QString &text) {
            return std::any_of(captured.cbegin(), captured.cend(), [&text](const QString &line) { return line.contains(text); });
        };
        {
            QVCloundUserVC centre;
            centre.setUrl(QUrl(https->url(u"/corvane-log/service/list?token="_s + QString::fromLatin1(QUrl::toPercentEncoding(token)))));
            centre.setNoTitle(true);
            centre.show();
            auto *view = dynamic_cast<WebEnginePageView *>(centre.webV());
            QVERIFY(view);
            trustTestServers(view->engineView()->page());
            // The title comes after every form, through the same channel as the console.
            QTRY_COMPARE_WITH_TIMEOUT(centre.windowTitle(), u"all printed"_s, 60000);
            if (!rules.isEmpty()) {
                for (int form = 1; form <= 14; ++form) {
                    const QString marker = u"form-%1 "_s.arg(form);
                    QTRY_VERIFY2_WITH_TIMEOUT(seen(marker), qPrintable(marker + captured.join(u'\n')), 60000);
                }
                QTRY_VERIFY2_WITH_TIMEOUT(seen(u"Mixed Content"_s), qPrintable(captured.join(u'\n')), 60000);
            }
            centre.close();
        }
        fflush(stderr);
        const QString all = captured.join(u'\n') + QString::fromLocal8Bit(errorOutput.readAll());
        if (rules.isEmpty())
            QVERIFY2(!seen(u"corvane.webview"_s), qPrintable(captured.join(u'\n')));
        else
            QVERIFY2(all.contains(https->url(u"/corvane-log/service/list"_s)), qPrintable(all));
        // The token's plain characters, and its base64 text at each of its three alignments.
        for (const QString &piece : {u"Zq8"_s, u"71Xj"_s, u"WnE4K1d2PTcx"_s, u"L1pxOCtXdj03"_s, u"acTgrV3Y9NzFY"_s})
            QVERIFY2(!all.contains(piece), qPrintable(piece + u" in:\n"_s + all));
        QCOMPARE(plain.requests().size(), 0);
    }

private:
    LocalCloudServer m_server;
    std::unique_ptr<ScopedShellServices> m_services;
    std::optional<ScopedSourceLanguage> m_sourceLanguage;
};

CORVANE_TEST_MAIN(tst_WebEnginePages)
#include "tst_webenginepages.moc"
