#pragma once

#include "devices/records/DeviceDataRecord.h"

#include <QString>

#include <memory>

class Device;

// The ACVN file: the keyed archive of a whole logger object, with the data set's signatures
// and this run's audit entries, so that a reading moves between installations without loss.
namespace AcvnFile {

// Whether `path` names an ACVN file: the extension "acvn" in any letter case.
bool hasAcvnExtension(const QString &path);

// Writes `device` with `records` in place of its own record list (the export's date filter)
// and every marked record, atomically. Signatures come from the store when it has any for
// the data set, else those the object carries (DataSetEntries::signaturesShown()); audit
// entries likewise from this run's own.
// The object is lent for the call and handed back as it came.
bool exportAcvn(const QString &path, Device &device, const DeviceDataRecordList &records, QString *error = nullptr);

// The logger object of an ACVN file, of its archived model class; nothing with a translated
// reason when the name, the file or its content is not one, or the store cannot be read.
// Its id is the data set its signatures name, when they all name one (else it has none);
// when the store holds a reading under that id with other data, an id of its own
// (ClaimedDataSet::settle(), `claimedLogid` then names the stored reading), and so do its
// signatures. Reads the store, never writes it: call it off the UI thread.
std::shared_ptr<Device> read(const QString &path, QString *error = nullptr);

} // namespace AcvnFile
