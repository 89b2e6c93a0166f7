#include "pages/compliance/audit/AuditTrailFilter.h"

#include "foundation/dates/DateDisplay.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAuditData = 1;
constexpr int kAuditDevice = 2;

} // namespace

AuditTrailFilter AuditTrailFilter::defaultRange(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    AuditTrailFilter filter;
    filter.start = QDateTime(local.addSecs(-30 * 86400).date(), QTime(0, 0, 0));
    filter.end = QDateTime(local.date(), QTime(23, 59, 59));
    return filter;
}

namespace AuditTrailQuery {

StoreQuery entries(const AuditTrailFilter &filter, const QDateTime &listedUntil)
{
    // The pickers show seconds: the end second is listed in full.
    QDateTime end = filter.end;
    if (end.isValid())
        end = end.addMSecs(999 - end.time().msec());
    if (listedUntil.isValid() && (!end.isValid() || listedUntil < end))
        end = listedUntil;

    StoreQuery query;
    query.where(u"createTime"_s, StoreQuery::Op::GreaterOrEqual, filter.start)
        .where(u"createTime"_s, StoreQuery::Op::LessOrEqual, end);
    // A category other than data and device is shown with the administration dot, and
    // filtered with it too: with every box off nothing is listed.
    if (filter.showAdministration) {
        if (!filter.showData)
            query.where(u"type"_s, StoreQuery::Op::NotEqual, kAuditData);
        if (!filter.showDevice)
            query.where(u"type"_s, StoreQuery::Op::NotEqual, kAuditDevice);
    } else {
        // Data and device, one of them, or (from 2 up to 1) none.
        query.where(u"type"_s, StoreQuery::Op::GreaterOrEqual, filter.showData ? kAuditData : kAuditDevice)
            .where(u"type"_s, StoreQuery::Op::LessOrEqual, filter.showDevice ? kAuditDevice : kAuditData);
    }
    if (filter.operation > 0)
        query.where(u"opttype"_s, filter.operation);
    if (!filter.username.isNull())
        query.where(u"username"_s, filter.username);
    query.orderBy(u"createTime"_s, false);
    return query;
}

QString proposedFileName(const QDateTime &start, const QDateTime &end)
{
    return u"%1_%2_audit_log"_s.arg(formatyyyyMMdd_HH_mm_ss(start), formatyyyyMMdd_HH_mm_ss(end));
}

} // namespace AuditTrailQuery
