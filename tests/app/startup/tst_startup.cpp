/*
 * Drives QVAppDelegate through launch and termination and compares the steps it takes, in order,
 * with an expected list. Steps supplies both the hooks and the shell services, and all of them
 * append to one list, so calls made through different interfaces can be ordered against each
 * other. Each run prepares a profile and its flags, installs the services, builds the delegate,
 * then calls applicationWillFinishLaunching() and, if that succeeds, usually
 * applicationDidFinishLaunching(). The guide is the one pause: its finish callback is kept until
 * the test calls it. Separate tests cover store and look-up failures and the software type.
 */
#include "frame/services/ShellServices.h"
#include "app/startup/QVAppDelegate.h"
#include "foundation/QVUserManager.h"
#include "foundation/store/LocalStore.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <QVCorvaneLogSDK.h>

using namespace Qt::StringLiterals;

namespace {

// Every step of the start-up as it happens, in order.
struct Steps
{
    QStringList taken;
    std::function<void()> guideFinish;
    std::optional<StoreResult> storeFailure;
    std::optional<QString> administratorLookupFailure;

    // The lambdas keep a pointer to this object, so it must outlive the delegate and must not be
    // copied or moved into another place in between.
    QVAppDelegate::Hooks hooks()
    {
        QVAppDelegate::Hooks h = QVAppDelegate::Hooks::real(); // the store look-up is real
        // Opens nothing: a default StoreResult counts as success, and storeFailure is read only
        // when the delegate calls this.
        h.openStore = [this] {
            taken << u"store"_s;
            return storeFailure ? *storeFailure : StoreResult{};
        };
        h.closeStore = [this] { taken << u"close store"_s; };
        h.setSoftwareType = [this](qint64 type) { taken << u"type %1"_s.arg(type); };
        // Decided when hooks() is called, unlike storeFailure, so a test must set the failure text
        // first. Without it the real look-up runs against the accounts in the store.
        if (administratorLookupFailure) {
            h.hasAnyAccount = [this] { return StoreFetch<bool>::failed(StoreResult::failure(*administratorLookupFailure)); };
        }
        h.showMainWindow = [this] { taken << u"main window"_s; };
        h.showStartupFailure = [this](const QString &reason) { taken << u"failure: "_s + reason; };
        h.endRun = [this](int code) { taken << u"end %1"_s.arg(code); };
        return h;
    }

    // The services own the fakes through shared pointers, while each fake points back to this
    // object without owning it. A local struct cannot reach the enclosing object by itself, hence
    // the steps member in each.
    ShellServices services()
    {
        struct Guide : StartGuide
        {
            Steps *steps;
            void showGuideFinish(std::function<void()> finish) override
            {
                steps->taken << u"guide"_s;
                // Kept rather than called, so the test can look at the list while the guide is
                // still open.
                steps->guideFinish = std::move(finish);
            }
        };
        struct Login : LocalLogin
        {
            Steps *steps;
            // The completion callback is dropped, so nobody ever logs in and a run that asks for
            // it ends at this step.
            void showLoginWithType(int type, std::function<void()>) override { steps->taken << u"login %1"_s.arg(type); }
        };
        struct Administrator : FirstAdministrator
        {
            Steps *steps;
            void showDialogWindow() override { steps->taken << u"first administrator"_s; }
        };
        struct Firmware : FirmwareList
        {
            Steps *steps;
            void getCorvaneLogDeviceUpdateList() override
            {
                // The list is written into the application folder, which must exist by now.
                const bool folder = QDir(QVAppDelegate::applicationFolder()).exists();
                // A missing folder changes the recorded text, which makes the comparison with
                // kBeforeTheGuide fail.
                steps->taken << (folder ? u"firmware list"_s : u"firmware list without its folder"_s);
            }
            bool readDeviceListJSONFile(const QString &, const QString &) const override { return false; }
            QVariantMap readDeviceDetailDict(const QString &) const override { return {}; }
            void showUpgradeNotice(QWidget *, const QVariantMap &, std::function<void()>) override {}
            void showUpgradeDownload(QWidget *, const QString &, DevicePtr) override {}
        };
        struct Network : NetworkStatus
        {
            Steps *steps;
            void startMonitor() override { steps->taken << u"network"_s; }
        };
        ShellServices s = ShellServices::standIns();
        auto guide = std::make_shared<Guide>();
        guide->steps = this;
        auto login = std::make_shared<Login>();
        login->steps = this;
        auto administrator = std::make_shared<Administrator>();
        administrator->steps = this;
        auto firmware = std::make_shared<Firmware>();
        firmware->steps = this;
        auto network = std::make_shared<Network>();
        network->steps = this;
        s.startGuide = guide;
        s.localLogin = login;
        s.firstAdministrator = administrator;
        s.firmwareList = firmware;
        s.networkStatus = network;
        return s;
    }
};

// "null", a text in quotes ("'x'"), a real ("2.5") or an integer, as another program writes a type.
QVariant typeWritten(const QString &text)
{
    if (text == u"null")
        return QVariant();
    // Tested before the dot, so a quoted text such as '2.5' stays text. For 'x' the size is 3, and
    // mid(1, 1) gives x.
    if (text.startsWith(u'\''))
        return text.mid(1, text.size() - 2);
    if (text.contains(u'.'))
        return text.toDouble();
    // toLongLong() gives 0 for text that is not a number, and 0 is the type of the stored
    // administrator, so a mistyped row would pass as one.
    return qlonglong(text.toLongLong());
}

SystemUser storedUser(const QString &name, const QVariant &type)
{
    SystemUser user;
    user.username = name;
    user.type = type;
    return user;
}

// What applicationWillFinishLaunching() alone must record. The types are set one after the other
// and the later one stays in force, here 1001.
const QStringList kBeforeTheGuide{u"store"_s, u"type 1002"_s, u"type 1001"_s, u"firmware list"_s};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void order_data()
    {
        QTest::addColumn<bool>("guide");
        QTest::addColumn<bool>("compliance");
        QTest::addColumn<QStringList>("users"); // stored users, "name:type"
        QTest::addColumn<QStringList>("afterTheGuide");

        QTest::newRow("no guide, compliance off") << false << false << QStringList() << QStringList{u"network"_s, u"main window"_s};
        QTest::newRow("guide, compliance off") << true << false << QStringList() << QStringList{u"network"_s, u"main window"_s};
        QTest::newRow("compliance on, administrator stored")
            << false << true << QStringList{u"amy:1"_s, u"root:0"_s} << QStringList{u"network"_s, u"login 0"_s};
        // Any account at all is asked to log in: the first administrator is made only in a
        // store that holds none, whatever type the accounts it holds were given.
        QTest::newRow("compliance on, only ordinary users")
            << false << true << QStringList{u"amy:1"_s, u"bob:1"_s} << QStringList{u"network"_s, u"login 0"_s};
        // Values that are neither 0 nor 1, or not integers at all. Each is tried alone and beside
        // an ordinary user, and must lead to the login, never to creating a first administrator.
        for (const QString &odd : {u"null"_s, u"'x'"_s, u"2.5"_s, u"65536"_s, u"2"_s, u"-1"_s}) {
            QTest::addRow("compliance on, the only account of type %s", qPrintable(odd))
                << false << true << QStringList{u"root:"_s + odd} << QStringList{u"network"_s, u"login 0"_s};
            QTest::addRow("compliance on, an ordinary user and one of type %s", qPrintable(odd))
                << false << true << QStringList{u"amy:1"_s, u"root:"_s + odd} << QStringList{u"network"_s, u"login 0"_s};
        }
        QTest::newRow("compliance on, no users") << true << true << QStringList()
                                                 << QStringList{u"network"_s, u"first administrator"_s};
    }

    void order()
    {
        QFETCH(bool, guide);
        QFETCH(bool, compliance);
        QFETCH(QStringList, users);
        QFETCH(QStringList, afterTheGuide);

        StoreTestProfile profile;
        for (const QString &entry : users) {
            // Splits at the first colon: "root:-1" gives the name root and the integer -1.
            SystemUser user = storedUser(entry.section(u':', 0, 0), typeWritten(entry.section(u':', 1)));
            QVERIFY(LocalStore::shared().save(user));
        }
        // Only ever switched on, so the rows without compliance rely on a new profile starting
        // with it off.
        if (compliance)
            QVERIFY(QVUserManager::shareInstance()->setFdaEnable(true));
        QVERIFY(QVUserManager::shareInstance()->setSkipGuide(!guide));
        QVUserManager::shareInstance()->reload();

        Steps steps;
        // Steps, services and delegate are declared in this order so that they are destroyed in
        // reverse: nothing that points to steps is left when it goes.
        ScopedShellServices services(steps.services());
        QVAppDelegate delegate(steps.hooks());
        QVERIFY(delegate.applicationWillFinishLaunching());
        QCOMPARE(steps.taken, kBeforeTheGuide);
        delegate.applicationDidFinishLaunching();
        if (guide) {
            // Nothing opens while the guide is shown; its end goes on.
            QCOMPARE(steps.taken, kBeforeTheGuide + QStringList{u"guide"_s});
            // Calling an empty std::function would throw, so the callback is checked first.
            QVERIFY(steps.guideFinish);
            steps.guideFinish();
            QCOMPARE(steps.taken, kBeforeTheGuide + QStringList{u"guide"_s} + afterTheGuide);
        } else {
            QCOMPARE(steps.taken, kBeforeTheGuide + afterTheGuide);
        }
        delegate.applicationWillTerminate();
        QCOMPARE(steps.taken.last(), u"close store"_s);
    }

    void signingRetryCountsAreForgotten()
    {
        StoreTestProfile profile;
        QSettings().setValue(u"signretry"_s, QVariantMap{{u"amy"_s, 2}});
        QVERIFY(QVUserManager::shareInstance()->setSkipGuide(true));
        QVUserManager::shareInstance()->reload();
        Steps steps;
        ScopedShellServices services(steps.services());
        QVAppDelegate delegate(steps.hooks());
        QVERIFY(delegate.applicationWillFinishLaunching());
        // The counts must survive the first launch phase; only the second removes them, which
        // shows where the clearing happens.
        QVERIFY(QSettings().contains(u"signretry"_s));
        delegate.applicationDidFinishLaunching();
        QVERIFY(!QSettings().contains(u"signretry"_s));
    }

    void storeThatCannotOpenStopsEverything()
    {
        // A real open of a store where a folder stands in the file's place.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"database.db"_s);
        // Creates a folder named database.db, so opening that path as a database file has to fail.
        QVERIFY(QDir().mkpath(path));
        Steps steps;
        steps.storeFailure = LocalStore::shared().open(path);
        // The star matters: it tests the result itself, whereas testing the optional would only
        // say that one was stored.
        QVERIFY(!*steps.storeFailure);
        ScopedShellServices services(steps.services());
        QVAppDelegate delegate(steps.hooks());
        QVERIFY(!delegate.applicationWillFinishLaunching());
        // Exactly two steps, the open and the failure report: no software type is set and no
        // firmware list is fetched after a failed open.
        QCOMPARE(steps.taken.size(), 2);
        QCOMPARE(steps.taken.first(), u"store"_s);
        QVERIFY2(steps.taken.last().startsWith(u"failure: "_s) && steps.taken.last().contains(path),
                 qPrintable(steps.taken.last()));
    }

    void unreadableUsersEndTheRun()
    {
        StoreTestProfile profile;
        // With compliance off the start goes on to the main window, so the failing account look-up
        // needs it on.
        QVERIFY(QVUserManager::shareInstance()->setFdaEnable(true));
        QVERIFY(QVUserManager::shareInstance()->setSkipGuide(true));
        QVUserManager::shareInstance()->reload();
        Steps steps;
        steps.administratorLookupFailure = u"disk I/O error"_s;
        ScopedShellServices services(steps.services());
        QVAppDelegate delegate(steps.hooks());
        QVERIFY(delegate.applicationWillFinishLaunching());
        delegate.applicationDidFinishLaunching();
        // Skips the four steps before the guide. A failed look-up must not pass for an empty
        // store, so neither the login nor the first administrator appears, and the run ends with
        // code 1.
        QCOMPARE(steps.taken.mid(kBeforeTheGuide.size()),
                 (QStringList{u"network"_s, u"failure: disk I/O error"_s, u"end 1"_s}));
    }

    void softwareTypes_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QList<qint64>>("order");
        QTest::newRow("not set: production holds") << QString() << QList<qint64>{1002, 1001};
        QTest::newRow("development setting 1002") << u"1002"_s << QList<qint64>{1001, 1002};
        // Only 1002 reverses the order; an unknown value such as 1003 is treated like no setting.
        QTest::newRow("anything else") << u"1003"_s << QList<qint64>{1002, 1001};
    }

    void softwareTypes()
    {
        QFETCH(QString, setting);
        QFETCH(QList<qint64>, order);
        QCOMPARE(QVAppDelegate::softwareTypeOrder(setting), order);
    }

    void brandingInForceIsProduction()
    {
        StoreTestProfile profile;
        // A value inherited from the developer's shell could otherwise decide the type.
        qunsetenv("CORVANE_SOFTWARE_TYPE");
        Steps steps;
        QVAppDelegate::Hooks hooks = steps.hooks();
        // Just this hook is the real one, so the shared branding manager truly changes; the type
        // steps are then missing from the list, which is not compared here.
        hooks.setSoftwareType = QVAppDelegate::Hooks::real().setSoftwareType;
        ScopedShellServices services(steps.services());
        QVAppDelegate delegate(hooks);
        QVERIFY(delegate.applicationWillFinishLaunching());
        QVCorvaneLogManager *branding = QVCorvaneLogManager::sharedManager();
        // 1002 is set first and 1001 last, so 1001 is what remains.
        QCOMPARE(branding->sfType(), qint64(1001));
        // Credentials go to the cloud over HTTPS only.
        QVERIFY(branding->GRK(u"BaseApi"_s).startsWith(u"https://"_s));
    }

    void lastWindowQuits() { QVERIFY(QVAppDelegate::applicationShouldTerminateAfterLastWindowClosed()); }
};

CORVANE_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
