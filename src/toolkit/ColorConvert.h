#pragma once

#include <QColor>
#include <QString>

// Colours of the interface are written as six hexadecimal digits ("5B82E6", "#5B82E6").
// Every "#" is dropped wherever it stands; what remains must be exactly six characters,
// otherwise the result is the clear colour (alpha ignored). Each pair is read like a
// hexadecimal number scanner does: leading blanks skipped, digits of either case, stopping
// at the first non-digit ("5G" reads 5; a pair without a leading digit reads 0).
// Components are pair / 255 taken in single precision; alpha is kept as given (within 0..1).
QColor colorWithStringForMac(const QString &hex, double alpha);
QColor colorWithStringForMac(const QString &hex);
