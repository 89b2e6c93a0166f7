#pragma once

#include "foundation/store/StoreEntities.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

// One row of the audit operation table: its caption (translated when the table was built)
// and its operation code.
struct LogOperation
{
    QString name;
    int value = 0;
};

// The per-run state of the compliance mode and the only writer of the audit trail.
//
// Audit entries: call Constants::addLog(opttype, type, detail) (the logged-in user acts) or
// Constants::addLog(username, opttype, type, detail). Categories (`type`): 0 user
// administration and security, 1 data, 2 device. Operation codes: see userLogOpt(), e.g.
// 1 system event (a logger was connected, category 2), 17 read data (category 1).
// While the compliance mode is off nothing is written. While it is on, the entry is
// committed to the store before addLog returns; addLog returns false when it could not be
// (the reason is logged), so an action is never audited as done when it was not.
class Constants
{
public:
    static Constants *getInstance();

    // Identifier of this program run (an upper-case UUID string of 36 characters), stored in
    // every audit entry of the run.
    QString loginid() const { return m_loginid; }

    // The compliance user logged in; empty before a login.
    std::optional<SystemUser> currentUser() const;
    // Replaces the stored copy of the user (a refresh after a change of the account); empty
    // ends the run's session without a trace.
    void setCurrentUser(std::optional<SystemUser> user);
    // A login: `user` starts a session of their own.
    void startSession(SystemUser user);
    // The program ended the session of currentUser() (the account may not act any more) and
    // wrote its logout: until the next login nobody acts, and nobody logs that user out
    // again. The user stays named meanwhile, so that what refers to the session still can.
    void markSessionEnded();
    bool sessionEnded() const;
    // The login came up over the session of currentUser() at `at`, its idle time being over:
    // the session ended then, whoever logs in next, and its logout (written at the next login
    // or at the program's end, whichever comes) carries that time. Cleared by the next login.
    void markSessionLeft(const QDateTime &at);
    // When the session of currentUser() ended: the time marked, else now().
    QDateTime sessionEndTime() const;
    // The user who authorised the signature in progress; empty outside a signature.
    std::optional<SystemUser> signUser() const;
    void setSignUser(std::optional<SystemUser> user);

    // The 27 audit operations in code order 0 to 22, then 24 to 27 (there is no code 23).
    // Row 0, "all operations", is only the first entry of filters; nothing writes code 0.
    const QList<LogOperation> &userLogOpt() const { return m_userLogOpt; }

    // Writes one audit entry under `username` (a null string is stored as absent).
    static bool addLog(const QString &username, qint32 opttype, qint32 type, const QString &detail);
    // The same for what happened at `at` rather than now (a session's end).
    static bool addLog(const QString &username, qint32 opttype, qint32 type, const QString &detail,
                       const QDateTime &at);
    // The same, acting as currentUser() (absent when nobody is logged in).
    static bool addLog(qint32 opttype, qint32 type, const QString &detail);
    // An entry about one stored data set, acting as currentUser(): it carries the data
    // set's `logid`, so the trail can be searched by data set.
    static bool addDataSetLog(const QString &logid, qint32 opttype, qint32 type, const QString &detail);

    // The time every entry is stamped with: the system clock, or the one tests give
    // (setClock; an empty function restores the system's).
    static QDateTime now();
    static void setClock(std::function<QDateTime()> clock);

    // The fixed English key stored in data files: "" for 0, 23 and codes outside the table.
    static QString logOpt2Action(qint64 code);
    // The code of a key (exact case); 0 for anything else.
    static int action2logOpt(const QString &key);

private:
    Constants();
    static bool writeLog(const QString &username, qint32 opttype, qint32 type, const QString &detail,
                         const QString &logid, const QDateTime &at);

    const QString m_loginid;
    const QList<LogOperation> m_userLogOpt;
    mutable std::mutex m_mutex; // the users are read by reader threads while they write entries
    std::optional<SystemUser> m_currentUser;
    bool m_sessionEnded = false;
    std::optional<QDateTime> m_sessionLeftAt;
    std::optional<SystemUser> m_signUser;
};
