/*
 * Inverts bytes in the caller's own buffer, or in a fresh copy through complemented().
 */
#include "reports/files/ByteComplement.h"

#include <cstring>

namespace ByteComplement {

void complementInPlace(QByteArray &bytes)
{
    // Non-const data() detaches first, so other QByteArrays sharing these bytes keep theirs.
    char *data = bytes.data();
    const qsizetype size = bytes.size();
    // Eight bytes at a time; the compiler vectorises the rest.
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        // memcpy works at any alignment, and inversion ignores byte order.
        std::memcpy(&word, data + i, 8);
        word = ~word;
        std::memcpy(data + i, &word, 8);
    }
    for (; i < size; ++i)
        data[i] = char(~uchar(data[i]));
}

QByteArray complemented(QByteArrayView bytes)
{
    QByteArray out(bytes.data(), bytes.size());
    complementInPlace(out);
    return out;
}

} // namespace ByteComplement
