#pragma once

#include "foundation/store/StoreEntities.h"
#include "foundation/store/StoreResult.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The store side of the compliance users: logins with their failure counts, the lock, new
// and edited users and password changes. Every change is committed before the call
// returns; a failure says why (StoreResult) and leaves the store as it was. A change writes
// only the fields it sets, and only while the account's row still holds what the change was
// decided on (StoreContext::saveChanges): a state, or any other column, that another program
// sharing the store wrote stays as it wrote it.
//
// Failed logins are counted per user in the store, so closing the login window or
// restarting the program does not reset them; a successful login resets them. An ordinary
// user is locked once the count reaches the policy's limit. Administrators are never
// locked (the last one could not be unlocked by anybody); instead, once their count reaches
// the limit, each further attempt has to wait a growing time (adminDelaySeconds). Counters
// in a form this program cannot read are the limit reached (FailedLogins): every wrong
// password is counted and written, whatever the row held.
namespace ComplianceAccounts {

enum class LoginOutcome {
    Success,
    NoSuchUser,
    WrongPassword,
    Locked,       // the password was right, but the user is locked
    Disabled,     // the password was right, but the account is in another state but normal
    TypeUnreadable, // the password was right, but the account's type cannot be read (AccountType)
    Waiting,      // an administrator's back-off runs; the password was not checked
    StoreFailure, // the store could not be read or written; nobody is logged in
};

struct LoginResult
{
    LoginOutcome outcome = LoginOutcome::StoreFailure;
    std::optional<SystemUser> user; // as stored after the attempt; empty for NoSuchUser
    bool lockedNow = false;         // this attempt locked the user
    // A wrong password reached the limit only because the row's failure counters could not
    // be read (FailedLogins): the lock or wait it brings says so, not that too many
    // passwords were wrong.
    bool countUnreadable = false;
    int waitSeconds = 0;            // Waiting: seconds until the next attempt is checked
    QString error;                  // StoreFailure
};

// The tries the policy allows: "trylogincount" when above 0, else 3.
int loginLimit(int configured);

// An administrator's wait after `failures` wrong passwords: none below `limit`, then 30 s,
// doubling with each further failure up to 15 minutes.
int adminDelaySeconds(int failures, int limit);

// Checks the name (the account findAccount finds) and password and records the outcome. Only
// a normal account of a type that can be read logs in; a refused login writes nothing.
LoginResult attemptLogin(const QString &username, const QString &password, int limit,
                         const QDateTime &now = QDateTime::currentDateTime());

// The same check for a signer who proves who they are: wrong passwords count towards the
// same limit, lock and wait as wrong logins (a signature is as good as a login to whoever
// guesses), but a right password logs nobody in.
LoginResult checkSignerPassword(const QString &username, const QString &password, int limit,
                                const QDateTime &now = QDateTime::currentDateTime());

// What a lock or an unlock by an administrator found, as stored when it was made.
enum class StateChange {
    Done,          // this call locked (unlocked) the account
    Unchanged,     // it was locked (not locked) already: nothing written
    Disabled,      // a state another program gave it, which only that program lifts: left alone
    Administrator, // a lock of an administrator: administrators are never locked
    NoSuchUser,
};

// Locks an ordinary user that is normal as stored now; any other account is left alone, and
// the outcome says why. Only Done changed anything, so that each lock is audited once, by the
// caller that made it.
StoreFetch<StateChange> lockOrdinaryUser(const QString &username);

// Lets a locked user log in again: status 0 and the failure counters written anew (a count
// or time another program left in a form this program cannot read included). The password
// must then be changed at the next login, since whoever caused the lock may know it. Any
// account that is not locked as stored now is left alone (a disabled one is not this
// program's to lift); the outcome says why.
StoreFetch<StateChange> unlockUser(const QString &username);

// Gives the user a new random password of 6 letters and digits that has to be changed at the
// next login, and answers it in clear (to be shown once; only its digest is stored).
StoreFetch<QString> resetPassword(const QString &username, const QDateTime &now = QDateTime::currentDateTime());

// Exactly type 0 (AccountType).
bool isAdministrator(const SystemUser &user);

// The password is older than `expireDays` days (0 or less: passwords never expire). Its age
// counts from the last change (updatePassTime, which an account gets when it is added). A
// date that cannot be read (none, or not a time) or that lies ahead of `now` is no age
// anybody can trust: the password counts as expired and is changed at the next login.
bool isPasswordExpired(const SystemUser &user, int expireDays, const QDateTime &now = QDateTime::currentDateTime());
// The user has to choose a new password before going on: the password was set by somebody
// else (initFlag 0) or has expired.
bool mustChangePassword(const SystemUser &user, int expireDays, const QDateTime &now = QDateTime::currentDateTime());

// User names are unique regardless of letter case and width, and a typed name finds its
// account the same way: "QAUSER1" and "ｑａｕｓｅｒ１" are the account "qauser1".
//
// The account a typed name stands for: the user of exactly that name, else the only user
// whose name differs from it in letter case alone, else the only user whose name is the typed
// one by the user name profile's comparison (Precis::comparisonForm: width, lower case, NFC),
// so that a name an earlier build stored in full width is found typed plainly, and every name
// found before is found as it was.
StoreFetch<std::optional<SystemUser>> findAccount(const QString &username);
// The stored name that this name would repeat (in any letter case, or by the profile's
// comparison), if any.
StoreFetch<std::optional<QString>> userNameTakenBy(const QString &username);
StoreFetch<bool> userNameTaken(const QString &username);
// The translated refusal of `username` as a new user name because it looks like a stored one
// or like the program's own audit name (NameRefusals::lookAlike); empty when it looks like none.
StoreFetch<QString> userNameLookAlike(const QString &username);
// Any administrator (type exactly 0) exists.
StoreFetch<bool> hasAdministrator();
// The store holds any account at all, of whatever type or state. Only a store without one
// may be given its first administrator: an account whose type cannot be read may be the
// administrator, and creating another would hand every right to whoever is at the keyboard.
StoreFetch<bool> hasAnyAccount();

struct NewUserData
{
    QString username;
    QString name;
    QString position;
    QString password;
};
// Type 0 (the first administrator, with every right: refused once the store holds any
// account, checked in the transaction that adds it) or 1 (an ordinary user without rights,
// who must change the password at the first login). Fails when the name is taken,
// in any letter case or width, when it looks like a stored name (userNameLookAlike), or when
// the user name or full name is not taken by its profile or would not be seen as it is
// (UserChecks::nameCharacterProblem). Both names are stored as their profiles take them
// (NameRefusals::entered).
StoreFetch<SystemUser> addUser(const NewUserData &data, qint16 type, const QDateTime &now = QDateTime::currentDateTime());

// Sets the position and, when `password` is given, the password. A password set by someone
// other than its owner (`byOwner` false) must be changed at the user's next login. When
// `type` is given (0 or 1), it is written over a type that cannot be read (AccountType);
// an account whose type can be read keeps it, and the change fails saying so. The creation
// time and everything else stay as they are.
StoreFetch<SystemUser> updateUser(const QString &username, const QString &position,
                                  const std::optional<QString> &password, bool byOwner,
                                  const QDateTime &now = QDateTime::currentDateTime(),
                                  std::optional<qint16> type = std::nullopt);

// The owner's own change: new digest, initFlag 1, updatePassTime now. Refused ("用户被锁定",
// "用户已被停用") for an account that is not normal as stored now.
StoreFetch<SystemUser> changeOwnPassword(const QString &username, const QString &newPassword,
                                         const QDateTime &now = QDateTime::currentDateTime());

} // namespace ComplianceAccounts
