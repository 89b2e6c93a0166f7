#pragma once

#include "devices/transport/SerialBridgeLookup.h"

#include <QString>
#include <QStringList>

// Which serial device nodes may be loggers: the USB-serial nodes (ttyUSB<n>, ttyACM<n>) whose
// USB parent is one of the bridge chips the loggers are built with. Nothing is ever written
// to another node: a modem or a GPS receiver on a serial port must not receive our frames.
namespace SerialPortCandidates {

// WCH (1a86), Silicon Labs (10c4), FTDI (0403) and Prolific (067b).
bool isKnownBridge(quint16 vendorId);
// "ttyUSB0", "ttyACM12"; not "ttyS0", "ttyUSB" or "ttyUSB0.lock".
bool isUsbSerialNodeName(const QString &name);
// The paths of the candidate nodes of `directory`, in natural name order (ttyUSB2 before
// ttyUSB10).
QStringList list(const QString &directory, const SerialBridgeLookup &bridges);

} // namespace SerialPortCandidates
