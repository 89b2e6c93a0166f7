#pragma once

#include "app/session/ReadingDataSet.h"
#include "foundation/store/StoreResult.h"

class Device;
class LocalStore;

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
