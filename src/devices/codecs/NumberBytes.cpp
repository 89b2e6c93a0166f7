/*
 * Reads and writes the integers, scaled decimals and bit fields of the loggers' buffers. Each
 * access first passes the bounds check in fits, then goes through byteAt or put, which handle one
 * unsigned byte at a time. Scaled integer writes run through scaled, and decimal writes through
 * wholeSteps; both end in truncateToInt32, so an out-of-range product saturates before it is cut
 * to the field's width. Decimal reads end in singleToDecimal. No state is kept between calls.
 */
#include "devices/codecs/NumberBytes.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace NumberBytes {

namespace {

bool fits(QByteArrayView buf, qsizetype at, qsizetype width)
{
    // Comparing width with the space left, rather than at + width with the size, cannot overflow
    // for a huge offset; at <= size has to be tested first so that the space left is not negative.
    return at >= 0 && width >= 0 && at <= buf.size() && width <= buf.size() - at;
}

quint8 byteAt(QByteArrayView buf, qsizetype at)
{
    return static_cast<quint8>(buf[at]);
}

void put(QByteArray &buf, qsizetype at, quint32 value)
{
    // The mask lets callers pass a value that is only shifted, such as s >> 16, without cutting it
    // themselves.
    buf[at] = static_cast<char>(value & 0xFFu);
}

// The logger's "integer value" of a number: its low 32 bits as a signed integer.
qint32 asInt32(qint64 v)
{
    // Higher bits are dropped, not saturated: 2^32 + 5 becomes 5.
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(v)));
}

qint32 scaled(qint64 value, float multiple)
{
    // The wrap to 32 bits comes before the multiplication and saturation after it. A delay of 600
    // s with a factor of 0.1 gives 60.
    return truncateToInt32(static_cast<float>(asInt32(value)) * multiple);
}

} // namespace

qint32 truncateToInt32(float value)
{
    if (std::isnan(value))
        return 0;
    // The bound is 2^31 because a float can hold it exactly, which it cannot do for the largest
    // qint32, 2^31 - 1.
    if (value >= 2147483648.0f)
        return std::numeric_limits<qint32>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(value);
}

double singleToDecimal(float value)
{
    if (!std::isfinite(value))
        return static_cast<double>(value);
    char text[64];
    // Without a precision argument to_chars writes the shortest text that reads back as the same
    // float. Parsing that text as a double gives 25.3, where widening 25.3f directly would give
    // about 25.2999992.
    const auto written = std::to_chars(text, text + sizeof text, value);
    double result = 0.0;
    std::from_chars(text, written.ptr, result);
    return result;
}

std::optional<qint64> unsignedByte(QByteArrayView buf, qsizetype at)
{
    if (!fits(buf, at, 1))
        return std::nullopt;
    return byteAt(buf, at);
}

std::optional<qint64> signedByte(QByteArrayView buf, qsizetype at)
{
    if (!fits(buf, at, 1))
        return std::nullopt;
    return static_cast<qint8>(byteAt(buf, at));
}

std::optional<qint64> unsignedBE16(QByteArrayView buf, qsizetype at)
{
    if (!fits(buf, at, 2))
        return std::nullopt;
    return (qint64(byteAt(buf, at)) << 8) | byteAt(buf, at + 1);
}

std::optional<qint64> signedBE16(QByteArrayView buf, qsizetype at)
{
    const auto u = unsignedBE16(buf, at);
    if (!u)
        return std::nullopt;
    // The narrowing gives bit 15 its meaning as a sign: 0xFFF6 is read as 65526 and becomes -10.
    return static_cast<qint16>(static_cast<quint16>(*u));
}

std::optional<qint64> bits(QByteArrayView buf, qsizetype at, int startBit, int len)
{
    if (!fits(buf, at, 1) || startBit < 0 || startBit > 7 || len <= 0)
        return std::nullopt;
    // Byte 0xB4 with startBit 2 and len 3 is shifted to 0x2D and masked with 7, which gives 5.
    // Positions above bit 7 read as 0.
    return (byteAt(buf, at) >> startBit) & ((1u << len) - 1u);
}

std::optional<qint64> byteWithInt(QByteArrayView buf, qsizetype at)
{
    if (!fits(buf, at, 4))
        return std::nullopt;
    const quint32 v = (quint32(byteAt(buf, at)) << 24) | (quint32(byteAt(buf, at + 1)) << 16)
        | (quint32(byteAt(buf, at + 2)) << 8) | quint32(byteAt(buf, at + 3));
    return static_cast<qint32>(v);
}

std::optional<qint64> ToIntWithlowBuf(QByteArrayView buf, qsizetype lowAt, qsizetype highAt)
{
    if (!fits(buf, lowAt, 2) || !fits(buf, highAt, 2))
        return std::nullopt;
    // Both halves are big-endian in themselves, so only their places in the buffer are free; they
    // need not be adjacent.
    const quint32 v = (quint32(byteAt(buf, highAt)) << 24) | (quint32(byteAt(buf, highAt + 1)) << 16)
        | (quint32(byteAt(buf, lowAt)) << 8) | quint32(byteAt(buf, lowAt + 1));
    return static_cast<qint32>(v);
}

std::optional<double> fromTwoByteOfFloat(QByteArrayView buf, qsizetype at, bool firstIsSymbol)
{
    if (!fits(buf, at, 2))
        return std::nullopt;
    const quint8 b0 = byteAt(buf, at);
    const quint8 b1 = byteAt(buf, at + 1);
    qint32 v = 0;
    // Bytes 0x80 0x69 are -105 here and so -10.5, while two's complement would make them -32663.
    // With the top bit clear both forms agree, so the other branch serves positive values too.
    if (firstIsSymbol && (b0 & 0x80))
        v = -((qint32(b0 & 0x7F) << 8) | b1);
    else
        v = static_cast<qint16>(static_cast<quint16>((b0 << 8) | b1));
    return singleToDecimal(static_cast<float>(v) / 10.0f);
}

std::optional<qint64> fromTwoByteOfInt(QByteArrayView buf, qsizetype at, float multiple)
{
    const auto v = signedBE16(buf, at);
    if (!v)
        return std::nullopt;
    return truncateToInt32(static_cast<float>(*v) * multiple);
}

void intToFourByte(const std::optional<qint64> &value, QByteArray &buf, qsizetype at, float multiple)
{
    if (!value || !fits(buf, at, 4))
        return;
    const quint32 s = static_cast<quint32>(scaled(*value, multiple));
    put(buf, at, s >> 24);
    put(buf, at + 1, s >> 16);
    put(buf, at + 2, s >> 8);
    put(buf, at + 3, s);
}

void intToFourLowByte(const std::optional<qint64> &value, QByteArray &buf, qsizetype at, float multiple)
{
    if (!value || !fits(buf, at, 2))
        return;
    const quint32 s = static_cast<quint32>(scaled(*value, multiple));
    put(buf, at, s >> 24);
    put(buf, at + 1, s >> 16);
}

void intToFourHighByte(const std::optional<qint64> &value, QByteArray &buf, qsizetype at, float multiple)
{
    // The offset names the start of the whole four-byte field, but only its last two bytes are
    // checked and written.
    if (!value || !fits(buf, at + 2, 2))
        return;
    const quint32 s = static_cast<quint32>(scaled(*value, multiple));
    put(buf, at + 2, s >> 8);
    put(buf, at + 3, s);
}

void intToTwoByte(const std::optional<qint64> &value, QByteArray &buf, qsizetype at, float multiple)
{
    if (!value || !fits(buf, at, 2))
        return;
    const quint32 s = static_cast<quint32>(scaled(*value, multiple)) & 0xFFFFu;
    put(buf, at, s >> 8);
    put(buf, at + 1, s);
}

namespace {

// The value in whole steps of 1/multiple, cut toward zero as the loggers expect. A value that
// is a whole number of steps but came out of single-precision arithmetic (a Fahrenheit limit
// turned into Celsius: 35.6 F is 1.9999998 C) sits a hair below its step and is taken as that
// step, not the one below it.
qint32 wholeSteps(float value, float multiple)
{
    // The product is taken in double so that the distance to the nearest step is not hidden by a
    // second rounding. With 19.99999 the nearest step is 20 and the gap is below 0.001, so 20 is
    // stored; 25.7 is too far from 26 and is cut to 25.
    const double scaled = static_cast<double>(value) * static_cast<double>(multiple);
    const double nearest = std::round(scaled);
    if (std::abs(scaled - nearest) < 1e-3)
        return truncateToInt32(static_cast<float>(nearest));
    return truncateToInt32(value * multiple);
}

} // namespace

void floatToTwoByte(const std::optional<double> &value, QByteArray &buf, qsizetype at, float multiple,
                    bool firstIsSymbol)
{
    if (!value || !fits(buf, at, 2))
        return;
    const float f = static_cast<float>(*value);
    // The negated test also sends not-a-number and negative zero this way, and both are stored as
    // 0.
    if (!firstIsSymbol || !(f < 0.0f)) {
        const quint32 s = static_cast<quint32>(wholeSteps(f, multiple)) & 0xFFFFu;
        put(buf, at, s >> 8);
        put(buf, at + 1, s);
        return;
    }
    // Widening to 64 bits before the minus keeps the smallest qint32 negatable, as it has no
    // positive 32-bit counterpart. A value of -10.5 with a factor of 10 has magnitude 105 and is
    // stored as 0x80 0x69.
    const quint32 magnitude = static_cast<quint32>(-static_cast<qint64>(wholeSteps(f, multiple))) & 0xFFFFu;
    put(buf, at, (magnitude >> 8) | 0x80u);
    put(buf, at + 1, magnitude);
}

void intToByte(const std::optional<qint64> &value, QByteArray &buf, qsizetype at)
{
    if (!value || !fits(buf, at, 1))
        return;
    put(buf, at, static_cast<quint32>(asInt32(*value)));
}

quint8 getZeroMask(int startBit, int len)
{
    // Starts from all ones and flips each position of the field once, so startBit 2 and len 3 give
    // 0xE3.
    quint32 mask = 0xFF;
    for (int i = 0; i < len; ++i) {
        const int bit = startBit + i;
        if (bit >= 0 && bit < 8)
            mask ^= (1u << bit);
    }
    return static_cast<quint8>(mask);
}

void intToBits(const std::optional<qint64> &value, QByteArray &buf, qsizetype at, int startBit, int len)
{
    if (!value || !fits(buf, at, 1) || startBit < 0 || startBit > 7 || len <= 0 || len > 8)
        return;
    // The value is cut before it is shifted, so excess high bits cannot reach neighbouring fields.
    // Storing 5 at startBit 2 with len 3 in a byte of 0xFF keeps 0xE3, adds 0x14 and gives 0xF7.
    const quint32 field = (static_cast<quint32>(asInt32(*value)) & ((1u << len) - 1u)) << startBit;
    const quint32 kept = byteAt(buf, at) & getZeroMask(startBit, len);
    put(buf, at, (kept | field) & 0xFFu);
}

} // namespace NumberBytes
