#pragma once

#include <QString>

class Device;

// A logger as the session's messages name it: its model name, and its serial number when it
// has one ("DE-5+ (SN42)"), so that with two loggers plugged in the user knows which is meant.
QString loggerDisplayName(const Device &logger);
