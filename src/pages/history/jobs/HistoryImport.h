#pragma once

#include "devices/Device.h"
#include "reports/files/ImportProgress.h"

#include <QString>

#include <atomic>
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
    // With a new identifier; null when the file did not read or the import was cancelled.
    // Its `claimedLogid` is set when the file named a reading stored here but holds other
    // data: it is shown under an id of its own.
    DevicePtr device;
    Kind kind = Kind::Unknown;
    QString error;    // the reader's reason, translated
    // The cancel was seen before anything of the file was stored: nothing of it is.
    bool cancelled = false;
};

// How far the reading of a CSF file is: its share of the whole work, from reading and parsing
// the file on; and done of total, the file's records converted and then its signatures and
// audit entries stored, (total, total) only once they are all stored. May be called from
// the worker or the store's thread.
using Progress = ImportProgressReport;

// `cancel` (optional, may be set from any thread while the reading runs) stops it, in every
// step of a CSF file's import: its entries are then not stored, none of them.
Outcome read(const QString &path, const Progress &progress = {}, const std::atomic<bool> *cancel = nullptr);

} // namespace HistoryImport
