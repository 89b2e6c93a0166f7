#pragma once

#include "foundation/store/StoreQuery.h"

#include <QDateTime>
#include <QString>

// What the audit-trail tab lists: a time range, the categories shown, one operation or all,
// one user or all.
struct AuditTrailFilter
{
    QDateTime start;
    QDateTime end;
    bool showAdministration = true; // category 0, user administration and security
    bool showData = true;           // category 1
    bool showDevice = true;         // category 2
    int operation = 0;              // 0: every operation
    QString username;               // null: every user

    // The range a fresh tab starts with: from the day 30 days before `now` at 00:00:00 to
    // the day of `now` at 23:59:59, in the computer's time zone.
    static AuditTrailFilter defaultRange(const QDateTime &now);
};

namespace AuditTrailQuery {

// The entries of `filter`, newest first. The range is whole seconds, as the pickers show
// it: an entry written during the end's second is inside. Entries written after
// `listedUntil` are left out, so that a list read in pages, and its export, stay the list
// that was fetched while new entries keep arriving.
StoreQuery entries(const AuditTrailFilter &filter, const QDateTime &listedUntil);

// The file name proposed for an export, "<start>_<end>_audit_log", each date as
// "yyyy.MM.dd HH:mm:ss".
QString proposedFileName(const QDateTime &start, const QDateTime &end);

} // namespace AuditTrailQuery
