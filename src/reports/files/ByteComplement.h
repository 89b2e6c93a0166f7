#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The CSF payload transform: every bit of every byte inverted (b becomes 255 - b). Applying
// it twice gives the bytes back, so the same operation stores and restores.
namespace ByteComplement {

inline constexpr quint8 byte(quint8 b)
{
    return quint8(~b);
}

QByteArray complemented(QByteArrayView bytes);
// In place, for a buffer the caller owns.
void complementInPlace(QByteArray &bytes);

} // namespace ByteComplement
