#pragma once

#include "foundation/store/StoreQuery.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>

// Writing the audit-trail PDF of a listed range, on a worker thread.
namespace AuditTrailExport {

struct Request
{
    StoreQuery query; // the entries, in the order they are listed
    QString destination;
    QDateTime date;   // printed as the report's creation time
    bool languageZh = true;
    qint32 languageType = 0;
};

struct Outcome
{
    enum class Result { Written, Failed, Cancelled };
    Result result = Result::Failed;
    QString error; // why it failed, translated; empty otherwise
};

// Settles once, from either thread, whether the export is cancelled or its file goes into
// place.
class Cancel
{
public:
    // Cancels unless the finished file is already going into place; true when cancelled.
    bool cancel();
    bool isCancelled() const { return m_state.load() == Cancelled; }
    // Claims the right to put the file in place; false when it was cancelled first.
    bool beginCommit();

private:
    enum State : int { Running, Cancelled, Committing };
    std::atomic<int> m_state{Running};
};

using Progress = std::function<void(qint64 total, qint64 done)>;

// Reads the entries and writes their report beside the destination, replacing the
// destination only once the report is complete and the export was not cancelled: a failed
// or cancelled export leaves no file of its own and an earlier file as it was.
Outcome run(const Request &request, Cancel &cancel, const Progress &progress = {});

} // namespace AuditTrailExport
