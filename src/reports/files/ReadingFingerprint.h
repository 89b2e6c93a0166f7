#pragma once

#include <QByteArray>

class Device;

// What a CSF file keeps of a reading, as one digest: the same for a reading and for its CSF
// file imported again (written by this build or an earlier one, or from the reading's ACVN
// file), and another once a record's time, value or flag, a mark, a setting, a statistic or
// the logger's identity differs. Every part is taken as the CSF writer writes it, so what a
// file cannot keep (fractions of a second, a float's digits beyond its shortest decimal,
// the mean kinetic temperature) does not count, nor does what the store's archive or a copy
// of the reading does not keep (the records a logger keeps after a stop, the marking
// switch). Left out as well: what every file of the
// reading names differently (its data set, session, signatures, audit entries) and the
// logger's clock and configuration times, which are not the recording's and are written in
// the computer's zone, so they move when that changes. Record times count as the recording's
// wall clock, as the file writes them; a limit at or beyond 300 as switched off.
//
// Linear in the records, touches no store; callable from any thread.
namespace ReadingFingerprint {

// A SHA-256 digest.
QByteArray of(const Device &reading);

} // namespace ReadingFingerprint
