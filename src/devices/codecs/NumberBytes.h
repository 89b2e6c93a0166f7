#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Number forms of the loggers' byte buffers: big-endian integers, tenths in two's complement
// or sign-magnitude, durations in units of ten seconds, and bit fields inside one byte.
//
// Readers take the whole buffer and an offset and give nothing when the field does not lie
// wholly inside it. Writers do nothing for an absent value or a field outside the buffer,
// and change no byte or bit outside their field.
//
// Scaled values follow the loggers' own single-precision arithmetic (a factor of 0.1 turns
// 15 s into 1, a 2^24 + 1 count becomes 2^24), because that is what the loggers expect.
namespace NumberBytes {

std::optional<qint64> unsignedByte(QByteArrayView buf, qsizetype at);
std::optional<qint64> signedByte(QByteArrayView buf, qsizetype at);
std::optional<qint64> unsignedBE16(QByteArrayView buf, qsizetype at);
std::optional<qint64> signedBE16(QByteArrayView buf, qsizetype at);
// `len` bits of one byte from `startBit` (bit 0 = least significant).
std::optional<qint64> bits(QByteArrayView buf, qsizetype at, int startBit, int len);

// Signed big-endian 32-bit value.
std::optional<qint64> byteWithInt(QByteArrayView buf, qsizetype at);
// A signed 32-bit count whose upper half lies at highAt and lower half at lowAt.
std::optional<qint64> ToIntWithlowBuf(QByteArrayView buf, qsizetype lowAt, qsizetype highAt);
// Tenths: sign-magnitude when firstIsSymbol and the top bit is set, else two's complement.
std::optional<double> fromTwoByteOfFloat(QByteArrayView buf, qsizetype at, bool firstIsSymbol);
// Signed BE16 times `multiple` in single precision, truncated (factor 10: ten-second units).
std::optional<qint64> fromTwoByteOfInt(QByteArrayView buf, qsizetype at, float multiple);

// BE32 of the scaled value.
void intToFourByte(const std::optional<qint64> &value, QByteArray &buf, qsizetype at, float multiple);
// Upper 16 bits of the scaled value into bytes at, at+1.
void intToFourLowByte(const std::optional<qint64> &value, QByteArray &buf, qsizetype at, float multiple);
// Lower 16 bits of the scaled value into bytes at+2, at+3.
void intToFourHighByte(const std::optional<qint64> &value, QByteArray &buf, qsizetype at, float multiple);
// BE16 of the scaled value, cut to 16 bits.
void intToTwoByte(const std::optional<qint64> &value, QByteArray &buf, qsizetype at, float multiple);
// Tenths as BE16 (two's complement) or, with firstIsSymbol and a negative value, sign-magnitude.
void floatToTwoByte(const std::optional<double> &value, QByteArray &buf, qsizetype at, float multiple,
                    bool firstIsSymbol);
// The value cut to 8 bits.
void intToByte(const std::optional<qint64> &value, QByteArray &buf, qsizetype at);

// All ones except `len` bits from `startBit` (bits above 7 have no effect).
quint8 getZeroMask(int startBit, int len);
// The value cut to `len` bits, stored from `startBit`; bits falling above bit 7 are lost.
void intToBits(const std::optional<qint64> &value, QByteArray &buf, qsizetype at, int startBit, int len);
inline void intToOneBit(const std::optional<qint64> &v, QByteArray &buf, qsizetype at, int startBit) { intToBits(v, buf, at, startBit, 1); }
inline void intToTwoBit(const std::optional<qint64> &v, QByteArray &buf, qsizetype at, int startBit) { intToBits(v, buf, at, startBit, 2); }
inline void intToThreeBit(const std::optional<qint64> &v, QByteArray &buf, qsizetype at, int startBit) { intToBits(v, buf, at, startBit, 3); }
inline void intToFourBit(const std::optional<qint64> &v, QByteArray &buf, qsizetype at, int startBit) { intToBits(v, buf, at, startBit, 4); }
inline void intToFiveBit(const std::optional<qint64> &v, QByteArray &buf, qsizetype at, int startBit) { intToBits(v, buf, at, startBit, 5); }

// The shortest decimal that reproduces a single-precision value (25.3f gives 25.3), so that
// values the loggers compute in single precision read as the decimals they stand for.
double singleToDecimal(float value);

// Truncation toward zero to a 32-bit integer, saturating instead of undefined behaviour;
// not-a-number gives 0.
qint32 truncateToInt32(float value);

} // namespace NumberBytes
