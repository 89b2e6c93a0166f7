#pragma once

#include "devices/Device.h"

#include <QString>

#include <functional>

// Reading a data file for the history: a CSF file or an ACVN archive, through the bounded
// readers. May run on a worker thread. A file that does not read gives no device and the
// reader's reason; nothing of it reaches the store.
namespace HistoryImport {

enum class Kind { Unknown, Csf, Acvn };

// By the extension, in any letter case.
Kind kindOf(const QString &path);

struct Outcome
{
    DevicePtr device; // with a new identifier; null when the file did not read
    Kind kind = Kind::Unknown;
    QString error;    // the reader's reason, translated
};

// How far the reading is: records converted of the file's records; may be called from the
// worker.
using Progress = std::function<void(qint64 done, qint64 total)>;

Outcome read(const QString &path, const Progress &progress = {});

} // namespace HistoryImport
