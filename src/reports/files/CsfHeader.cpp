#include "reports/files/CsfHeader.h"

#include <QtEndian>

#include <cstring>

namespace {

void putBigEndian32(char *at, quint32 value)
{
    qToBigEndian(value, at);
}

} // namespace

namespace CsfHeader {

QByteArray build(quint32 payloadLength, quint32 payloadCrc, qint64 creationMs)
{
    QByteArray header(Size, '\0');
    char *h = header.data();
    std::memcpy(h, "CorvaneShareFile", 16);
    h[16] = 0x00; // header length 128
    h[17] = char(0x80);
    h[18] = 0x10; // format bytes
    h[19] = 0x02;
    h[20] = 1; // zipped
    h[21] = 1; // complemented
    putBigEndian32(h + 22, payloadLength);
    h[26] = 0x00; // fixed 255
    h[27] = char(0xFF);
    putBigEndian32(h + 28, payloadCrc);
    h[32] = 0x02;
    h[33] = 0x01; // 01 00 00
    h[37] = 0x10; // 00 10 00
    h[40] = char(0xFF); // reserved 00 FF 00 00 00
    // Wraps every 49.7 days by design: the field only has room for the low half.
    putBigEndian32(h + 44, quint32(quint64(creationMs) & 0xFFFFFFFFu));
    // 48-79: an empty text field
    h[81] = char(0xFF); // reserved 00 FF 00 00, then zeros
    return header;
}

std::optional<Fields> read(QByteArrayView file)
{
    if (file.size() < Size)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uchar *>(file.data());
    Fields fields;
    fields.zipped = bytes[20];
    fields.complemented = bytes[21];
    fields.payloadLength = qFromBigEndian<quint32>(bytes + 22);
    return fields;
}

} // namespace CsfHeader
