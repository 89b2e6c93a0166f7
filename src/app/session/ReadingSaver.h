#pragma once

#include "app/session/ReadingDataSet.h"
#include "foundation/store/StoreResult.h"

#include <functional>
#include <memory>

class Device;
class LocalStore;
class QObject;

// Whether the data set of a finished read also goes to the cloud.
enum class UploadChoice { No, Yes, Ask };

// No cloud user, a reading that follows a settings write, or a read that stopped short
// (a partial reading must not reach the cloud as if it were the recording) never upload;
// otherwise automatic upload uploads, and the prompt asks while it is switched on.
UploadChoice uploadChoice(bool cloudLogin, bool forbidden, bool partial, bool isAuto, bool showUploadAlert);

// Stores the reading of `device` as a new data set and, only once it is stored, gives the
// device its logid and writes the two audit entries of a saved reading. A failure names
// its reason and changes nothing: the reading stays as it was, ready to be saved again.
StoreResult storeReading(Device &device, const ReadingFacts &facts, LocalStore &store, DeviceLog *stored = nullptr);

// The same save with the archiving and the write off the calling thread, so that a long
// reading does not hold up the window. The reading is taken as it stands at the call (the
// caller may go on using the device meanwhile). Just before `finished` runs on the thread of
// `context` the device gets its logid and data set name and the audit entries are written,
// exactly as above; a failure names its reason and changes nothing. When `context` is gone
// by then, the stored data set is still given to the device and audited, and `finished` is
// not called.
using ReadingStored = std::function<void(const StoreResult &result, const DeviceLog &stored)>;
void storeReadingInBackground(const std::shared_ptr<Device> &device, const ReadingFacts &facts, LocalStore &store,
                              QObject *context, ReadingStored finished);
