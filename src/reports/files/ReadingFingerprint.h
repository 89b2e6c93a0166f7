#pragma once

#include "foundation/dates/RecordingClock.h"

#include <QByteArray>

#include <optional>

class Device;

// Whether a reading from a file is a reading the store keeps: the same records, marks,
// settings, statistics and logger, as a CSF file keeps them, and its times where this
// program writes them for that reading. Every part is taken as the CSF writer writes it, so
// what a file cannot keep (fractions of a second, a float's digits beyond its shortest
// decimal, the mean kinetic temperature) does not count, nor does what the store's archive
// or a copy of the reading does not keep (the records a logger keeps after a stop, the
// marking switch). Left out as well: what every file of the reading names differently (its
// data set, session, signatures, audit entries) and the logger's clock and configuration
// times, which are not the recording's. A limit at or beyond 300 counts as switched off.
//
// The recording's times are compared as the wall clock the file shows them on against the
// stored instants. This program writes a recording on one clock on that clock alone, the
// offset its archive names; a recording whose archive names no clock (one kept in local
// time, or an earlier build's or another program's, read here on the clock or in the local
// time of the zone the program runs in) in the local time of the zone of the computer that
// writes it, or on the clock that zone gives its first time. Any other offset (a time moved,
// all of them moved alike) is another reading. The zone database is asked only about the
// zones that ever had the offsets the file shows.
//
// Linear in the records, touches no store; callable from any thread.
namespace ReadingFingerprint {

// A SHA-256 digest of all but where the times lie: the same in every zone and on every clock.
QByteArray of(const Device &reading);

// What every view of a reading keeps of it: all that signedDigest() covers (the records and
// marks with their instants, the logger, the settings) but the alarm limits, which the
// threshold editor changes on screen, and the statistics, which are recomputed for a range
// and follow the limits. A view whose signedDigest() is not its stored reading's but whose
// recordingDigest() is, is that reading shown otherwise.
QByteArray recordingDigest(const Device &reading);
// The alarm limits alone, as of() takes them (switched off alike).
QByteArray limitsDigest(const Device &reading);

// How a file's times count in identity(): as the wall clock its text shows (a CSF file), or
// as the instants it keeps (an archive, which may be read on more than one clock).
enum class Times { AsWritten, AsInstants };

// A SHA-256 digest of the data and where its times lie: the same for the same file whatever
// zone it is read in. `fingerprint`: of(reading), when already worked out.
QByteArray identity(const Device &reading, Times times, const QByteArray &fingerprint = {});

// The digest a signature made here keeps of the reading it signs: of() and the instants of
// its times, to the whole second. The same for the reading as read from the logger, as
// stored and as unarchived in any zone; another once a value or a time differs.
QByteArray signedDigest(const Device &reading);
// The digest signedDigest() gives a reading on `clock` whose wall clocks `file` shows: what
// this program's file of a reading on that clock must give, without the reading.
QByteArray signedDigestOn(const Device &file, const RecordingClock &clock, const QByteArray &fingerprint = {});

// What a file is to a stored reading.
enum class Match {
    Other,              // other data, or times this program does not write for the reading
    Same,               // the reading, its times as the stored reading shows them here
    SameOnAnotherClock, // the reading, its times shown on another clock or in another zone
};

// `file` against `stored`, whose archive names the clock `namedClock` (Device::archivedClock;
// none for an archive that names no clock). A file that keeps instants (an archive) holds the
// reading only with its very instants, since this program writes them as the store keeps
// them; one that keeps wall clocks (a CSF file) where its wall clocks lie as above.
Match compare(const Device &stored, const std::optional<RecordingClock> &namedClock, const Device &file,
              Times times = Times::AsWritten, const QByteArray &fileFingerprint = {});

// Whether `file` holds the readings of `stored`, a reading on the clock its times carry, or
// in local time when they carry none.
bool sameReading(const Device &stored, const Device &file);

} // namespace ReadingFingerprint
