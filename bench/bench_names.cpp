// Names on the everyday paths: the users tab showing 300 users, and the login finding the
// account a typed name stands for.
//  - The tab opened and painted with the names people write (bilingual full names, CJK,
//    Arabic, Indic joiners ...), and beside it the same tab with plain ASCII names (a figure:
//    the difference is mostly the shaping of the scripts). What the names' checks cost of it
//    (every cell's name through shownName: scripts by word, codes) is at most 15% of the tab.
//  - The account found for a name typed as stored and in another letter case (every day: at
//    most a quarter and a half more than reading the users, which every lookup does), in full
//    width and for a name of nobody (the user name profile's form of every stored name, asked
//    only when nothing else matches: at most three times that read, some tens of microseconds
//    beside a password check of a tenth of a second).
// The sides of each take turns, best of several, in thread CPU time.

#include "BenchSupport.h"

#include "foundation/store/LocalStore.h"
#include "foundation/PlainText.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "pages/compliance/tabs/QVCFRUserViewController.h"
#include "pages/compliance/tabs/QVUserAndLimitRightVC.h"
#include "toolkit/QVTableView.h"
#include "support/NamesPeopleWrite.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kUsers = 300;
constexpr int kRounds = 7;
constexpr int kLookups = 200;

// `count` users: user names and full names drawn in turn from `userNames` and `fullNames`,
// each made unique by a number.
bool storeUsers(const QStringList &userNames, const QStringList &fullNames, int count)
{
    return bool(LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        if (ctx.removeAll<SystemUser>(StoreQuery()) < 0)
            return false;
        for (int i = 0; i < count; ++i) {
            SystemUser user;
            user.username = userNames.at(i % userNames.size()) + QString::number(i);
            user.name = fullNames.at(i % fullNames.size());
            user.position = QStringLiteral("QA");
            user.password = QStringLiteral("x");
            user.type = 1;
            user.status = 0;
            user.initFlag = 1;
            if (!ctx.save(user))
                return false;
        }
        return true;
    }));
}

// The users tab opened and painted, as it is each time it is chosen.
qint64 showUsersTab()
{
    QVUserAndLimitRightVC right;
    QVCFRUserViewController tab;
    tab.setRightVC(&right);
    tab.resize(1000, 700);
    tab.loadViewIfNeeded();
    tab.show();
    tab.tableView()->viewport()->grab();
    return tab.userList().size();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!LocalStore::shared().open(dir.filePath(QStringLiteral("database.db")))) {
        std::fprintf(stderr, "cannot open the store\n");
        return 1;
    }
    QStringList asciiUsers;
    QStringList asciiNames;
    for (int i = 0; i < 26; ++i) {
        asciiUsers.append(QStringLiteral("user%1x").arg(QChar(u'a' + i)));
        asciiNames.append(QStringLiteral("Ann %1 Lee").arg(QChar(u'A' + i)));
    }
    QStringList writtenNames = NamesPeopleWrite::fullNames();
    writtenNames.append(NamesPeopleWrite::meanings());

    // The tab with written names, and with plain ones; and what showing the written names as
    // names costs of it (every user name and full name of the list through shownName, as the
    // list's cells ask).
    Bench::Timing written;
    Bench::Timing plain;
    Bench::Timing namesShown;
    qint64 shown = 0;
    bool ready = storeUsers(NamesPeopleWrite::userNames(), writtenNames, kUsers);
    const QList<SystemUser> users = LocalStore::shared().findAll<SystemUser>().value;
    for (int round = 0; round < kRounds; ++round) {
        ready = storeUsers(NamesPeopleWrite::userNames(), writtenNames, kUsers) && ready;
        Bench::time(written, [&] { shown += showUsersTab(); });
        Bench::time(namesShown, [&] {
            for (const SystemUser &user : users)
                shown += PlainText::shownName(user.username).isEmpty() + PlainText::shownName(user.name).isEmpty();
        });
        ready = storeUsers(asciiUsers, asciiNames, kUsers) && ready;
        Bench::time(plain, [&] { shown += showUsersTab(); });
    }
    if (!ready || users.size() != kUsers || shown != qint64(kUsers) * kRounds * 2) {
        std::fprintf(stderr, "the users were not stored or not listed\n");
        return 1;
    }
    Bench::figure("users_tab_written_names_ms", written.cpuMs, "ms");
    Bench::figure("users_tab_plain_names_ms", plain.cpuMs, "ms");
    Bench::figure("users_tab_written_to_plain", written.cpuMs / plain.cpuMs, "ratio");
    Bench::figure("users_tab_names_shown_ms", namesShown.cpuMs, "ms");
    bool pass = Bench::target("users_tab_names_shown_to_tab", namesShown.cpuMs / written.cpuMs, 0.15);

    // The login's lookup, among users of written names.
    if (!storeUsers(NamesPeopleWrite::userNames(), writtenNames, kUsers))
        return 1;
    const QString stored = NamesPeopleWrite::userNames().at(1) + QString::number(1); // "QAUser011"
    struct Typed
    {
        const char *figure;
        QString name;
        bool found;
        double limit;
    };
    const QList<Typed> typedNames{{"login_lookup_as_stored_to_read", stored, true, 1.25},
                                  {"login_lookup_other_case_to_read", stored.toLower(), true, 1.5},
                                  {"login_lookup_full_width_to_read", QStringLiteral("ＱＡＵｓｅｒ０１１"), true, 3.0},
                                  {"login_lookup_nobody_to_read", QStringLiteral("nobody99"), false, 3.0}};
    for (const Typed &typed : typedNames) {
        Bench::Timing lookup;
        Bench::Timing read;
        int found = 0;
        Bench::alternate(kRounds, {
            {&lookup, [&] {
                 for (int i = 0; i < kLookups; ++i)
                     found += ComplianceAccounts::findAccount(typed.name).value.has_value() ? 1 : 0;
             }},
            {&read, [&] {
                 for (int i = 0; i < kLookups; ++i)
                     found += LocalStore::shared().findAll<SystemUser>().value.isEmpty() ? 0 : 1;
             }},
        });
        if (typed.found != (found > kLookups * kRounds)) {
            std::fprintf(stderr, "%s: the account was %sfound\n", typed.figure, typed.found ? "not " : "");
            return 1;
        }
        Bench::figure((QByteArray(typed.figure).chopped(8) + "_us").constData(), lookup.cpuMs * 1000 / kLookups, "us");
        Bench::figure("login_read_users_us", read.cpuMs * 1000 / kLookups, "us");
        Bench::figure(typed.figure, lookup.cpuMs / read.cpuMs, "ratio");
        pass = Bench::target(typed.figure, lookup.cpuMs / read.cpuMs, typed.limit) && pass;
    }
    return pass ? 0 : 1;
}
