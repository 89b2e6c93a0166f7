/*
 * Drives the toolbar with mouse clicks and posted notifications and checks which page opens, which
 * button looks selected, which alert appears and how wide buttons get. Helper doubles stand in for
 * the services behind the bar: they record calls, or hold a callback until the test runs it. A
 * test sets up services, user and language first, builds the `Toolbar` fixture after them, often
 * empties its `selected` list once the starting page is set, and only then acts. Users, services,
 * the URL opener and the interface language are shared state, so tests put them back or use scoped
 * objects.
 */
#include "frame/services/ShellServices.h"
#include "app/startup/InstalledServices.h"
#include "app/toolbar/QVTopContainerViewController.h"
#include "pages/settings/QVAboutMeWndController.h"
#include "toolkit/PZButton.h"
#include "toolkit/PZTextField.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/TitleText.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "devices/DeviceConfig.h"
#include "foundation/Constants.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/QVUserManager.h"
#include "foundation/UrlOpener.h"
#include "support/InterfaceLanguage.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Tag = QVTopContainerViewController::Tag;

// Answers every modal window at once with 0, so no test blocks on one, and keeps the text of those
// that are alerts. The runner captures `this`, so an instance must stay where it was built.
struct Alerts
{
    // Declared before `runner`, so it is built first and destroyed last; the runner's lambda
    // appends to it.
    QStringList messages;
    ScopedModalRunner runner{[this](QVBaseWindowController &window) {
        // Title and text are joined as "title|text", for example "提示|用户lin没有配置记录仪参数权限", so one
        // comparison covers both. A window of another class leaves no entry.
        if (auto *alert = qobject_cast<QVAlertWndController *>(&window))
            messages.append(alert->titleTF()->text() + u"|"_s + alert->infoView()->text());
        return 0;
    }};
};

// Keeps the success callback instead of asking for a password. The test then decides when, or
// whether, the right password is "entered" by calling `onRight`.
struct PasswordDialogDouble : DevicePasswordDialog
{
    int shown = 0;
    std::function<void()> onRight;
    void showWithPassword(const std::optional<QString> &, std::function<void()> onRightPassword) override
    {
        ++shown;
        onRight = std::move(onRightPassword);
    }
};

// A cloud account whose state the test sets through plain fields. Login, popover and automatic
// login change nothing here; they add a line to `calls`, so one list proves both what was called
// and in which order.
struct ToolbarCloud : CloudAccount
{
    bool loggedIn = false;
    QString name;
    RememberedLogin remembered;
    QStringList calls;
    bool isLogin() const override { return loggedIn; }
    QString username() const override { return name; }
    void showLogin(QWidget *) override { calls.append(u"login"_s); }
    void showUserPopover(QWidget *) override { calls.append(u"popover"_s); }
    RememberedLogin rememberedLogin() const override { return remembered; }
    void autoLoginWithUserName(const QString &user, const QString &password) override
    {
        calls.append(u"auto %1 %2"_s.arg(user, password));
    }
};

struct AboutDouble : AboutWindow
{
    int shown = 0;
    void showAboutMeWindow() override { ++shown; }
};

// Records URLs instead of starting a browser or viewer. The list belongs to the test and must
// outlive this opener, which is why tests uninstall it before their list goes out of scope.
struct OpenedUrls : UrlOpener
{
    QList<QUrl> *opened;
    explicit OpenedUrls(QList<QUrl> *list) : opened(list) {}
    bool openUrl(const QUrl &url) override
    {
        opened->append(url);
        // Reports success, so callers take the path on which the URL did open.
        return true;
    }
};

// A logger whose single-use answer and status the test chooses.
class Logger : public Device
{
public:
    bool disposable = false;
    bool isDisposable() const override { return disposable; }
};

// Makes a reusable logger with no status unless told otherwise; `std::nullopt` is a case of its
// own, distinct from any number.
DevicePtr logger(bool disposable = false, std::optional<qint64> status = std::nullopt)
{
    auto device = std::make_shared<Logger>();
    device->disposable = disposable;
    device->config->DeviceStatus = status;
    return device;
}

// `type` 0 gives the administrator of the rights rows and 1 an ordinary user. `authority` is a set
// of bits: 1 allows the settings page and 4 the preferences page. The name "lin" turns up in the
// expected refusals.
SystemUser user(qint16 type, qint16 authority)
{
    SystemUser u;
    u.username = u"lin"_s;
    u.type = type;
    u.status = 0; // normal
    u.authority = authority;
    return u;
}

// A shown bar plus the list of pages it reported as selected. Services, user and language have to
// be in place before this is built, since the bar already acts on some of them while it is
// constructed.
struct Toolbar
{
    QVTopContainerViewController bar;
    QList<qint64> selected;

    Toolbar()
    {
        // `selected` grows with each reported selection, including those the bar makes itself when
        // a logger is set. Tests clear it after their setup so that it holds only what the step
        // under test caused.
        bar.setSelectCallback([this](qint64 tag) { selected.append(tag); });
        bar.resize(1450, 80);
        bar.show();
        // The password check passes by default, so only devicePassword(), which replaces it, meets
        // the password dialog.
        bar.setPasswordCheck([] { return true; });
    }
    // Sends a mouse event to the button itself, so a disabled button ignores it, as it would for a
    // user.
    void click(qint64 tag) { QTest::mouseClick(bar.buttonWithTag(tag), Qt::LeftButton); }
};

} // namespace

class TestToolbar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // Crosses the compliance switch, the user's rights and the page. With compliance off nobody is
    // refused, not even without a user; with it on, settings need bit 1, preferences bit 4, and
    // the administrator neither.
    void rights_data()
    {
        QTest::addColumn<bool>("compliance");
        QTest::addColumn<std::optional<SystemUser>>("current");
        QTest::addColumn<qint64>("tag");
        QTest::addColumn<QString>("refusal"); // empty: the page opens

        // The texts have the "title|text" form that `Alerts` records and contain the name set in
        // user().
        const QString noConfigure = u"提示|用户lin没有配置记录仪参数权限"_s;
        const QString noPreferences = u"提示|用户lin没有修改偏好设置权限"_s;
        const auto none = std::optional<SystemUser>();
        const auto plain = std::optional<SystemUser>(user(1, 0));
        const auto configure = std::optional<SystemUser>(user(1, 1));
        // 1 | 4 is 5, so both bits are present.
        const auto both = std::optional<SystemUser>(user(1, 1 | 4));
        // 4 | 2 is 6. Bit 1 is missing, so settings are refused although the number is greater
        // than 1: the rows tell a bit test from a comparison of size.
        const auto preferences = std::optional<SystemUser>(user(1, 4 | 2));
        const auto admin = std::optional<SystemUser>(user(0, 0));

        QTest::newRow("off, nobody: settings") << false << none << qint64(Tag::TagSetting) << QString();
        QTest::newRow("off, nobody: preferences") << false << none << qint64(Tag::TagSystem) << QString();
        QTest::newRow("off, user without rights: settings") << false << plain << qint64(Tag::TagSetting) << QString();
        QTest::newRow("off, user without rights: preferences") << false << plain << qint64(Tag::TagSystem) << QString();
        QTest::newRow("user without 1: settings") << true << plain << qint64(Tag::TagSetting) << noConfigure;
        QTest::newRow("user without 4: preferences") << true << plain << qint64(Tag::TagSystem) << noPreferences;
        QTest::newRow("user with 1: settings") << true << configure << qint64(Tag::TagSetting) << QString();
        QTest::newRow("user with 1 only: preferences") << true << configure << qint64(Tag::TagSystem) << noPreferences;
        QTest::newRow("user with 4 and 2: settings") << true << preferences << qint64(Tag::TagSetting) << noConfigure;
        QTest::newRow("user with 4 and 2: preferences") << true << preferences << qint64(Tag::TagSystem) << QString();
        QTest::newRow("user with 1 and 4: preferences") << true << both << qint64(Tag::TagSystem) << QString();
        QTest::newRow("administrator: settings") << true << admin << qint64(Tag::TagSetting) << QString();
        QTest::newRow("administrator: preferences") << true << admin << qint64(Tag::TagSystem) << QString();
        QTest::newRow("no right needed: history") << true << plain << qint64(Tag::TagHistory) << QString();
        QTest::newRow("no right needed: compliance") << true << plain << qint64(Tag::TagCompliance) << QString();
    }

    void rights()
    {
        QFETCH(bool, compliance);
        QFETCH(std::optional<SystemUser>, current);
        QFETCH(qint64, tag);
        QFETCH(QString, refusal);

        StoreTestProfile profile;
        if (compliance)
            QVERIFY(QVUserManager::shareInstance()->setFdaEnable(true));
        // Comes after the compliance switch and before the user is set, so the bar built below
        // meets both settings in their final state.
        QVUserManager::shareInstance()->reload();
        Constants::getInstance()->setCurrentUser(current);
        Alerts alerts;
        Toolbar toolbar;
        // The settings button is disabled without a logger, so the settings rows could not click
        // it otherwise. It also gives a known starting page for the refusal checks.
        toolbar.bar.setDevice(logger()); // selects the device page
        toolbar.selected.clear();

        toolbar.click(tag);
        if (refusal.isEmpty()) {
            QVERIFY(alerts.messages.isEmpty());
            // Exactly one report is expected: a page opened twice by one click would fail here.
            QCOMPARE(toolbar.selected, (QList<qint64>{tag}));
            QCOMPARE(toolbar.bar.selectIndex(), tag);
            QVERIFY(toolbar.bar.buttonWithTag(tag)->selected());
            QVERIFY(!toolbar.bar.buttonWithTag(Tag::TagInfo)->selected());
        } else {
            // A refusal shows a single alert and leaves the device page selected in all three
            // places: the callback list, selectIndex() and the button looks.
            QCOMPARE(alerts.messages, QStringList{refusal});
            QVERIFY(toolbar.selected.isEmpty());
            QCOMPARE(toolbar.bar.selectIndex(), qint64(Tag::TagInfo));
            QVERIFY(toolbar.bar.buttonWithTag(Tag::TagInfo)->selected());
            QVERIFY(!toolbar.bar.buttonWithTag(tag)->selected());
        }
        // Constants is shared by the whole process, so the user must not stay set for the tests
        // that follow.
        Constants::getInstance()->setCurrentUser(std::nullopt);
    }

    // With the password check failing, a click on settings must show the dialog and change nothing
    // until the dialog calls back.
    void devicePassword()
    {
        StoreTestProfile profile;
        QVUserManager::shareInstance()->reload();
        auto dialog = std::make_shared<PasswordDialogDouble>();
        ShellServices services = ShellServices::standIns();
        services.devicePasswordDialog = dialog;
        ScopedShellServices scoped(services);
        Toolbar toolbar;
        toolbar.bar.setDevice(logger());
        toolbar.selected.clear();
        // Replaces the passing check from the fixture's constructor, so it has to come after the
        // toolbar is built.
        toolbar.bar.setPasswordCheck([] { return false; });

        toolbar.click(Tag::TagSetting);
        QCOMPARE(dialog->shown, 1);
        QVERIFY(toolbar.selected.isEmpty());
        QVERIFY(toolbar.bar.buttonWithTag(Tag::TagInfo)->selected());

        // Only the right password opens the page.
        dialog->onRight();
        QCOMPARE(toolbar.selected, (QList<qint64>{Tag::TagSetting}));
        QVERIFY(toolbar.bar.buttonWithTag(Tag::TagSetting)->selected());
        QVERIFY(!toolbar.bar.buttonWithTag(Tag::TagInfo)->selected());
        // The callback and the button looks move to the settings page, while selectIndex() still
        // gives the device page on this path.
        QCOMPARE(toolbar.bar.selectIndex(), qint64(Tag::TagInfo));
    }

    // Settings are closed only when two conditions meet: a single-use logger and a status from 7
    // to 9. Status 8 on a reusable logger, and 6 or no status on a single-use one, check each
    // condition by itself.
    void deviceState_data()
    {
        QTest::addColumn<DevicePtr>("device");
        QTest::addColumn<bool>("infoEnabled");
        QTest::addColumn<bool>("settingEnabled");

        QTest::newRow("no logger") << DevicePtr() << false << false;
        QTest::newRow("logger") << logger() << true << true;
        QTest::newRow("reusable logger, status 8") << logger(false, 8) << true << true;
        // The device page stays enabled for these loggers; only the settings button is switched
        // off.
        for (qint64 status : {7, 8, 9})
            QTest::addRow("single-use logger, status %lld", status) << logger(true, status) << true << false;
        QTest::newRow("single-use logger, status 6") << logger(true, 6) << true << true;
        QTest::newRow("single-use logger, no status") << logger(true) << true << true;
    }

    void deviceState()
    {
        QFETCH(DevicePtr, device);
        QFETCH(bool, infoEnabled);
        QFETCH(bool, settingEnabled);
        Toolbar toolbar;
        // Leaves the device page first, so that the switch back to it made by setDevice() shows up
        // as a new report.
        toolbar.click(Tag::TagHistory);
        toolbar.selected.clear();
        toolbar.bar.setDevice(device);
        QCOMPARE(toolbar.bar.buttonWithTag(Tag::TagInfo)->isEnabled(), infoEnabled);
        QCOMPARE(toolbar.bar.buttonWithTag(Tag::TagSetting)->isEnabled(), settingEnabled);
        // These three pages do not depend on a logger and stay enabled in every row, also with a
        // null device.
        for (qint64 tag : {Tag::TagHistory, Tag::TagCompliance, Tag::TagSystem})
            QVERIFY(toolbar.bar.buttonWithTag(tag)->isEnabled());
        // A connected logger brings the device page to the front.
        QCOMPARE(toolbar.selected, device ? QList<qint64>{Tag::TagInfo} : QList<qint64>{});
    }

    // About, Help and Check are commands, not pages: they act through a service or the URL opener
    // and must leave the selected page alone.
    void commands()
    {
        auto about = std::make_shared<AboutDouble>();
        ShellServices services = ShellServices::standIns();
        services.aboutWindow = about;
        ScopedShellServices scoped(services);
        QList<QUrl> opened;
        UrlOpener::install(std::make_unique<OpenedUrls>(&opened));
        Alerts alerts;
        Toolbar toolbar;
        // Gives the bar a known page, so the checks at the end can show that the commands did not
        // move it.
        toolbar.click(Tag::TagHistory);
        toolbar.selected.clear();

        QVERIFY(toolbar.bar.buttonWithTag(Tag::TagCheck)->isHidden());
        toolbar.click(Tag::TagAbout);
        QCOMPARE(about->shown, 1);
        toolbar.click(Tag::TagHelp);
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().isLocalFile());
        QCOMPARE(QFileInfo(opened.first().toLocalFile()).fileName(), u"帮助.pdf"_s); // the tests run in Chinese
        // The button is hidden and cannot be clicked, so its handler is called directly with the
        // button as sender.
        toolbar.bar.toolbarDidClick(toolbar.bar.buttonWithTag(Tag::TagCheck));
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.last().port(), 8888);
        // Commands change no selection.
        QVERIFY(toolbar.selected.isEmpty());
        QCOMPARE(toolbar.bar.selectIndex(), qint64(Tag::TagHistory));
        QVERIFY(toolbar.bar.buttonWithTag(Tag::TagHistory)->selected());
        QVERIFY(alerts.messages.isEmpty());
        // The installed opener points at the local `opened` list, so it is taken out before that
        // list is destroyed.
        UrlOpener::install(nullptr);
    }

    // About's Help opens the manual as the toolbar's Help does, with the program's own
    // services installed.
    void aboutHelpOpensTheManual()
    {
        ScopedShellServices scoped(ShellServices::standIns());
        installRealServices();
        QList<QUrl> opened;
        UrlOpener::install(std::make_unique<OpenedUrls>(&opened));
        Alerts alerts;
        // Plays the user while the modal About window is up: it shows the window, presses Help,
        // then Close, and hands back the result Close left. Any other window gets -1 without being
        // opened.
        ScopedModalRunner runner([](QVBaseWindowController &window) {
            auto *about = qobject_cast<QVAboutMeWndController *>(&window);
            if (!about)
                return -1;
            about->open();
            QTest::mouseClick(about->helpButton(), Qt::LeftButton);
            QTest::mouseClick(about->closeButton(), Qt::LeftButton);
            return about->result();
        });
        ShellServices::shared().aboutWindow->showAboutMeWindow();
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().isLocalFile());
        QCOMPARE(QFileInfo(opened.first().toLocalFile()).fileName(), u"帮助.pdf"_s);
        QVERIFY(alerts.messages.isEmpty());
        UrlOpener::install(nullptr);
        // The help opener is static state of the About window, so it is emptied for the tests that
        // follow.
        QVAboutMeWndController::setHelpOpener({});
    }

    // The fitted width is the larger of the current width and title + 10, then cut to the cap if
    // there is one. For 70, 72 and 90: 72 + 10 = 82, above 70 and below 90, so 82.
    void buttonWidths_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("title");
        QTest::addColumn<std::optional<double>>("limit");
        QTest::addColumn<double>("width");
        const auto cap = std::optional<double>(90);
        QTest::newRow("title fits") << 70.0 << 50.0 << cap << 70.0;
        QTest::newRow("title + 10 exactly fits") << 70.0 << 60.0 << cap << 70.0;
        QTest::newRow("wider") << 70.0 << 72.0 << cap << 82.0;
        QTest::newRow("wider than the cap") << 70.0 << 120.0 << cap << 90.0;
        // The cap also shrinks a button that was already wider: 120 + 10 = 130 beats 100, and both
        // exceed 90, so the result is 90.
        QTest::newRow("cap below a wide constraint") << 100.0 << 120.0 << cap << 90.0;
        // Without a limit the title alone decides: 150 + 10 = 160.
        QTest::newRow("account button has no cap") << 70.0 << 150.0 << std::optional<double>() << 160.0;
    }

    void buttonWidths()
    {
        QFETCH(double, current);
        QFETCH(double, title);
        QFETCH(std::optional<double>, limit);
        QFETCH(double, width);
        QCOMPARE(QVTopContainerViewController::fittedWidth(current, title, limit), width);
    }

    void titlesWholeInEveryLook_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << u"en-US"_s;
        QTest::newRow("Spanish") << u"es-ES"_s;
        QTest::newRow("Portuguese") << u"pt-BR"_s;
    }
    void titlesWholeInEveryLook()
    {
        // Selecting or hovering draws the title bold: the width must hold that look too.
        QFETCH(QString, language);
        const std::optional<StringsTable> table = LocalizedStringManager({language}, u":/translations"_s).strings();
        QVERIFY(table && !table->isEmpty());
        // In force before the toolbar is built, so the buttons get their titles, and their widths,
        // from this table.
        ScopedInterfaceLanguage translated(*table);
        Toolbar toolbar;
        for (qint64 tag = QVTopContainerViewController::TagInfo; tag <= QVTopContainerViewController::TagAbout; ++tag) {
            PZButton *button = toolbar.bar.buttonWithTag(tag);
            // The range of tags may contain numbers without a button, and a hidden button has no
            // title to cut off.
            if (!button || !button->isVisible())
                continue;
            const QSizeF bold = TitleText::measure(TitleText::displayTitle(button->text()),
                                                   *button->selectedFont());
            // Uses the same margin of 10 as fittedWidth(), here added to the bold title, the wider
            // look.
            QVERIFY2(toolbar.bar.widthConstraint(button) >= bold.width() + 10,
                     qPrintable(TitleText::displayTitle(button->text())));
        }
    }

    // Follows the account button through automatic login, login, popover and logout. The bar
    // learns of changes by notification, so the double's fields are set before each post.
    void cloudAccount()
    {
        auto cloud = std::make_shared<ToolbarCloud>();
        // Must be filled in before the toolbar exists, because the automatic login is tried during
        // its construction.
        cloud->remembered = {true, u"amy"_s, u"secret"_s};
        ShellServices services = ShellServices::standIns();
        services.cloudAccount = cloud;
        ScopedShellServices scoped(services);
        Toolbar toolbar;
        QCOMPARE(cloud->calls, QStringList{u"auto amy secret"_s});

        QTest::mouseClick(toolbar.bar.loginButton(), Qt::LeftButton);
        cloud->loggedIn = true;
        cloud->name = u"amy@example.org, a long cloud name"_s;
        NotificationCenter::sharedInstance().post(QString(NotificationName::CloudLogin));
        QVERIFY(toolbar.bar.isLogin());
        QVERIFY(toolbar.bar.loginButton()->selected());
        QCOMPARE(toolbar.bar.loginButton()->text(), cloud->name);
        // The account button widens without limit.
        QVERIFY(toolbar.bar.widthConstraint(toolbar.bar.loginButton())
                >= toolbar.bar.loginButton()->titleSize().width() + 10);
        // 90 is the cap in the buttonWidths rows; a long name has to pass it, which shows that
        // this button is fitted without one.
        QVERIFY(toolbar.bar.widthConstraint(toolbar.bar.loginButton()) > 90);
        // The same click that asked for a login earlier now opens the popover, because the bar is
        // logged in.
        QTest::mouseClick(toolbar.bar.loginButton(), Qt::LeftButton);
        QCOMPARE(cloud->calls, (QStringList{u"auto amy secret"_s, u"login"_s, u"popover"_s}));

        // `loggedIn` in the double is still true here, so the bar goes back to "未登录" because of
        // the notification, not by asking the account again.
        NotificationCenter::sharedInstance().post(QString(NotificationName::ClosePop));
        QVERIFY(!toolbar.bar.isLogin());
        QVERIFY(!toolbar.bar.loginButton()->selected());
        QCOMPARE(toolbar.bar.loginButton()->text(), u"未登录"_s);

        // A name without a user name reads "云用户".
        cloud->name.clear();
        NotificationCenter::sharedInstance().post(QString(NotificationName::CloudLogin));
        QCOMPARE(toolbar.bar.loginButton()->text(), u"云用户"_s);
    }

    // Each row spoils one of the three things an automatic login needs. The name of two spaces
    // shows that a blank name counts as none.
    void noAutomaticLogin_data()
    {
        QTest::addColumn<bool>("isSave");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::newRow("not remembered") << false << u"amy"_s << u"secret"_s;
        QTest::newRow("no name") << true << u"  "_s << u"secret"_s;
        QTest::newRow("no password") << true << u"amy"_s << QString();
    }

    void noAutomaticLogin()
    {
        QFETCH(bool, isSave);
        QFETCH(QString, name);
        QFETCH(QString, password);
        auto cloud = std::make_shared<ToolbarCloud>();
        cloud->remembered = {isSave, name, password};
        ShellServices services = ShellServices::standIns();
        services.cloudAccount = cloud;
        ScopedShellServices scoped(services);
        Toolbar toolbar;
        // The constructor is the moment at which the automatic login would have happened, so an
        // empty list right after it is enough.
        QVERIFY(cloud->calls.isEmpty());
        QVERIFY(!toolbar.bar.loginButton()->selected());
    }
};

CORVANE_TEST_MAIN(TestToolbar)
#include "tst_toolbar.moc"
