#pragma once

#include <QByteArray>

class Device;

// Whether a reading from a file is a reading the store keeps: the same records, marks,
// settings, statistics and logger, as a CSF file keeps them, whichever clock either shows
// its times on. Every part is taken as the CSF writer writes it, so what a file cannot keep
// (fractions of a second, a float's digits beyond its shortest decimal, the mean kinetic
// temperature) does not count, nor does what the store's archive or a copy of the reading
// does not keep (the records a logger keeps after a stop, the marking switch). Left out as
// well: what every file of the reading names differently (its data set, session,
// signatures, audit entries) and the logger's clock and configuration times, which are not
// the recording's. A limit at or beyond 300 counts as switched off.
//
// The recording's times are compared as instants against the wall clock the other shows
// them on: a reading kept in local time shows other times once the computer's zone changes,
// a file written in local time carries its writer's zone, and an archive that names no
// clock may be read on one clock or in local time. The same reading lies at one offset from
// the other's instants throughout (a clock), or at the offsets one zone of the zone
// database had at each (local time); a time moved in the file fits neither.
//
// Linear in the records (the zone database is searched only for times that change their
// offset within the recording), touches no store; callable from any thread.
namespace ReadingFingerprint {

// A SHA-256 digest of all but where the times lie: the same in every zone and on every clock.
QByteArray of(const Device &reading);

// How a file's times count in identity(): as the wall clock its text shows (a CSF file), or
// as the instants it keeps (an archive, which may be read on more than one clock).
enum class Times { AsWritten, AsInstants };

// A SHA-256 digest of the data and where its times lie: the same for the same file whatever
// zone it is read in.
QByteArray identity(const Device &reading, Times times);

// Whether `file` holds the readings of `stored` (above).
bool sameReading(const Device &stored, const Device &file);

} // namespace ReadingFingerprint
