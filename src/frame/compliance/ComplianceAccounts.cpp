#include "frame/compliance/ComplianceAccounts.h"

#include "devices/MyTool.h"
#include "foundation/AccountStatus.h"
#include "foundation/AccountType.h"
#include "foundation/PlainText.h"
#include "foundation/Precis.h"
#include "foundation/UserRights.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/compliance/FailedLogins.h"
#include "frame/compliance/NameRefusals.h"
#include "frame/compliance/PasswordDigest.h"
#include "frame/compliance/UserChecks.h"

#include <QLoggingCategory>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcAccounts, "corvane.compliance.accounts")

namespace ComplianceAccounts {

namespace {

constexpr int kDefaultLimit = 3;
constexpr int kFirstDelaySeconds = 30;
constexpr int kLongestDelaySeconds = 15 * 60;
constexpr qint16 kAllRights = 31;
constexpr int kLocked = AccountStatus::kLocked;
constexpr int kNormal = AccountStatus::kNormal;

const QString usernameKey = u"username"_s;

// Letter case apart, as every build compared names.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One name by the user name profile's comparison (width, lower case, NFC), or letter case apart
// as earlier builds compared them: "ｏｐａｌｌ１" is "opall1", and a name stored by an earlier
// build that the profile would map otherwise is still found as it was.
bool oneName(const QString &a, const QString &b)
{
    return sameName(a, b)
           || Precis::comparisonForm(Precis::Profile::UsernameCaseMapped, a)
                  == Precis::comparisonForm(Precis::Profile::UsernameCaseMapped, b);
}

// The account a typed name stands for: the user of exactly that name, else the one user
// whose name differs only in letter case, else the one user whose name is the typed one by
// the profile's comparison. Stores made before names were unique regardless of case may hold
// several such users; a name that matches none of them exactly then stands for none, rather
// than for whichever comes first. Each step only finds what the one before found nothing
// for, so that every name an earlier build found is found as it was.
std::optional<SystemUser> accountIn(const QList<SystemUser> &users, const QString &name)
{
    std::optional<SystemUser> only;
    int matches = 0;
    for (const SystemUser &user : users) {
        if (user.username == name)
            return user;
        if (sameName(user.username, name)) {
            only = user;
            ++matches;
        }
    }
    if (matches > 0)
        return matches == 1 ? only : std::nullopt;
    const QString form = Precis::comparisonForm(Precis::Profile::UsernameCaseMapped, name);
    for (const SystemUser &user : users) {
        if (Precis::comparisonForm(Precis::Profile::UsernameCaseMapped, user.username) == form) {
            only = user;
            ++matches;
        }
    }
    return matches == 1 ? only : std::nullopt;
}

// A new user name that looks like a stored one, or like the name the program writes its own
// audit entries under, would let one account's entries pass for the other's.
QString lookAlikeProblem(const QList<SystemUser> &users, const QString &username)
{
    QStringList names{QLatin1String(UserChecks::kSystemUserName)};
    for (const SystemUser &user : users)
        names.append(user.username);
    return NameRefusals::lookAlike(NameRefusals::Field::UserName, username, names);
}

QString digestOrFail(const QString &password, QString *error)
{
    const QString digest = PasswordDigest::hash(password);
    if (digest.isEmpty())
        *error = localizedString(QStringLiteral("无法计算密码摘要（内存不足）"));
    return digest;
}

QString gone(const QString &username)
{
    return localizedFormat(QStringLiteral("用户%@已不存在"), {username});
}

QString changedMeanwhile(const QString &username)
{
    return localizedFormat(QStringLiteral("用户%@的账户刚被其他程序更改,没有写入任何内容,请重试"), {username});
}

// What a change of an account is decided on, besides the fields it writes: its state and its
// password.
const QStringList &decidedOn()
{
    static const QStringList attributes{u"status"_s, u"password"_s};
    return attributes;
}

// The account named `username` as stored, with `change` applied and written: only the fields
// the change sets, and only while the row still holds what was just read. Fails the unit of
// work when the account is gone, or when `change` refuses it (false, having failed `ctx`).
template<class Change>
bool changeAccount(StoreContext &ctx, const QString &username, Change &&change, SystemUser *written = nullptr)
{
    const std::optional<SystemUser> read = ctx.findFirst<SystemUser>(usernameKey, username);
    if (ctx.failed())
        return false;
    if (!read)
        return ctx.fail(gone(username));
    SystemUser after = *read;
    if (!change(after))
        return false;
    switch (ctx.saveChanges(*read, after, decidedOn())) {
    case StoreContext::Change::Written:
        if (written)
            *written = after;
        return true;
    case StoreContext::Change::Failed:
        return false;
    case StoreContext::Change::RowChanged:
        break;
    }
    return ctx.fail(changedMeanwhile(username));
}

} // namespace

int loginLimit(int configured)
{
    return configured > 0 ? configured : kDefaultLimit;
}

int adminDelaySeconds(int failures, int limit)
{
    if (failures < limit)
        return 0;
    const int doublings = qMin(failures - limit, 5);
    return qMin(kLongestDelaySeconds, kFirstDelaySeconds << doublings);
}

bool isAdministrator(const SystemUser &user)
{
    return AccountType::isAdministrator(user);
}

namespace {

// A password check that counts like a login. `logsIn`: a right password is a login (its
// time is kept); otherwise it only proves who the user is.
LoginResult checkAccountPassword(const QString &username, const QString &password, int limit, const QDateTime &now,
                          bool logsIn)
{
    LoginResult result;
    limit = loginLimit(limit);
    // Hashing is slow on purpose; it runs outside the store's transaction, on a copy.
    const StoreFetch<std::optional<SystemUser>> found = findAccount(username);
    if (!found) {
        result.error = found.error;
        return result;
    }
    if (!found.value) {
        result.outcome = LoginOutcome::NoSuchUser;
        return result;
    }
    SystemUser user = *found.value;
    const FailedLogins::Reading counted = FailedLogins::read(user);
    // The wait runs from the last wrong password. A time that cannot be read, or that lies
    // ahead (the clock was set back, or another program wrote it), sets no wait: waiting for
    // it could keep the last administrator out for good. The next wrong password then writes
    // a time that can be read, and counts as the limit reached when the row's could not.
    if (isAdministrator(user) && counted.readable() && counted.last && *counted.last <= now) {
        const QDateTime allowed = counted.last->addSecs(adminDelaySeconds(int(counted.failures), limit));
        if (now < allowed) {
            result.outcome = LoginOutcome::Waiting;
            result.waitSeconds = int(qMax<qint64>(1, now.secsTo(allowed)));
            result.user = user;
            return result;
        }
    }

    const bool rightPassword = PasswordDigest::verify(user.password, password);
    if (rightPassword && !AccountStatus::isNormal(user)) {
        result.outcome = AccountStatus::stateOf(user) == AccountStatus::State::Locked ? LoginOutcome::Locked
                                                                                     : LoginOutcome::Disabled;
        result.user = user;
        return result;
    }
    // A type this program cannot read holds no right, so it is no login either; the signer's
    // proof goes on, and the signing right it lacks refuses the signature.
    if (rightPassword && logsIn && !AccountType::isReadable(user)) {
        result.outcome = LoginOutcome::TypeUnreadable;
        result.user = user;
        return result;
    }

    result.outcome = rightPassword ? LoginOutcome::Success : LoginOutcome::WrongPassword;
    const bool success = rightPassword;
    // Hashed now, outside the store's transaction, for the row as read; taken over only while
    // the stored digest is still the one the password was checked against.
    const QString rehashed =
        success && PasswordDigest::needsRehash(user.password) ? PasswordDigest::hash(password) : QString();

    // The attempt's own fields on a row as stored: the failure count, a lock at the limit (of
    // a normal ordinary account only: a state another program gave it stays, so that an
    // unlock here never makes it normal), or a login's reset and time.
    const auto attempted = [&](const SystemUser &stored, bool *lockedNow) {
        SystemUser after = stored;
        *lockedNow = false;
        if (!success) {
            const qint64 failures = FailedLogins::afterWrongPassword(FailedLogins::read(stored), limit);
            after.failedLogins = FailedLogins::countValue(failures);
            after.lastFailedLogin = FailedLogins::timeValue(now);
            *lockedNow = !isAdministrator(stored) && failures >= limit && AccountStatus::isNormal(stored);
            if (*lockedNow)
                after.status = kLocked;
            return after;
        }
        after.failedLogins = FailedLogins::countValue(0);
        after.lastFailedLogin = QVariant();
        if (logsIn)
            after.loginTime = now;
        if (!rehashed.isEmpty())
            after.password = rehashed;
        return after;
    };

    const SystemUser read = user;
    bool refusedMeanwhile = false;
    const StoreResult saved = LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        // Written only while the row holds what the decision was made on: the password checked
        // takes its time, and another program may lock or disable the account, change its
        // password or count a failure of its own meanwhile. Then the row is read again and
        // the attempt decided anew on what it holds; nothing is overwritten.
        SystemUser base = read;
        for (int tries = 0; tries < 2; ++tries) {
            bool lockedNow = false;
            const SystemUser after = attempted(base, &lockedNow);
            switch (ctx.saveChanges(base, after, decidedOn())) {
            case StoreContext::Change::Written: {
                result.lockedNow = lockedNow;
                // The limit reached only because the counters could not be read.
                const FailedLogins::Reading counters = FailedLogins::read(base);
                result.countUnreadable = !success && !counters.readable() && counters.failures + 1 < limit;
                user = after;
                return true;
            }
            case StoreContext::Change::Failed:
                return false;
            case StoreContext::Change::RowChanged:
                break;
            }
            const std::optional<SystemUser> stored = ctx.findFirst<SystemUser>(usernameKey, read.username);
            if (!stored)
                return ctx.failed() ? false : ctx.fail(gone(read.username));
            if (success && (!AccountStatus::isNormal(*stored) || (logsIn && !AccountType::isReadable(*stored)))) {
                refusedMeanwhile = true;
                user = *stored;
                return true; // a refused login changes nothing
            }
            if (success && stored->password != read.password)
                return ctx.fail(changedMeanwhile(read.username)); // checked against another password
            base = *stored;
        }
        // Changed again after it was read inside this transaction: not decided a third time.
        return ctx.fail(changedMeanwhile(read.username));
    });
    if (!saved) {
        // A failure that could not be counted must not let the user in either.
        // The account's stored name: what was typed may be anything, a password too.
        qCWarning(lcAccounts).noquote() << "login of" << read.username << "not recorded:" << saved.error;
        result = LoginResult{};
        result.error = saved.error;
        return result;
    }
    if (refusedMeanwhile) {
        switch (AccountStatus::stateOf(user)) {
        case AccountStatus::State::Locked:
            result.outcome = LoginOutcome::Locked;
            break;
        case AccountStatus::State::Disabled:
            result.outcome = LoginOutcome::Disabled;
            break;
        case AccountStatus::State::Normal:
            result.outcome = LoginOutcome::TypeUnreadable;
            break;
        }
    }
    result.user = user;
    return result;
}

} // namespace

LoginResult attemptLogin(const QString &username, const QString &password, int limit, const QDateTime &now)
{
    return checkAccountPassword(username, password, limit, now, true);
}

LoginResult checkSignerPassword(const QString &username, const QString &password, int limit, const QDateTime &now)
{
    return checkAccountPassword(username, password, limit, now, false);
}

namespace {

// A change of an account's state in one transaction with the reading of its row: `refusal`
// says why the row as it stands now takes no change (none: `apply` writes it).
StoreFetch<StateChange> changeState(const QString &username,
                                    const std::function<std::optional<StateChange>(const SystemUser &)> &refusal,
                                    const std::function<void(SystemUser &)> &apply)
{
    StateChange outcome = StateChange::NoSuchUser;
    const StoreResult saved = LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        const std::optional<SystemUser> user = ctx.findFirst<SystemUser>(usernameKey, username);
        if (ctx.failed())
            return false;
        if (!user) {
            outcome = StateChange::NoSuchUser;
            return true;
        }
        if (const std::optional<StateChange> refused = refusal(*user)) {
            outcome = *refused;
            return true;
        }
        outcome = StateChange::Done;
        return changeAccount(ctx, username, [&apply](SystemUser &after) {
            apply(after);
            return true;
        });
    });
    if (!saved)
        return StoreFetch<StateChange>::failed(saved);
    return StoreFetch<StateChange>::found(outcome);
}

} // namespace

StoreFetch<StateChange> lockOrdinaryUser(const QString &username)
{
    return changeState(
        username,
        [](const SystemUser &user) -> std::optional<StateChange> {
            if (isAdministrator(user))
                return StateChange::Administrator;
            switch (AccountStatus::stateOf(user)) {
            case AccountStatus::State::Locked:
                return StateChange::Unchanged;
            case AccountStatus::State::Disabled:
                return StateChange::Disabled;
            case AccountStatus::State::Normal:
                break;
            }
            return std::nullopt;
        },
        [](SystemUser &after) { after.status = kLocked; });
}

StoreFetch<StateChange> unlockUser(const QString &username)
{
    return changeState(
        username,
        [](const SystemUser &user) -> std::optional<StateChange> {
            switch (AccountStatus::stateOf(user)) {
            case AccountStatus::State::Normal:
                // Unlocked meanwhile: its password stays its own.
                return StateChange::Unchanged;
            case AccountStatus::State::Disabled:
                // Only a lock is lifted here: a state another program gave the account is its
                // to change, and an unlock must never make such an account normal.
                return StateChange::Disabled;
            case AccountStatus::State::Locked:
                break;
            }
            return std::nullopt;
        },
        [](SystemUser &after) {
            after.status = kNormal;
            after.initFlag = 0;
            after.failedLogins = FailedLogins::countValue(0);
            after.lastFailedLogin = QVariant();
        });
}

StoreFetch<QString> resetPassword(const QString &username, const QDateTime &now)
{
    constexpr int kResetLength = 6;
    // The new password follows the rule every password of a user follows, so that it never
    // reads as a weaker one than the user could choose.
    QString password;
    do {
        password = MyTool::generatePasswordWithLength(kResetLength);
    } while (!UserChecks::validatePassword(password));
    QString error;
    const QString digest = digestOrFail(password, &error);
    if (digest.isEmpty())
        return StoreFetch<QString>::failed(StoreResult::failure(error));
    const StoreResult saved = LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        return changeAccount(ctx, username, [&](SystemUser &user) {
            user.password = digest;
            user.initFlag = 0;
            user.updatePassTime = now;
            user.failedLogins = FailedLogins::countValue(0);
            user.lastFailedLogin = QVariant();
            return true;
        });
    });
    return saved ? StoreFetch<QString>::found(password) : StoreFetch<QString>::failed(saved);
}

bool isPasswordExpired(const SystemUser &user, int expireDays, const QDateTime &now)
{
    if (expireDays <= 0)
        return false;
    // A text where the time is kept reads as the epoch, long expired; none at all reads as
    // nothing: both are expired, as is a time outside the calendar. So is a change ahead of
    // the clock, which no password had: another program wrote it, or the clock was set back,
    // and trusted it would keep a password from expiring for as long as it lies ahead (a
    // clock set back costs its user one change of password).
    const std::optional<QDateTime> &since = user.updatePassTime;
    if (!since || !since->isValid() || *since > now)
        return true;
    const QDateTime until = since->addDays(expireDays);
    return !until.isValid() || until < now;
}

bool mustChangePassword(const SystemUser &user, int expireDays, const QDateTime &now)
{
    return user.initFlag.value_or(0) == 0 || isPasswordExpired(user, expireDays, now);
}

StoreFetch<std::optional<SystemUser>> findAccount(const QString &username)
{
    const StoreFetch<QList<SystemUser>> users = LocalStore::shared().findAll<SystemUser>();
    if (!users)
        return StoreFetch<std::optional<SystemUser>>::failed(users);
    return StoreFetch<std::optional<SystemUser>>::found(accountIn(users.value, username));
}

StoreFetch<std::optional<QString>> userNameTakenBy(const QString &username)
{
    const StoreFetch<QList<SystemUser>> users = LocalStore::shared().findAll<SystemUser>();
    if (!users)
        return StoreFetch<std::optional<QString>>::failed(users);
    for (const SystemUser &user : users.value) {
        if (oneName(user.username, username))
            return StoreFetch<std::optional<QString>>::found(user.username);
    }
    return StoreFetch<std::optional<QString>>::found(std::nullopt);
}

StoreFetch<bool> userNameTaken(const QString &username)
{
    const StoreFetch<std::optional<QString>> taken = userNameTakenBy(username);
    return taken ? StoreFetch<bool>::found(taken.value.has_value()) : StoreFetch<bool>::failed(taken);
}

StoreFetch<bool> hasAdministrator()
{
    const StoreFetch<qint64> n =
        LocalStore::shared().count<SystemUser>(StoreQuery::byAttribute(u"type"_s, int(UserRights::kAdministrator)));
    return n ? StoreFetch<bool>::found(n.value > 0) : StoreFetch<bool>::failed(n);
}

StoreFetch<bool> hasAnyAccount()
{
    const StoreFetch<qint64> n = LocalStore::shared().count<SystemUser>();
    return n ? StoreFetch<bool>::found(n.value > 0) : StoreFetch<bool>::failed(n);
}

StoreFetch<QString> userNameLookAlike(const QString &username)
{
    const StoreFetch<QList<SystemUser>> users = LocalStore::shared().findAll<SystemUser>();
    if (!users)
        return StoreFetch<QString>::failed(users);
    return StoreFetch<QString>::found(lookAlikeProblem(users.value, username));
}

StoreFetch<SystemUser> addUser(const NewUserData &data, qint16 type, const QDateTime &now)
{
    if (const QString problem = UserChecks::nameCharacterProblem(data.username, data.name); !problem.isEmpty())
        return StoreFetch<SystemUser>::failed(StoreResult::failure(problem));
    const QString username = NameRefusals::entered(NameRefusals::Field::UserName, data.username);
    const QString name = NameRefusals::entered(NameRefusals::Field::FullName, data.name);
    QString error;
    SystemUser user;
    user.username = username;
    user.name = name;
    user.position = data.position;
    user.password = digestOrFail(data.password, &error);
    if (user.password.isEmpty())
        return StoreFetch<SystemUser>::failed(StoreResult::failure(error));
    user.type = int(type);
    user.status = kNormal;
    user.createTime = now;
    user.updatePassTime = now;
    if (type == UserRights::kAdministrator) {
        user.authority = kAllRights;
        // The first administrator chose this password for themselves.
        user.initFlag = 1;
    } else {
        user.authority = 0;
        user.initFlag = 0;
    }
    const StoreResult saved = LocalStore::shared().saveAndWait([&user](StoreContext &ctx) {
        // Checked again inside the transaction, in any letter case and width: one name, one
        // account.
        const QList<SystemUser> others = ctx.findAll<SystemUser>();
        if (ctx.failed())
            return false;
        // The first administrator only: once any account exists, an administrator dialog
        // that came up over an empty store (or any other caller) makes none.
        if (isAdministrator(user) && !others.isEmpty())
            return ctx.fail(localizedString(QStringLiteral("已有用户,不能再初始化管理员")));
        for (const SystemUser &other : others) {
            if (oneName(other.username, user.username)) {
                ctx.fail(localizedFormat(QStringLiteral("用户名%1$@已被%2$@使用"),
                                         {PlainText::shownName(user.username), PlainText::shownName(other.username)}));
                return false;
            }
        }
        if (const QString problem = lookAlikeProblem(others, user.username); !problem.isEmpty())
            return ctx.fail(problem);
        return !ctx.failed() && ctx.save(user);
    });
    return saved ? StoreFetch<SystemUser>::found(user) : StoreFetch<SystemUser>::failed(saved);
}

StoreFetch<SystemUser> updateUser(const QString &username, const QString &position,
                                  const std::optional<QString> &password, bool byOwner, const QDateTime &now,
                                  std::optional<qint16> type)
{
    QString digest;
    if (password) {
        QString error;
        digest = digestOrFail(*password, &error);
        if (digest.isEmpty())
            return StoreFetch<SystemUser>::failed(StoreResult::failure(error));
    }
    SystemUser updated;
    const StoreResult saved = LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        return changeAccount(
            ctx, username,
            [&](SystemUser &user) {
                if (type) {
                    // Only a type that cannot be read is set here: a readable one is no
                    // administrator's to change (the first is made once, every later user is
                    // ordinary).
                    if (AccountType::isReadable(user))
                        return ctx.fail(localizedFormat(QStringLiteral("用户%@的类型可以读取,不能更改"), {username}));
                    user.type = int(*type == UserRights::kAdministrator ? UserRights::kAdministrator
                                                                        : UserRights::kOrdinaryUser);
                }
                user.position = position;
                if (password) {
                    user.password = digest;
                    user.updatePassTime = now;
                    user.initFlag = byOwner ? 1 : 0;
                    user.failedLogins = FailedLogins::countValue(0);
                    user.lastFailedLogin = QVariant();
                }
                return true;
            },
            &updated);
    });
    return saved ? StoreFetch<SystemUser>::found(updated) : StoreFetch<SystemUser>::failed(saved);
}

StoreFetch<SystemUser> changeOwnPassword(const QString &username, const QString &newPassword, const QDateTime &now)
{
    QString error;
    const QString digest = digestOrFail(newPassword, &error);
    if (digest.isEmpty())
        return StoreFetch<SystemUser>::failed(StoreResult::failure(error));
    SystemUser updated;
    const StoreResult saved = LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        return changeAccount(
            ctx, username,
            [&](SystemUser &user) {
                // Only a normal account changes its password: one locked or disabled since its
                // dialog opened keeps the password it had.
                switch (AccountStatus::stateOf(user)) {
                case AccountStatus::State::Locked:
                    return ctx.fail(localizedString(QStringLiteral("用户被锁定")));
                case AccountStatus::State::Disabled:
                    return ctx.fail(localizedString(QStringLiteral("用户已被停用")));
                case AccountStatus::State::Normal:
                    break;
                }
                user.password = digest;
                user.initFlag = 1;
                user.updatePassTime = now;
                return true;
            },
            &updated);
    });
    return saved ? StoreFetch<SystemUser>::found(updated) : StoreFetch<SystemUser>::failed(saved);
}

} // namespace ComplianceAccounts
