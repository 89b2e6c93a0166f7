#pragma once

#include "devices/Device.h"

#include <QList>

// Whether the device page offers electronic signing. Signing is offered for exactly one
// stored data set opened from the history, in compliance mode, when that data set:
//  - has not used up its signing tries (failLoginSignCount below 3),
//  - has records,
//  - came from a logger that had stopped recording (status 9 for the USB loggers, the
//    bridged serial ones included; 2 for the serial loggers; other classes are not tested),
//  - is not barred from signing in the store (a data set missing from the store is not),
//  - carries no signature list of its own (data sets imported from a data file do),
//  - was not imported from a data file: a signature would attach to the id the file gives,
//    which may be a reading stored here, while the signer saw the file's data.
// `deviceList` is the page's own list of shown data sets; the live page has none.
namespace SignOffer {

bool isSupportSign(const QList<DevicePtr> &deviceList, bool showHistory);

} // namespace SignOffer
