/*
 * Tests the account web page window, the pop-over menu that opens it and the advert panel against
 * a local cloud server and a fake page engine. The fake view only records addresses, so the tests
 * emit its signals themselves to stand for titles, finished loads, failures and a dying engine.
 * Addresses handed to the browser end up in a list owned by the suite. Before each test the
 * settings, password store, request log and shell services are set up afresh, and afterwards open
 * pages are closed before the services go. Visit lengths come from an injected clock, so nothing
 * really waits for them.
 */
#include "cloud/CloudAdvert.h"
#include "cloud/CloudHosts.h"
#include "cloud/QVCloundUser.h"
#include "foundation/QVUserManager.h"
#include "foundation/UrlOpener.h"
#include "frame/services/ShellServices.h"
#include "pages/cloud/QVADVC.h"
#include "pages/cloud/QVCloundUserVC.h"
#include "pages/cloud/QVPopverViewController.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/cloud/LocalCloudServer.h"
#include "support/cloud/MemoryPasswordStore.h"
#include "toolkit/HudOverlay.h"
#include "toolkit/QVCustomButton.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QChildEvent>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// A page view that records what it was asked to load; tests play the engine's part.
class AccountPagesView : public WebPageView
{
public:
    using WebPageView::WebPageView;
    // Nothing is fetched, so even an address with no server behind it can be loaded; the order and
    // number of entries show exactly what the window asked for.
    void load(const QUrl &url) override { loaded.append(url); }
    QList<QUrl> loaded;
};

// Stands in for the web engine. With no reason set it reports itself available and hands out
// recording views; once a test sets a reason, it reports that text as the cause of being
// unavailable.
class AccountPagesEngine : public WebPages
{
public:
    std::optional<QString> unavailableReason() const override { return reason; }
    WebPageView *makeView(QWidget *parent) override { return new AccountPagesView(parent); }
    // Empty means available. Tests change it through the suite's shared pointer, so it has to be
    // set before the page under test is shown.
    std::optional<QString> reason;
};

// Takes the place of the system browser: addresses are appended to a list it does not own, which
// must outlive its installation.
class AccountPagesOpener : public UrlOpener
{
public:
    explicit AccountPagesOpener(QList<QUrl> *opened)
        : m_opened(opened)
    {
    }
    // Returning true reports success, so the caller takes its normal path and not the one for a
    // browser that cannot be started.
    bool openUrl(const QUrl &url) override
    {
        m_opened->append(url);
        return true;
    }

private:
    QList<QUrl> *m_opened;
};

// The texts of the messages laid over a widget, one that hid itself already included (a
// message stays for a second only, and a slow run may look after it is gone).
class AccountPagesHudTexts : public QObject
{
public:
    // Only children added after this point get the filter, so the watcher has to exist before the
    // action whose message is awaited.
    explicit AccountPagesHudTexts(QWidget *host)
        : m_host(host)
    {
        host->installEventFilter(this);
    }
    // Merges the overlays still present with those noted when they hid. An overlay counted both
    // ways has one key, so it gives one text. The order of the result follows the hash, so only
    // its size and contents can be relied on.
    QStringList texts()
    {
        for (HudOverlay *overlay : m_host->findChildren<HudOverlay *>())
            m_seen.insert(overlay, overlay->detailsLabelText());
        return m_seen.values();
    }

protected:
    // Works in two steps: a new child of the host gets this filter too, and when that child hides,
    // its text is kept.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The child may still be under construction when ChildAdded arrives, so a cast to
        // HudOverlay could fail here. That is why each child is watched and its type is tested
        // only at its Hide event.
        if (watched == m_host && event->type() == QEvent::ChildAdded)
            static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
        else if (event->type() == QEvent::Hide)
            if (auto *overlay = qobject_cast<HudOverlay *>(watched))
                m_seen.insert(overlay, overlay->detailsLabelText());
        // The filter only listens; returning true would swallow the event and keep the widget from
        // handling it.
        return false;
    }

private:
    QWidget *m_host;
    // The overlay's address serves only as a key and is not followed, so an entry may outlast its
    // overlay. Inserting again under the same key replaces the text.
    QHash<const QObject *, QString> m_seen;
};

// Finds pages through the application, as the code that opens them from the menu gives the test no
// pointer. Hidden windows are left out, so a closed page still waiting for deletion is not
// counted.
QList<QVCloundUserVC *> openPages()
{
    QList<QVCloundUserVC *> pages;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *page = qobject_cast<QVCloundUserVC *>(widget); page && page->isVisible())
            pages.append(page);
    }
    return pages;
}

// Encodes a 48 by 20 picture of one colour in memory. Different colours give different bytes, so a
// test can tell from a stored file which download it came from.
QByteArray pngOf(const QColor &colour)
{
    QImage image(48, 20, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Reads the whole settings map, changes one entry and writes it back, so the other settings
// survive. A failed QVERIFY here leaves only this helper: the test is marked failed, but the
// caller runs on.
void setShowAD(bool show)
{
    QVariantMap map = QVUserManager::shareInstance()->settingConfigMap();
    map.insert(u"showAD"_s, show);
    QVERIFY(QVUserManager::shareInstance()->setSettingConfigMap(map));
}

const QString kAdvertPath = u"/apiAdvertiseAction.do"_s;
const QString kLegacyLoginPath = u"/apiLoginAction.do"_s;

} // namespace

// Qt Test runs init() and cleanup() around each data row as well as each plain test, so rows do
// not see one another's settings, passwords or recorded requests.
class tst_CloudAccountPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestSupport::initTestApplication();
        QCoreApplication::setApplicationName(u"CorvaneLog-test-cloudaccountpages"_s);
        // Documents follow the home folder; keep them out of the real one.
        QVERIFY(m_home.isValid());
        // Has to come before anything asks for the documents folder, since the advert test expects
        // its stored picture below this home.
        qputenv("HOME", m_home.path().toUtf8());
        QVERIFY(m_server.start());
        CloudHosts::shared().setPlatformSource([this] { return m_server.baseUrl(); });
        // The opener keeps a pointer to m_opened, so it is installed once and the list is merely
        // cleared between tests.
        UrlOpener::install(std::make_unique<AccountPagesOpener>(&m_opened));
    }
    // Takes the opener away before the suite object, and with it the list it writes to, is
    // destroyed.
    void cleanupTestCase() { UrlOpener::install(nullptr); }

    // The steps build a known start: no settings, no password, no requests, an available engine
    // and adverts switched off.
    void init()
    {
        QSettings().clear();
        auto store = std::make_unique<MemoryPasswordStore>();
        // The plain pointer must be taken before the move, as the unique pointer is null
        // afterwards. The installed store is then owned elsewhere, and m_store is only a way to
        // look into it.
        m_store = store.get();
        CloudPasswordStore::install(std::move(store));
        m_server.clearRequests();
        m_server.setHandler({});
        m_opened.clear();
        // A fresh engine for each test, so a reason set by one row cannot make the next row's page
        // unavailable.
        m_engine = std::make_shared<AccountPagesEngine>();
        ShellServices services = ShellServices::standIns();
        services.webPages = m_engine;
        // Assignment builds the new scope before destroying an old one. cleanup() has therefore
        // already reset the pointer, so that two scopes do not overlap and end in the wrong order.
        m_services = std::make_unique<ScopedShellServices>(services);
        setShowAD(false);
    }
    // Runs after a failed check too, so a page left open by an early return does not show up in
    // the next test's openPages().
    void cleanup()
    {
        for (QVCloundUserVC *page : openPages())
            page->close();
        // Comes after the pages are closed, since their views were made by the engine these
        // services hold.
        m_services.reset();
        // Removes stored pictures, so that a later test's panel does not start with one from an
        // earlier test.
        QDir(CloudAdvert::pictureFolder()).removeRecursively();
    }

    // The user centre opens inside the program with the session's token, the browser button
    // laid over the page's lower right corner.
    void userCentreOpensInTheWebView()
    {
        // This is the only place the test puts the token, so finding tok-9 in the loaded address
        // proves that it was read from the settings.
        QSettings().setValue(u"token"_s, u"tok-9"_s);
        auto *popover = new QVPopverViewController;
        popover->show();
        popover->itemWithTag(QVPopverViewController::kUserCenter)->click();
        QTRY_COMPARE_WITH_TIMEOUT(openPages().size(), 1, TestSupport::kPatienceMs);
        QVCloundUserVC *page = openPages().first();
        QCOMPARE(page->windowTitle(), u"用户中心"_s);
        // The fake view has no Q_OBJECT of its own, so qobject_cast cannot be used to reach it.
        auto *view = dynamic_cast<AccountPagesView *>(page->webV());
        QVERIFY(view);
        // Comparing the whole list also proves that the page was loaded once and not again.
        QCOMPARE(view->loaded, QList<QUrl>{QUrl(m_server.url(u"/corvane-log/service/list?token=tok-9"_s))});
        QVERIFY(!page->unavailableLabel());

        QVCustomButton *open = page->openWebButton();
        QVERIFY(open->isVisible());
        QCOMPARE(open->text(), u"浏览器打开"_s);
        QCOMPARE(open->size(), QSize(100, 27));
        const QRect pageRect = view->geometry();
        // Both edges use the same QRect convention, in which right() is left plus width minus 1.
        // For a view of 800 by 600 at the origin the button's right edge is 799 - 30 = 769 and its
        // bottom 599 - 80 = 519, which puts its top left corner at (670, 493).
        QCOMPARE(open->geometry().right(), pageRect.right() - 30);
        QCOMPARE(open->geometry().bottom(), pageRect.bottom() - 80);
        // The checks follow without a wait, so the button must already match the view's geometry
        // when resize() returns.
        page->resize(page->width() + 120, page->height() + 60);
        QCOMPARE(open->geometry().right(), view->geometry().right() - 30);
        QCOMPARE(open->geometry().bottom(), view->geometry().bottom() - 80);
        open->click();
        // The browser gets the same address as the view, token included, so the user is signed in
        // there as well.
        QCOMPARE(m_opened, QList<QUrl>{view->loaded.first()});
    }

    void titles_data()
    {
        QTest::addColumn<QString>("path");
        // The value reads the other way round from its name: with true the window takes the title
        // the web page reports, with false that title is ignored.
        QTest::addColumn<bool>("noTitle");
        QTest::addColumn<QString>("title");
        QTest::newRow("registration") << u"/user/register"_s << false << u"注册"_s;
        // The query in this path shows that the fixed title is chosen even when something follows
        // the path.
        QTest::newRow("recovery") << u"/user/recover?x=1"_s << false << u"找回密码"_s;
        QTest::newRow("page's own title") << u"/ad/detail"_s << true << u"Winter offer"_s;
        QTest::newRow("page's title not wanted") << u"/ad/detail"_s << false << QString();
    }
    void titles()
    {
        QFETCH(QString, path);
        QFETCH(bool, noTitle);
        QFETCH(QString, title);
        QVCloundUserVC page;
        page.setUrl(QUrl(m_server.url(path)));
        page.setNoTitle(noTitle);
        page.show();
        QVERIFY(!page.openWebButton()->isVisible());
        // Sent for each row. For registration and recovery it must not replace the fixed title,
        // and in the last row it must leave the title empty.
        emit page.webV()->titleChanged(u"Winter offer"_s);
        QCOMPARE(page.windowTitle(), title);
    }

    // A finished load is traced; a failed one is named in the window in place of the page
    // (the engine's own error page is off, as it shows the address with the token), by the
    // address without its query, with the way to the browser.
    void failedLoadIsNamed()
    {
        QVCloundUserVC page;
        page.setUrl(QUrl(m_server.url(u"/corvane-log/service/list?token=secret"_s)));
        page.show();
        emit page.webV()->loadFinished(true, QString());
        QVERIFY(!page.unavailableLabel());
        // The expected warning must be announced before the signal that causes it, and the test
        // fails if it never comes. The pattern wants a blank right after the path, so a logged
        // address with "?token=secret" behind it would not match.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"didFailLoadWithError .*/corvane-log/service/list "
                                                              u"Connection refused$"_s));
        emit page.webV()->loadFinished(false, u"Connection refused"_s);
        // After a failure the view is gone and webV() is null, so no further signal can be emitted
        // through it.
        QVERIFY(!page.webV());
        QVERIFY(page.unavailableLabel() && page.unavailableLabel()->isVisible());
        const QString notice = page.unavailableLabel()->text();
        QVERIFY2(notice.startsWith(u"此页面无法打开"_s), qPrintable(notice));
        QVERIFY2(notice.contains(u"Connection refused"_s), qPrintable(notice));
        QVERIFY2(notice.contains(u"/corvane-log/service/list"_s), qPrintable(notice));
        // The token's value is a word that occurs nowhere else in the address, so finding it in
        // the notice or title would mean the query was shown.
        QVERIFY2(!notice.contains(u"secret"_s), qPrintable(notice));
        QVERIFY(!page.windowTitle().contains(u"secret"_s));
        QVERIFY(page.openWebButton()->isVisible());
    }

    // A page over HTTPS that wants to go to a plain address is kept from it, and the window
    // says so. The browser is not offered: it would follow the platform there with the token.
    void insecureNavigationIsRefused()
    {
        QVCloundUserVC page;
        // Asks for the button on purpose: the last check then proves that a refused redirect
        // overrides the caller's choice.
        page.setShowOpenWeb(true);
        // Needs no server at this address, because the fake view only notes it.
        page.setUrl(QUrl(u"https://127.0.0.1:9/corvane-log/service/list?token=secret"_s));
        page.show();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"refused to leave HTTPS for http://127.0.0.1:8088/x$"_s));
        emit page.webV()->insecureNavigationRefused(u"http://127.0.0.1:8088/x"_s);
        QVERIFY(!page.webV());
        QVERIFY(page.unavailableLabel() && page.unavailableLabel()->isVisible());
        const QString notice = page.unavailableLabel()->text();
        QVERIFY2(notice.startsWith(u"不安全的重定向"_s), qPrintable(notice));
        QVERIFY2(notice.contains(u"http://127.0.0.1:8088/x"_s), qPrintable(notice));
        QVERIFY2(!notice.contains(u"secret"_s), qPrintable(notice));
        QVERIFY(!page.openWebButton()->isVisible());
    }

    // Without an engine, or when its page process dies, the window says so and offers the
    // browser, whatever the caller chose for the button.
    void withoutTheEngine_data()
    {
        QTest::addColumn<bool>("stopsLater");
        QTest::newRow("cannot start") << false;
        QTest::newRow("page process ends") << true;
    }
    void withoutTheEngine()
    {
        QFETCH(bool, stopsLater);
        // The installed services share this engine object, so the change reaches the page created
        // below.
        if (!stopsLater)
            m_engine->reason = u"the web engine does not run here"_s;
        QVCloundUserVC page;
        page.setUrl(QUrl(m_server.url(u"/ad/detail"_s)));
        page.show();
        if (stopsLater) {
            QVERIFY(page.webV());
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"cannot show: the page process crashed$"_s));
            emit page.webV()->engineStopped(u"the page process crashed"_s);
        }
        QVERIFY(!page.webV());
        QVERIFY(page.unavailableLabel() && page.unavailableLabel()->isVisible());
        QVERIFY(page.unavailableLabel()->text().startsWith(u"此页面无法在程序内显示"_s));
        QVERIFY(page.unavailableLabel()->text().contains(stopsLater ? u"the page process crashed"_s
                                                                    : u"the web engine does not run here"_s));
        // The test never asked for the button, so its being visible comes from the notice alone.
        QVERIFY(page.openWebButton()->isVisible());
        page.openWebButton()->click();
        // The address comes from setUrl(), so it is available even in the row where no view was
        // ever made.
        QCOMPARE(m_opened, QList<QUrl>{QUrl(m_server.url(u"/ad/detail"_s))});
    }

    // The visit runs from the window being shown to its being hidden; only more than 5 s
    // counts.
    void visitLength_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<bool>("reported");
        QTest::newRow("1 s") << qint64(1000) << false;
        QTest::newRow("exactly 5 s") << qint64(5000) << false;
        QTest::newRow("5.001 s") << qint64(5001) << true;
        QTest::newRow("2 min") << qint64(120000) << true;
    }
    void visitLength()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(bool, reported);
        // The clock and the list are declared before the page, which holds references to both, so
        // they are destroyed after it.
        QDateTime now(QDate(2026, 12, 13), QTime(9, 0));
        QList<double> heard;
        QVCloundUserVC page;
        page.setClock([&now] { return now; });
        page.setCTimer([&heard](double seconds) { heard.append(seconds); });
        page.show();
        now = now.addMSecs(milliseconds);
        page.hide();
        // The limit itself does not count: 5000 ms gives an empty list, while 5001 ms gives one
        // entry of 5001 / 1000.0 = 5.001 seconds.
        QCOMPARE(heard, reported ? QList<double>{double(milliseconds) / 1000.0} : QList<double>{});
        // The clock stands still during this second visit, so it lasts 0 s. If showing did not
        // restart the measurement, hiding would count the first visit again and the list would
        // grow to 2.
        page.show();
        page.hide();
        QCOMPARE(heard.size(), reported ? 1 : 0);
    }

    // A long user-centre visit refreshes the session through the older interface's login.
    void longVisitRunsTheLegacyLogin()
    {
        // The refresh logs in with the remembered name and password, so the switch, the name and
        // the stored password are all provided.
        QSettings().setValue(u"isSave"_s, true);
        QSettings().setValue(u"name"_s, u"li"_s);
        m_store->password = u"pw 1"_s;
        QDateTime now(QDate(2026, 12, 13), QTime(9, 0));
        // The lambda reads the local variable by reference, so moving it forward lengthens the
        // visit. The QPointer becomes null when the closed page deletes itself, which the last
        // line waits for.
        QPointer<QVCloundUserVC> page = QVPopverViewController::goCenter(nullptr, [&now] { return now; });
        QVERIFY(page->isVisible());
        // Six seconds lie just above the limit of 5 s that makes a visit count.
        now = now.addSecs(6);
        page->close();
        QTRY_VERIFY_WITH_TIMEOUT(m_server.lastRequest(kLegacyLoginPath).has_value(), 30000);
        const CloudServerRequest sent = *m_server.lastRequest(kLegacyLoginPath);
        QCOMPARE(sent.query.queryItemValue(u"method"_s), u"login"_s);
        QCOMPARE(sent.form().queryItemValue(u"username"_s), u"li"_s);
        // The password holds a blank, which travels encoded in a form body, so it is fully decoded
        // before the comparison.
        QCOMPARE(sent.form().queryItemValue(u"password"_s, QUrl::FullyDecoded), u"pw 1"_s);
        // Seeing the request does not mean that its reply has been read, so the token needs a wait
        // of its own.
        QTRY_COMPARE_WITH_TIMEOUT(QVCloundUser::sharedClient()->token(), u"user-token"_s, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!page, TestSupport::kPatienceMs);
    }

    // These are the statuses after which HTTP clients commonly repeat a POST as a GET, which would
    // drop the name and password in the body.
    void redirectedRefreshSaysWhereItWasSent_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("301") << 301;
        QTest::newRow("302") << 302;
        QTest::newRow("303") << 303;
    }
    // A refresh login that the platform redirects is not sent on as a GET (without its body),
    // and the user reads that the platform redirected it and where, not "request failed".
    void redirectedRefreshSaysWhereItWasSent()
    {
        QFETCH(int, status);
        QSettings().setValue(u"isSave"_s, true);
        QSettings().setValue(u"name"_s, u"li"_s);
        m_store->password = u"pw 1"_s;
        // The target carries a query so that the message can be checked for showing the address
        // without it.
        const CloudServerResponse moved = CloudServerResponse::redirect(status, m_server.url(u"/login-page?from=refresh"_s));
        m_server.setResponse(kLegacyLoginPath, moved);
        QWidget over;
        over.resize(400, 300);
        over.show();
        // Set up before login() so that the message is caught even if it has hidden itself by the
        // time of the first look.
        AccountPagesHudTexts shown(&over);
        QVPopverViewController::login(&over);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.texts().isEmpty(), TestSupport::kPatienceMs);
        const QStringList texts = shown.texts();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.constFirst().contains(u"重定向到了"_s) && texts.constFirst().contains(m_server.url(u"/login-page"_s))
                     && !texts.constFirst().contains(u"from=refresh"_s),
                 qPrintable(texts.constFirst()));
        // Together with the next check this shows that the POST was the end of it: the redirect's
        // target was never asked for.
        QCOMPARE(m_server.lastRequest(kLegacyLoginPath)->method, "POST"_ba);
        QVERIFY(!m_server.lastRequest(u"/login-page"_s));
    }

    // The advert's picture is stored whole under Corvane/AD and shown; a later download that
    // breaks off leaves the earlier picture as it was.
    void advertPicture()
    {
        // Two pictures with different bytes, so that the stored file shows whether the second
        // download touched it.
        const QByteArray first = pngOf(Qt::red);
        const QByteArray second = pngOf(Qt::blue);
        CloudServerResponse picture;
        picture.contentType = "image/png";
        picture.body = first;
        m_server.setResponse(u"/ad/banner.png"_s, picture);
        // The picture's address is put together from two fields: "/ad/" from imageUrl and
        // "banner.png" from imageDeskName give the path served above.
        m_server.setResponse(kAdvertPath, CloudServerResponse::json(
                                              QStringLiteral(R"({"success":1,"result":{"title":"Cold chain week",
                                                  "deskUrl":"%1/ad/detail","imageUrl":"%1/ad/","imageDeskName":"banner.png"}})")
                                                  .arg(m_server.baseUrl())
                                                  .toUtf8()));
        const QString stored = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                   .filePath(u"Corvane/AD/banner.png"_s);
        {
            // The panel starts loading without being told to. The spy is connected after the
            // constructor, which is early enough because the signal comes while wait() runs the
            // event loop.
            QVADVC panel;
            QSignalSpy settled(&panel, &QVADVC::pictureSettled);
            QVERIFY(settled.wait(30000));
            QCOMPARE(m_server.lastRequest(kAdvertPath)->query.queryItemValue(u"method"_s), u"getAdvertiseInfo"_s);
            QCOMPARE(panel.titleLabel()->text(), u"Cold chain week"_s);
            QCOMPARE(panel.detailUrl(), QUrl(m_server.url(u"/ad/detail"_s)));
            QCOMPARE(panel.shownPicture(), stored);
            QVERIFY(!panel.imageV()->pixmap().isNull());
            QFile file(stored);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), first);
        }
        picture.body = second;
        // Breaks the body off halfway: a picture of 120 bytes would stop after 60.
        picture.truncateTo = second.size() / 2;
        m_server.setResponse(u"/ad/banner.png"_s, picture);
        QVADVC panel;
        QSignalSpy settled(&panel, &QVADVC::pictureSettled);
        QVERIFY(settled.wait(30000));
        QFile file(stored);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), first);
        // The failed download still settles, and the panel falls back on the file stored before.
        QCOMPARE(panel.shownPicture(), stored);
        // A partial file left beside the picture would make this list longer, so the broken
        // download must clean up after itself.
        QCOMPARE(QDir(CloudAdvert::pictureFolder()).entryList(QDir::Files), QStringList{u"banner.png"_s});
    }

    // A refusal shows the platform's own text from "result", and status 500 gives the general
    // message whatever its body says. In the last row the path redirects to itself until the
    // client gives up, and the message names the address without its query.
    void advertRefusedOrFailed_data()
    {
        QTest::addColumn<CloudServerResponse>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << CloudServerResponse::json(R"({"success":0,"result":"没有广告"})") << u"没有广告"_s;
        QTest::newRow("failed") << CloudServerResponse::json("oops", 500) << u"请求失败"_s;
        // What happened is said, not "request failed".
        QTest::newRow("redirected in a loop")
            << CloudServerResponse::redirect(302, m_server.url(kAdvertPath + u"?method=getAdvertiseInfo"_s))
            << m_server.url(kAdvertPath) + u"：重定向过多"_s;
    }
    void advertRefusedOrFailed()
    {
        QFETCH(CloudServerResponse, reply);
        QFETCH(QString, message);
        m_server.setResponse(kAdvertPath, reply);
        QVADVC panel;
        QSignalSpy settled(&panel, &QVADVC::pictureSettled);
        QVERIFY(settled.wait(30000));
        QStringList shown;
        for (HudOverlay *overlay : panel.findChildren<HudOverlay *>())
            shown.append(overlay->detailsLabelText());
        // Compares the whole list, so a second message beside the expected one would fail as well.
        QCOMPARE(shown, QStringList{message});
        QVERIFY(panel.shownPicture().isEmpty());
    }

    // The check box says "no adverts"; the pop-over shows the panel only while they are
    // wanted; a click on the panel opens the advert's page inside the program.
    void advertSwitchAndDetail()
    {
        // No picture is provided for none.png; this test only needs the panel to settle and the
        // detail address to be known.
        m_server.setResponse(kAdvertPath, CloudServerResponse::json(
                                              QStringLiteral(R"({"success":1,"result":{"title":"t",
                                                  "deskUrl":"%1/ad/detail","imageUrl":"%1/ad/","imageDeskName":"none.png"}})")
                                                  .arg(m_server.baseUrl())
                                                  .toUtf8()));
        {
            // init() switched adverts off, so this pop-over must have no panel at all, not a
            // hidden one.
            QVPopverViewController popover;
            QVERIFY(!popover.advert());
        }
        // Comes before the new pop-over is built, as its panel is expected right after
        // construction.
        setShowAD(true);
        QPointer<QVPopverViewController> popover = new QVPopverViewController;
        QVADVC *panel = popover->advert();
        QVERIFY(panel);
        QVERIFY(!panel->showBtn()->isChecked());
        // The box is the inverse of the setting: the first click checks it and stores showAD as
        // false, the second clears it and stores true.
        panel->showBtn()->click();
        QCOMPARE(QVUserManager::shareInstance()->settingConfigMap().value(u"showAD"_s), QVariant(false));
        panel->showBtn()->click();
        QCOMPARE(QVUserManager::shareInstance()->settingConfigMap().value(u"showAD"_s), QVariant(true));

        popover->show();
        QSignalSpy settled(panel, &QVADVC::pictureSettled);
        // The address to open arrives with the advert's reply, so the panel must settle before it
        // is clicked.
        QVERIFY(settled.wait(30000));
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(20, 40));
        QTRY_COMPARE_WITH_TIMEOUT(openPages().size(), 1, TestSupport::kPatienceMs);
        // The pop-over has to be destroyed, not just hidden, by the time the page is open; only
        // then does the QPointer read as null.
        QVERIFY(!popover);
        QVCloundUserVC *page = openPages().first();
        // The advert's page has no fixed title, so the window is told to take the one the page
        // reports.
        QVERIFY(page->noTitle());
        QCOMPARE(dynamic_cast<AccountPagesView *>(page->webV())->loaded, QList<QUrl>{QUrl(m_server.url(u"/ad/detail"_s))});
    }

private:
    // Declared first and so destroyed last; the folder is deleted with it.
    QTemporaryDir m_home;
    LocalCloudServer m_server;
    // Not owned: it points into the installed store and is renewed by each init().
    MemoryPasswordStore *m_store = nullptr;
    QList<QUrl> m_opened;
    std::shared_ptr<AccountPagesEngine> m_engine;
    // Held by pointer so that cleanup() can end the scope at a chosen moment, between closing the
    // pages and removing the pictures.
    std::unique_ptr<ScopedShellServices> m_services;
};

// The moc output is included below because the Q_OBJECT class is defined in this source file, and
// the generated code needs its full definition.
CORVANE_TEST_MAIN(tst_CloudAccountPages)
#include "tst_cloudaccountpages.moc"
