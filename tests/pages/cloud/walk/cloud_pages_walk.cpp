// A walk through the cloud account pages in the real window, against a local cloud server
// on 127.0.0.1: cloud_pages_walk <folder> <suffix>. It logs in, opens the account pop-over
// (with the advert panel and its picture), the user centre in the web view, stays more than
// 5 s and leaves (the older interface's login follows), opens the advert's page, clicks
// the report item of a cloud record whose report folder cannot be made (the record queries
// follow, nothing is shown), asks for the registration page with no browser to start (the
// user is told, with the address), then opens the user centre on an HTTPS platform that
// redirects it to a plain address (refused) and a page that cannot be loaded; then syncs the
// cloud records, the first of them with its file cut short (that record fails, the 44 others
// arrive), and logs in on an HTTPS platform that redirects the login to a plain address (the
// message says so and where, and stays until clicked away). It writes
// cloud-<step>-<suffix>.png of the whole screen and prints each request
// the server saw. Run it under Xvfb; the interface language follows LANGUAGE. The web
// engine needs QTWEBENGINE_DISABLE_SANDBOX=1 when run as root.

#include "app/mainwindow/QVMainViewController.h"
#include "app/mainwindow/QVMainWindowManager.h"
#include "app/mainwindow/QVMainWndController.h"
#include "app/mainwindow/QVOperatorContainerViewController.h"
#include "app/startup/InstalledServices.h"
#include "app/toolbar/QVTopContainerViewController.h"
#include "cloud/CloudHosts.h"
#include "cloud/QVCloundUser.h"
#include "cloud/QVDownloadManager.h"
#include "foundation/store/LocalStore.h"
#include "foundation/store/StoreEntities.h"
#include "frame/services/ShellServices.h"
#include "pages/cloud/QVADVC.h"
#include "pages/cloud/QVCloundLoginVC.h"
#include "pages/cloud/QVCloundUserVC.h"
#include "pages/cloud/QVPopverViewController.h"
#include "pages/history/QVHistoryViewController.h"
#include "pages/history/list/QVHistoryCenterViewController.h"
#include "pages/history/transfer/HistoryCloudCommands.h"
#include "support/StoreTestProfile.h"
#include "support/TestSupport.h"
#include "support/cloud/LocalCloudServer.h"
#include "support/cloud/MemoryPasswordStore.h"
#include "support/WalkArguments.h"
#include "toolkit/HudOverlay.h"
#include "toolkit/PZButton.h"
#include "webview/WebEnginePageView.h"
#include "webview/WebEnginePages.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QUuid>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdio>

namespace {

bool waitFor(const std::function<bool()> &condition, int ms = 30000)
{
    return QTest::qWaitFor(condition, ms);
}

bool shoot(const QString &path)
{
    QTest::qWait(600);
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    const bool ok = screen.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "cannot write", qPrintable(path));
    return ok;
}

void report(const LocalCloudServer &server, const QString &path)
{
    const std::optional<CloudServerRequest> seen = server.lastRequest(path);
    std::printf("server saw %s: %s\n", qPrintable(path),
                seen ? qPrintable(QString::fromUtf8(seen->method + ' ' + seen->target)) : "nothing");
}

QByteArray bannerPicture()
{
    QImage image(480, 200, QImage::Format_RGB32);
    QLinearGradient gradient(0, 0, 480, 200);
    gradient.setColorAt(0, QColor(0x2A, 0x64, 0xEE));
    gradient.setColorAt(1, QColor(0x1E, 0xB9, 0x8C));
    QPainter painter(&image);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(34);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Cold chain week\n-20% on loggers"));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

CloudServerResponse html(const QByteArray &title, const QByteArray &body)
{
    CloudServerResponse page;
    page.contentType = "text/html; charset=utf-8";
    page.body = "<html><head><meta charset='utf-8'><title>" + title + "</title></head>"
                "<body style='font-family:sans-serif;margin:40px'><h1>" + title + "</h1>" + body + "</body></html>";
    return page;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const std::optional<WalkArguments> arguments = walkArguments(argc, argv);
    if (!arguments)
        return 2;
    const QString &folder = arguments->folder;
    const QString &suffix = arguments->suffix;
    TestSupport::initTestApplication();
    StoreTestProfile profile;

    LocalCloudServer server;
    if (!server.start())
        return 1;
    const QByteArray base = server.baseUrl().toUtf8();
    server.setResponse(QStringLiteral("/corvane-log/service/list"),
                       html("User centre: li", "<p>Loggers: 2 &middot; Cloud records: 14</p><ul><li>MirEX 8 TH "
                                               "EM5198200013</li><li>KQ5 KQ0001</li></ul>"));
    server.setResponse(QStringLiteral("/ad/detail"), html("Cold chain week", "<p>Offers on loggers all week.</p>"));
    server.setResponse(QStringLiteral("/apiAdvertiseAction.do"),
                       CloudServerResponse::json(R"({"success":1,"result":{"title":"Cold chain week","deskUrl":")" + base
                                                 + R"(/ad/detail","imageUrl":")" + base
                                                 + R"(/ad/","imageDeskName":"banner.png"}})"));
    CloudServerResponse picture;
    picture.contentType = "image/png";
    picture.body = bannerPicture();
    server.setResponse(QStringLiteral("/ad/banner.png"), picture);
    installRealServices();
    // After the real services, which point the platform at the branding library's host.
    CloudHosts::shared().setPlatformSource([&server] { return server.baseUrl(); });
    CloudHosts::shared().setRecordServerBase(server.baseUrl());
    ShellServices::shared().webPages = std::make_shared<WebEnginePages>();
    auto store = std::make_unique<MemoryPasswordStore>();
    store->password = QStringLiteral("pw");
    CloudPasswordStore::install(std::move(store));
    QSettings().setValue(QStringLiteral("isSave"), true);
    QSettings().setValue(QStringLiteral("name"), QStringLiteral("li"));

    // A cloud record whose report folder cannot be made: a file stands where the folders go.
    DeviceLog log;
    log.logid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    log.logName = QStringLiteral("EM5198200013_20261201");
    log.logTime = QDateTime::currentDateTime().addDays(-2);
    log.cId = QStringLiteral("c-4711");
    log.pdfUrl = QStringLiteral("/reports/EM5198200013_20261201");
    if (!LocalStore::shared().save(log))
        return 1;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(documents + QStringLiteral("/Corvane"));
    QFile blocker(documents + QStringLiteral("/Corvane/pdf"));
    if (QFileInfo(blocker).isDir() || !blocker.open(QIODevice::WriteOnly))
        std::fprintf(stderr, "the report folders are not blocked (%s): use a fresh HOME\n", qPrintable(blocker.fileName()));
    blocker.close();

    QVMainWindowManager::shareInstance().showMainWindow();
    QVMainWndController *window = QVMainWindowManager::shareInstance().mainWC();
    QVMainViewController *main = window->mainVC();
    QTest::qWait(500);
    bool ok = true;

    ShellServices::shared().cloudAccount->autoLoginWithUserName(QStringLiteral("li"), QStringLiteral("pw"));
    ok &= waitFor([] { return QVCloundUser::sharedClient()->isLogin(); });
    report(server, QStringLiteral("/api/base/BaseAccount/login"));

    // The account pop-over with the advert at its foot.
    QTest::mouseClick(main->topContainerVC()->loginButton(), Qt::LeftButton);
    QVPopverViewController *popover = nullptr;
    ok &= waitFor([&] {
        popover = main->topContainerVC()->loginButton()->findChild<QVPopverViewController *>();
        return popover && popover->isVisible();
    });
    ok &= popover && popover->advert();
    if (popover && popover->advert())
        ok &= waitFor([&] { return !popover->advert()->shownPicture().isEmpty(); });
    report(server, QStringLiteral("/apiAdvertiseAction.do"));
    ok &= shoot(QStringLiteral("%1/cloud-popover-%2.png").arg(folder, suffix));

    // The user centre in the web view; leaving it after more than 5 s refreshes the session.
    if (popover)
        popover->itemWithTag(QVPopverViewController::kUserCenter)->click();
    QVCloundUserVC *centre = nullptr;
    ok &= waitFor([&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *page = qobject_cast<QVCloundUserVC *>(widget); page && page->isVisible())
                centre = page;
        }
        return centre != nullptr;
    });
    // Where the engine cannot start the window says so instead of fetching the page.
    ok &= waitFor([&] {
        return server.lastRequest(QStringLiteral("/corvane-log/service/list")).has_value()
               || (centre && centre->unavailableLabel());
    });
    QTest::qWait(1500);
    report(server, QStringLiteral("/corvane-log/service/list"));
    ok &= shoot(QStringLiteral("%1/cloud-user-centre-%2.png").arg(folder, suffix));
    QTest::qWait(4500);
    if (centre)
        centre->close();
    ok &= waitFor([&] { return server.lastRequest(QStringLiteral("/apiLoginAction.do")).has_value(); });
    report(server, QStringLiteral("/apiLoginAction.do"));
    QTest::qWait(300);
    ok &= shoot(QStringLiteral("%1/cloud-after-visit-%2.png").arg(folder, suffix));

    // The advert's page, from a click on the panel.
    QTest::mouseClick(main->topContainerVC()->loginButton(), Qt::LeftButton);
    popover = nullptr;
    ok &= waitFor([&] {
        const auto popovers = main->topContainerVC()->loginButton()->findChildren<QVPopverViewController *>();
        for (QVPopverViewController *candidate : popovers) {
            if (candidate->isVisible() && candidate->advert() && candidate->advert()->detailUrl().isValid())
                popover = candidate;
        }
        return popover != nullptr;
    });
    if (popover)
        QTest::mouseClick(popover->advert(), Qt::LeftButton, {}, QPoint(30, 60));
    ok &= waitFor([&] {
        if (server.lastRequest(QStringLiteral("/ad/detail")).has_value())
            return true;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *page = qobject_cast<QVCloundUserVC *>(widget); page && page->unavailableLabel())
                return true;
        }
        return false;
    });
    QTest::qWait(1500);
    report(server, QStringLiteral("/ad/detail"));
    ok &= shoot(QStringLiteral("%1/cloud-advert-page-%2.png").arg(folder, suffix));
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *page = qobject_cast<QVCloundUserVC *>(widget); page && page->isVisible())
            page->close();
    }

    // The history's report item of that record: the folder cannot be made, so the platform
    // is asked for the record.
    QTest::mouseClick(main->topContainerVC()->buttonWithTag(QVTopContainerViewController::TagHistory), Qt::LeftButton);
    QVHistoryCenterViewController *list = main->operatorContainerVC()->historyVC()->centerVC();
    ok &= waitFor([&] { return !list->isLoading() && !list->datas().isEmpty(); });
    ok &= shoot(QStringLiteral("%1/cloud-history-report-item-%2.png").arg(folder, suffix));
    int row = -1;
    for (int i = 0; i < list->datas().size(); ++i) {
        if (list->datas().at(i).ID == log.cId)
            row = i;
    }
    // Nothing is shown: the record queries go out and their replies reach the log only.
    int alerts = 0;
    {
        ScopedModalRunner runner([&](QVBaseWindowController &) { return ++alerts, 0; });
        list->clickReportItem(row);
        ok &= waitFor([&] { return server.lastRequest(QStringLiteral("/api/device/DeviceCloudRecord/data")).has_value(); });
    }
    ok &= alerts == 0;
    ok &= shoot(QStringLiteral("%1/cloud-history-report-fallback-%2.png").arg(folder, suffix));
    report(server, QStringLiteral("/api/device/DeviceCloudRecord/getOriginParam"));
    report(server, QStringLiteral("/api/device/DeviceCloudRecord/data"));

    // Registration from the login window where no browser can be started (the walk installs
    // no desktop opener): the user is told, with the address to copy.
    {
        QVCloundLoginVC login(window);
        login.show();
        QTest::qWait(300);
        bool told = false;
        ScopedModalRunner runner([&](QVBaseWindowController &alert) {
            alert.show();
            told = true;
            ok &= shoot(QStringLiteral("%1/cloud-register-no-browser-%2.png").arg(folder, suffix));
            alert.close();
            return 0;
        });
        login.registerButton()->click();
        ok &= told;
        login.close();
    }

    // The user centre on an HTTPS platform that sends it on to a plain address: refused.
    QString httpsError;
    std::unique_ptr<LocalCloudServer> https = LocalCloudServer::startTrustedHttps(&httpsError);
    ok &= https != nullptr;
    if (https) {
        CloudServerResponse moved;
        moved.status = 302;
        moved.contentType = "text/html";
        moved.location = server.url(QStringLiteral("/corvane-log/service/list?token=tok-walk")).toUtf8();
        https->setResponse(QStringLiteral("/corvane-log/service/list"), moved);
        CloudHosts::shared().setPlatformSource([&https] { return https->baseUrl(); });
        server.clearRequests();
        QPointer<QVCloundUserVC> refused = QVPopverViewController::goCenter(window);
        if (auto *view = refused ? dynamic_cast<WebEnginePageView *>(refused->webV()) : nullptr) {
            // The engine checks certificates on its own: it is told to take the walk's server's.
            QObject::connect(view->engineView()->page(), &QWebEnginePage::certificateError, view,
                             [](const QWebEngineCertificateError &error) {
                                 QWebEngineCertificateError accepted = error;
                                 accepted.acceptCertificate();
                             });
        }
        ok &= waitFor([&] { return !refused || refused->unavailableLabel(); });
        report(server, QStringLiteral("/corvane-log/service/list"));
        ok &= shoot(QStringLiteral("%1/cloud-insecure-redirect-%2.png").arg(folder, suffix));
        if (refused)
            refused->close();
        CloudHosts::shared().setPlatformSource([&server] { return server.baseUrl(); });
    }

    // A page that cannot be loaded: named without the token its address carries.
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const quint16 port = closed.serverPort();
        closed.close();
        auto *failed = new QVCloundUserVC(window);
        failed->setWindowTitle(QStringLiteral("用户中心"));
        failed->setShowOpenWeb(true);
        failed->setUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/corvane-log/service/list?token=tok-walk").arg(port)));
        failed->present();
        QPointer<QVCloundUserVC> guard(failed);
        ok &= waitFor([&] { return !guard || guard->unavailableLabel(); });
        ok &= shoot(QStringLiteral("%1/cloud-load-failed-%2.png").arg(folder, suffix));
        if (guard)
            guard->close();
    }

    // A sync whose first record's file is cut short (3,000 of 100,000 bytes, then the
    // connection closes): that record fails, every later page and record arrives. The report
    // folders may be made again.
    QFile::remove(blocker.fileName());
    {
        constexpr int kRecords = 45;
        QList<int> pages;
        server.setHandler([&](const CloudServerRequest &request) -> std::optional<CloudServerResponse> {
            if (request.path == QLatin1String(QVDownloadManager::kFileListPath)) {
                const int page = request.query.queryItemValue(QStringLiteral("pageNum")).toInt();
                pages.append(page);
                QJsonArray records;
                for (int i = (page - 1) * 40; i < std::min(kRecords, page * 40); ++i) {
                    records.append(QJsonObject{
                        {QStringLiteral("id"), QString::number(5000 + i)},
                        {QStringLiteral("dataName"), QStringLiteral("EM51982000%1_20261210").arg(i, 2, 10, QLatin1Char('0'))},
                        {QStringLiteral("localId"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                        {QStringLiteral("createTime"), QStringLiteral("2026-12-10 08:00:00")},
                        {QStringLiteral("deviceTypeName"), QStringLiteral("MirEX 8 TH")},
                        {QStringLiteral("fileList"),
                         QJsonArray{QJsonObject{{QStringLiteral("fileUrl"), server.url(QStringLiteral("/files/%1.pdf").arg(i))},
                                                {QStringLiteral("fileName"), QStringLiteral("report.pdf")}}}}});
                }
                const QJsonObject data{{QStringLiteral("list"), records}, {QStringLiteral("hasNextPage"), page * 40 < kRecords},
                                       {QStringLiteral("nextPage"), page + 1}};
                return CloudServerResponse::json(
                    QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), data}}).toJson());
            }
            if (!request.path.startsWith(QLatin1String("/files/")))
                return std::nullopt;
            CloudServerResponse file;
            file.contentType = "application/pdf";
            file.body = "%PDF-1.4 " + request.path.toUtf8();
            if (request.path == QLatin1String("/files/0.pdf")) {
                file.body = "%PDF-1.4 " + QByteArray(100000 - 9, 'x');
                file.truncateTo = 3000;
            }
            return file;
        });
        QVDownloadManager *manager = QVDownloadManager::shareInstance();
        ScopedModalRunner runner([&](QVBaseWindowController &transfers) {
            transfers.show();
            ok &= waitFor([&] {
                return pages.contains(2) && manager->runningDownloads() == 0 && manager->queuedDownloads() == 0
                       && manager->completeArray().size() + manager->downloadingArray().size() == kRecords;
            });
            std::printf("sync after a cut file: pages %d, complete %d, failed %d\n", int(pages.size()),
                        int(manager->completeArray().size()), int(manager->downloadingArray().size()));
            ok &= manager->completeArray().size() == kRecords - 1;
            ok &= shoot(QStringLiteral("%1/cloud-sync-cut-file-%2.png").arg(folder, suffix));
            transfers.close();
            return 0;
        });
        list->cloudCommands()->pullAllCloundData();
        server.setHandler({});
    }

    // A login on an HTTPS platform that redirects it to a plain address: not sent there, and
    // the window says so, and where, until the message is clicked away.
    if (https) {
        https->setResponse(QStringLiteral("/api/base/BaseAccount/login"),
                           CloudServerResponse::redirect(307, server.url(QStringLiteral("/api/base/BaseAccount/login"))));
        CloudHosts::shared().setPlatformSource([&https] { return https->baseUrl(); });
        server.clearRequests();
        QVCloundLoginVC login(window);
        login.show();
        QTest::qWait(300);
        login.login();
        HudOverlay *notice = nullptr;
        ok &= waitFor([&] {
            const QList<HudOverlay *> overlays = login.findChildren<HudOverlay *>();
            for (HudOverlay *overlay : overlays) {
                if (overlay->mode() == HudOverlay::Mode::Text)
                    notice = overlay;
            }
            return notice != nullptr;
        });
        const QPointer<HudOverlay> guard(notice);
        std::printf("login notice: %s\n", guard ? qPrintable(guard->detailsLabelText()) : "none");
        report(server, QStringLiteral("/api/base/BaseAccount/login"));
        ok &= shoot(QStringLiteral("%1/cloud-login-insecure-redirect-%2.png").arg(folder, suffix));
        QTest::qWait(3000);
        ok &= guard && guard->isVisible();
        ok &= shoot(QStringLiteral("%1/cloud-login-insecure-redirect-later-%2.png").arg(folder, suffix));
        if (guard)
            QTest::mouseClick(guard, Qt::LeftButton, {}, guard->boxRect().center());
        ok &= waitFor([&] { return guard.isNull(); });
        ok &= shoot(QStringLiteral("%1/cloud-login-notice-dismissed-%2.png").arg(folder, suffix));
        login.close();
        CloudHosts::shared().setPlatformSource([&server] { return server.baseUrl(); });
    }

    std::printf("walk %s\n", ok ? "complete" : "INCOMPLETE");
    QVMainWindowManager::shareInstance().releaseMainWindow();
    return ok ? 0 : 1;
}
