#pragma once

#include "devices/Device.h"

#include <memory>

// The recording as it stands, for a reader on another thread (a graph build, a save): an
// object of the same model class with settings and statistics of its own, field for field,
// and the record lists shared copy-on-write. Taking it costs the same for a day as for a
// year of samples, and the window may change the logger meanwhile (its clock ticks, a read
// hands it new records) without either side seeing the other's half-made change.
// On the thread that owns the logger only: the lists are set aside while the rest is copied.
std::shared_ptr<Device> readerSnapshot(Device &device);
