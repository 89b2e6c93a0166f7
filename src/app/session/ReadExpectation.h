#pragma once

#include <QtGlobal>

class Device;

// How many records a read of a connected logger will bring. The progress window is shown
// only when this is not 0, and the stored data set records what the logger promised, so a
// read that stopped short can be told from a whole one.
namespace ReadExpectation {

// Before a read started by a connect: a USB logger offers its shadow records unless it is
// in state 7 or 8, and reads them when `shadow` asks for it.
void prepareShadowFlags(Device &device, bool shadow);

// Records the read will bring: the statistics' count, plus the shadow records when they are
// read (the Pro model by its state, the others after the stop and, when nothing else is
// left, before the start).
qint64 expectedRecords(const Device &device);

// The count a stored data set records for the reading of `read`; `current` is the logger
// the window holds (its shadow flag decides), or none.
qint64 storedRecordCount(const Device &read, const Device *current);

} // namespace ReadExpectation
