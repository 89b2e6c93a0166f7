#pragma once

#include "devices/Device.h"
#include "pages/devicepage/export/ExportFormat.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

// One export of the device page, as handed to the worker that writes it. Every reading in it
// is the export's own copy: nothing the window shows is touched off the window's thread.
struct ExportRequest
{
    ExportFormat format = ExportFormat::Pdf;
    QString destination;
    // The working copy of the reading shown (the first one when several are shown).
    DevicePtr device;
    // Copies of every reading shown, when there are two or more: the spreadsheet then lists
    // them all side by side, each narrowed by the writer itself.
    QList<DevicePtr> readings;
    // The page's date filter.
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    // The picture of the graph for the PDF and the spreadsheet; may be empty.
    QString picturePath;
};

struct ExportOutcome
{
    enum class Result { Written, Failed, Cancelled };
    Result result = Result::Failed;
    // Why it failed, translated; empty otherwise.
    QString error;
    // The records were narrowed, so the statistics were recomputed for them.
    bool isCaculate = false;
};

// Settles, once and from either thread, whether an export is cancelled or goes into place.
class ExportCancel
{
public:
    // Cancels unless the finished file is already being moved into place; true when the
    // export is (or already was) cancelled.
    bool cancel();
    bool isCancelled() const { return m_state.load() == Cancelled; }
    // Claims the right to move the file into place; false when it was cancelled first.
    bool beginCommit();

private:
    enum State : int { Running, Cancelled, Committing };
    std::atomic<int> m_state{Running};
};

namespace ExportJob {

using Progress = std::function<void(qint64 total, qint64 done)>;

// Writes the file of `request` on the calling thread. The writer's file goes to a hidden
// name beside the destination and replaces the destination only when it is complete and
// `cancelled` is still false, so a failed or cancelled export leaves no file of its own
// and an earlier file at the destination as it was. `progress` (optional) hears each step.
ExportOutcome run(const ExportRequest &request, ExportCancel &cancel, const Progress &progress = {});

// The hidden name beside `destination` that an export writes before the file is complete.
QString partialPath(const QString &destination);

} // namespace ExportJob
