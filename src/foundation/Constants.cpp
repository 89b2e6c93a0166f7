/*
 * Keeps who is logged in or signing for this run and writes the audit entries that name them.
 * Users and session marks live in one shared instance behind a mutex, and getters hand out copies,
 * so reader threads can write entries while the interface changes the user. The public log
 * functions settle name, data set and time, then pass through writeLog(), which checks the
 * compliance mode, decides whether the name may stand and waits for the store's commit. The
 * operation codes are also tied here to translated captions for display and to fixed keys for data
 * files.
 */
#include "foundation/Constants.h"

#include "foundation/AccountStatus.h"
#include "foundation/AuditCodes.h"
#include "foundation/ComplianceMode.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/logging/LogSecrets.h"
#include "foundation/store/LocalStore.h"

#include <QLoggingCategory>
#include <QUuid>

#include <array>
#include <utility>

Q_LOGGING_CATEGORY(lcAudit, "corvane.audit")

namespace {

// The English keys that data files carry for operation codes 1 to 22 and 24 to 29.
constexpr std::array<std::pair<int, const char *>, 28> actionKeys{{
    {1, "SYSTEM_EVENT"},
    {2, "ADD_USER"},
    {3, "EDIT_USER"},
    {4, "LOCK_USER"},
    {5, "UNLOCK_USER"},
    {6, "CHANGE_PASSWORD"},
    {7, "LOGIN"},
    {8, "LOGOUT"},
    {9, "ADD_MEANING"},
    {10, "EDIT_MEANING"},
    {11, "CHANGE_USER_MEANING"},
    {12, "DELETE_MEANING"},
    {13, "CHANGE_RIGHTS"},
    {14, "CHANGE_SECURITY_POLICY"},
    {15, "CHANGE_SYSTEM_OPTINOS"},
    {16, "CONFIGURE_DEVICE"},
    {17, "DOWNLOAD_DATA"},
    {18, "SAVE_DATA"},
    {19, "SIGN_DATA"},
    {20, "IMPORT_DATA"},
    {21, "DELETE_RECORD"},
    {22, "CARLIBRAYTION"},
    {24, "QUICKFORMAT"},
    {25, "EXPORT_DATA"},
    {26, "RECORDSTARTTIME"},
    {27, "FIRMWAREUPGRADE"},
    {28, "REFUSED_ACTION"},
    {29, "FORCED_LOGOUT"},
}};

// Captions are translated once, while the single instance is being built, so the table keeps the
// language in force at that moment. With no code 23, a row's index equals its code only up to 22:
// code 24 sits at index 23. Look rows up by value, not by position.
QList<LogOperation> buildOperationTable()
{
    const std::pair<int, QString> captions[] = {
        {0, QStringLiteral("所有操作")},
        {1, QStringLiteral("系统事件")},
        {2, QStringLiteral("新增用户")},
        {3, QStringLiteral("编辑用户")},
        {4, QStringLiteral("锁定用户")},
        {5, QStringLiteral("解锁用户")},
        {6, QStringLiteral("修改密码")},
        {7, QStringLiteral("登录")},
        {8, QStringLiteral("登出")},
        {9, QStringLiteral("新增签注")},
        {10, QStringLiteral("编辑签注")},
        {11, QStringLiteral("修改用户签注")},
        {12, QStringLiteral("删除签注")},
        {13, QStringLiteral("修改用户权限")},
        {14, QStringLiteral("修改安全策略")},
        {15, QStringLiteral("修改系统设置")},
        {16, QStringLiteral("配置记录仪参数")},
        {17, QStringLiteral("读取数据")},
        {18, QStringLiteral("保存数据")},
        {19, QStringLiteral("签名数据")},
        {20, QStringLiteral("导入数据")},
        {21, QStringLiteral("删除记录")},
        {22, QStringLiteral("校准")},
        {24, QStringLiteral("快速重置")},
        {25, QStringLiteral("导出数据")},
        {26, QStringLiteral("数据开始记录时间")},
        {27, QStringLiteral("固件升级")},
        {28, QStringLiteral("操作被拒绝")},
        {29, QStringLiteral("强制退出登录")},
    };
    QList<LogOperation> table;
    for (const auto &[code, caption] : captions)
        table.append({localizedString(caption), code});
    return table;
}

// Holds the replacement clock in a function-local static, created at first use, so it does not
// depend on the order in which globals are initialised. An empty function stands for the system
// clock.
std::function<QDateTime()> &auditClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

} // namespace

Constants::Constants()
    : m_loginid(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
    , m_userLogOpt(buildOperationTable())
{
}

// Created at the first call and never deleted, so code that still runs while the program's statics
// are destroyed can go on using it.
Constants *Constants::getInstance()
{
    static Constants *instance = new Constants;
    return instance;
}

std::optional<SystemUser> Constants::currentUser() const
{
    std::lock_guard lock(m_mutex);
    return m_currentUser;
}

// A refresh with a user leaves the session marks as they are: an account re-read after its session
// was ended stays ended. Only an empty user clears them here; a login goes through startSession().
void Constants::setCurrentUser(std::optional<SystemUser> user)
{
    // The logged-in user's password digest is kept from the log for the rest of the run.
    if (user)
        LogSecrets::keep(user->password);
    std::lock_guard lock(m_mutex);
    if (!user) {
        m_sessionEnded = false;
        m_sessionLeftAt.reset();
    }
    m_currentUser = std::move(user);
}

// The user and both session marks change under one lock, so no reader can see the new user
// together with the previous session's end.
void Constants::startSession(SystemUser user)
{
    LogSecrets::keep(user.password);
    std::lock_guard lock(m_mutex);
    m_currentUser = std::move(user);
    m_sessionEnded = false;
    m_sessionLeftAt.reset();
}

// Without a current user there is no session to date, and the call does nothing. A second call in
// the same session replaces the first time.
void Constants::markSessionLeft(const QDateTime &at)
{
    std::lock_guard lock(m_mutex);
    if (m_currentUser)
        m_sessionLeftAt = at;
}

QDateTime Constants::sessionEndTime() const
{
    {
        // This inner block releases the mutex before now() runs: a clock given through setClock()
        // may then call back into this class without locking the same mutex twice.
        std::lock_guard lock(m_mutex);
        if (m_sessionLeftAt)
            return *m_sessionLeftAt;
    }
    return now();
}

QDateTime Constants::now()
{
    const std::function<QDateTime()> &clock = auditClock();
    return clock ? clock() : QDateTime::currentDateTime();
}

void Constants::setClock(std::function<QDateTime()> clock)
{
    auditClock() = std::move(clock);
}

// With nobody logged in the flag becomes false, so an ended session always has a user it belongs
// to.
void Constants::markSessionEnded()
{
    std::lock_guard lock(m_mutex);
    m_sessionEnded = m_currentUser.has_value();
}

bool Constants::sessionEnded() const
{
    std::lock_guard lock(m_mutex);
    return m_sessionEnded;
}

std::optional<SystemUser> Constants::signUser() const
{
    std::lock_guard lock(m_mutex);
    return m_signUser;
}

// Kept apart from the session: setting or clearing the signer changes neither the current user nor
// the session marks.
void Constants::setSignUser(std::optional<SystemUser> user)
{
    if (user)
        LogSecrets::keep(user->password);
    std::lock_guard lock(m_mutex);
    m_signUser = std::move(user);
}

bool Constants::addLog(const QString &username, qint32 opttype, qint32 type, const QString &detail)
{
    return writeLog(username, opttype, type, detail, QString(), now());
}

bool Constants::addLog(const QString &username, qint32 opttype, qint32 type, const QString &detail,
                       const QDateTime &at)
{
    return writeLog(username, opttype, type, detail, QString(), at);
}

bool Constants::addDataSetLog(const QString &logid, qint32 opttype, qint32 type, const QString &detail)
{
    const std::optional<SystemUser> user = getInstance()->currentUser();
    return writeLog(user ? user->username : QString(), opttype, type, detail, logid, now());
}

// Every public log function ends here. The user's session is looked at first, the account's state
// only inside the store's operation, next to the save it decides about. The result is false only
// when the mode is on and the entry could not be stored.
bool Constants::writeLog(const QString &username, qint32 opttype, qint32 type, const QString &detail,
                         const QString &logid, const QDateTime &at)
{
    // True, although nothing is written: callers take false as a failed audit entry, and with the
    // mode off there is none to fail.
    if (!ComplianceMode::isOn())
        return true;
    UserLog entry;
    entry.logid = logid;
    entry.username = username;
    entry.opttype = static_cast<qint16>(opttype);
    entry.type = static_cast<qint16>(type);
    entry.detail = detail;
    entry.createTime = at;
    entry.loginid = getInstance()->loginid();
    // An account that may not act any more (locked or disabled, by this program or another,
    // or its session ended) is named only by the entries of its refusal and of its session's
    // end. Whatever else happens meanwhile (a logger plugged in, a read that was running when
    // the lock came) is written in nobody's name, as while nobody is logged in.
    const bool refusalEntry = opttype == AuditOperation::RefusedAction || opttype == AuditOperation::ForcedLogout;
    // Read before entering the store's operation, so the operation itself never takes this class's
    // mutex. The names are compared because the ended flag concerns the current user alone; an
    // entry under another name is judged by its account only.
    const std::optional<SystemUser> session = getInstance()->currentUser();
    const bool sessionEnded =
        session && session->username == username && getInstance()->sessionEnded();
    // Committed before returning: an action must not be reported as done while its audit
    // entry could still be lost.
    const StoreResult result = LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        // Example: the session of user A was ended and a read (17) finishes afterwards: the entry
        // is saved without a name. The forced logout (29) of the same user skips this check and
        // keeps it. A name without an account in the store is kept too, unless it is that of the
        // ended session.
        if (!refusalEntry && !entry.username.isEmpty()) {
            const std::optional<SystemUser> account = ctx.findFirst<SystemUser>(QStringLiteral("username"), username);
            // A failed lookup also yields no account, which would pass for an unknown name. Giving
            // up here keeps an entry from being saved under a name that could not be checked.
            if (ctx.failed())
                return false;
            if (sessionEnded || (account && !AccountStatus::isNormal(*account))) {
                qCInfo(lcAudit).noquote() << "entry of operation" << opttype << "written without the name of"
                                          << username << ", whose account may not act";
                // Only the name goes; operation, details, time and run identifier are saved
                // unchanged, so the event itself stays in the trail.
                entry.username = QString();
            }
        }
        return ctx.save(entry);
    });
    if (!result) {
        // The details go to the program's log as well, so that what happened can still be read
        // there when the store refused the entry.
        qCCritical(lcAudit).noquote() << "audit entry not written (operation" << opttype << "):"
                                      << result.error << "-" << detail;
        return false;
    }
    return true;
}

bool Constants::addLog(qint32 opttype, qint32 type, const QString &detail)
{
    const std::optional<SystemUser> user = getInstance()->currentUser();
    return addLog(user ? user->username : QString(), opttype, type, detail);
}

// The lookup goes by the code beside each key, not by position, so the gap at 23 needs no special
// case.
QString Constants::logOpt2Action(qint64 code)
{
    for (const auto &[value, key] : actionKeys) {
        if (value == code)
            return QString::fromLatin1(key);
    }
    return QString(QLatin1String(""));
}

// Reverses logOpt2Action(): 17 gives "DOWNLOAD_DATA" and that key gives 17 again. Keys must match
// as spelled in the table; respelling one would make files that carry the old form read as 0.
int Constants::action2logOpt(const QString &key)
{
    for (const auto &[value, name] : actionKeys) {
        if (key == QLatin1String(name))
            return value;
    }
    return 0;
}
