/*
 * Decodes a binary property list one object at a time, straight from the caller's buffer. open()
 * checks the header and trailer and notes where the offset table lies; read() looks a reference up
 * in that table, decodes the marker byte and fills an Object. Numbers, dates and UIDs are decoded
 * at once, while strings, data and containers leave only a pointer to their bytes and a count,
 * which string(), data() and equals() work from. The bytes given to open() must therefore stay in
 * place and unchanged while the reader or its objects are in use. read() needs a successful open()
 * first.
 */
#include "foundation/archive/BinaryPlistReader.h"

#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QtEndian>

#include <cstring>

namespace {
constexpr quint64 HeaderSize = 8;
constexpr quint64 TrailerSize = 32;

void fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
}
} // namespace

bool BinaryPlistReader::open(const QByteArray &data, QString *error)
{
    const quint64 size = quint64(data.size());
    // The smallest file accepted has 42 bytes: the header, one byte of object, one byte of offset
    // table and the trailer. The size is tested first so that the comparison has 8 bytes to look
    // at.
    if (size < HeaderSize + 1 + 1 + TrailerSize || std::memcmp(data.constData(), "bplist00", 8) != 0) {
        fail(error, localizedString(QStringLiteral("不是二进制属性列表")));
        return false;
    }
    m_begin = reinterpret_cast<const uchar *>(data.constData());
    const uchar *trailer = m_begin + size - TrailerSize;
    // The widths of a table entry and of a reference are single bytes; the object count, the top
    // object and the table's offset follow as 8-byte big-endian numbers.
    m_offsetWidth = trailer[6];
    m_refWidth = trailer[7];
    m_objectCount = bigEndian(trailer + 8, 8);
    m_topObject = bigEndian(trailer + 16, 8);
    const quint64 tableOffset = bigEndian(trailer + 24, 8);
    if (m_offsetWidth < 1 || m_offsetWidth > 8 || m_refWidth < 1 || m_refWidth > 8) {
        fail(error, localizedString(QStringLiteral("属性列表结尾的整数宽度无效")));
        return false;
    }
    const quint64 tableEnd = size - TrailerSize;
    // Dividing the room by the entry width, rather than multiplying the count, keeps a huge count
    // from overflowing. Once this holds, every reference below the count has its whole table entry
    // in front of the trailer, and read() relies on that.
    if (m_objectCount == 0 || m_topObject >= m_objectCount || tableOffset <= HeaderSize
        || tableOffset > tableEnd || m_objectCount > (tableEnd - tableOffset) / quint64(m_offsetWidth)) {
        fail(error, localizedString(QStringLiteral("属性列表结尾不一致或数据被截断")));
        return false;
    }
    m_objectsEnd = tableOffset;
    m_offsetTable = m_begin + tableOffset;
    return true;
}

bool BinaryPlistReader::read(quint64 ref, Object *out, QString *error) const
{
    if (ref >= m_objectCount) {
        fail(error, localizedFormat(QStringLiteral("属性列表引用%@超出范围"), {ref}));
        return false;
    }
    const quint64 offset = bigEndian(m_offsetTable + ref * quint64(m_offsetWidth), m_offsetWidth);
    // Objects must start between the header and the offset table, so at least the marker byte can
    // be read.
    if (offset < HeaderSize || offset >= m_objectsEnd) {
        fail(error, localizedFormat(QStringLiteral("属性列表对象%@位于数据之外"), {ref}));
        return false;
    }
    const auto truncated = [&] {
        fail(error, localizedFormat(QStringLiteral("属性列表对象%@被截断"), {ref}));
        return false;
    };
    const auto invalid = [&] {
        fail(error, localizedFormat(QStringLiteral("属性列表对象%@的类型未知"), {ref}));
        return false;
    };

    quint64 pos = offset;
    const uchar marker = m_begin[pos++];
    // The high half of the marker gives the type, the low half a size, a count or a constant.
    const int high = marker >> 4;
    const int low = marker & 0x0F;
    *out = Object();

    // The count of a string, data or container: in the marker, or an integer after it.
    quint64 count = quint64(low);
    // A low half of 15 means that the count follows as an integer object of its own. The bytes
    // 0x5F 0x10 0x14 start an ASCII string of 20 characters, while 0x53 starts one of 3.
    const bool counted = high == 0x4 || high == 0x5 || high == 0x6 || high == 0xA || high == 0xC || high == 0xD;
    if (counted && low == 0x0F) {
        if (pos >= m_objectsEnd)
            return truncated();
        const uchar intMarker = m_begin[pos++];
        // The integer's width is a power of two, and only 1, 2, 4 and 8 bytes are accepted, as the
        // count must fit in 64 bits.
        if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3)
            return invalid();
        const int width = 1 << (intMarker & 0x0F);
        if (m_objectsEnd - pos < quint64(width))
            return truncated();
        count = bigEndian(m_begin + pos, width);
        pos += quint64(width);
    }
    // Each step above keeps pos at or below m_objectsEnd, so this cannot wrap around. The cases
    // below compare with it before they accept a body.
    const quint64 available = m_objectsEnd - pos;
    const uchar *body = m_begin + pos;
    out->body = body;
    out->count = count;

    switch (high) {
    case 0x0:
        if (low == 0x0)
            out->type = Type::Null;
        else if (low == 0x8 || low == 0x9) {
            out->type = Type::Bool;
            out->boolean = low == 0x9;
        } else
            return invalid();
        return true;
    case 0x1: {
        if (low > 4)
            return invalid();
        const quint64 width = quint64(1) << low;
        if (available < width)
            return truncated();
        out->type = Type::Integer;
        if (width == 16) {
            // Written for values beyond the signed range: accept it only when it fits.
            const quint64 upper = bigEndian(body, 8);
            const quint64 lower = bigEndian(body + 8, 8);
            // The upper half must only extend the sign of the lower. -1 has all bits set in both
            // halves and is accepted; 2^63, with an upper half of 0, is refused.
            const bool fits = (upper == 0 && lower <= quint64(INT64_MAX))
                || (upper == ~quint64(0) && lower > quint64(INT64_MAX));
            if (!fits) {
                fail(error, localizedFormat(QStringLiteral("属性列表整数%@超出64位"), {ref}));
                return false;
            }
            out->integer = qint64(lower);
        } else {
            // 1, 2 and 4 bytes are unsigned; 8 bytes are two's complement.
            out->integer = qint64(bigEndian(body, int(width)));
        }
        return true;
    }
    case 0x2:
        if (low == 2) {
            if (available < 4)
                return truncated();
            out->type = Type::Real32;
            out->real32 = qFromBigEndian<float>(body);
            out->real = double(out->real32);
            return true;
        }
        if (low == 3) {
            if (available < 8)
                return truncated();
            out->type = Type::Real;
            out->real = qFromBigEndian<double>(body);
            return true;
        }
        return invalid();
    case 0x3:
        if (low != 3)
            return invalid();
        if (available < 8)
            return truncated();
        out->type = Type::Date;
        out->real = qFromBigEndian<double>(body);
        return true;
    case 0x4:
    case 0x5:
        if (available < count)
            return truncated();
        out->type = high == 0x4 ? Type::Data : Type::AsciiString;
        return true;
    case 0x6:
        // The count is in UTF-16 units of two bytes; halving the room avoids an overflow from
        // doubling the count.
        if (available / 2 < count)
            return truncated();
        out->type = Type::Utf16String;
        return true;
    case 0x8: {
        // The low half is the width less one, so 0x80 has one byte and 0x83 has four.
        const quint64 width = quint64(low) + 1;
        if (width > 8)
            return invalid();
        if (available < width)
            return truncated();
        const quint64 v = bigEndian(body, int(width));
        // UIDs are handed out in a signed field, so a larger value would turn negative.
        if (v > quint64(INT64_MAX))
            return invalid();
        out->type = Type::Uid;
        out->integer = qint64(v);
        return true;
    }
    case 0xA:
    case 0xC:
    case 0xD: {
        // A dictionary holds a key reference and a value reference for each entry: with 2-byte
        // references, 3 entries need 12 bytes. Only the room is checked here; a member's reference
        // is checked when it is read itself.
        const quint64 perMember = quint64(m_refWidth) * (high == 0xD ? 2 : 1);
        if (available / perMember < count)
            return truncated();
        out->type = high == 0xA ? Type::Array : high == 0xC ? Type::Set : Type::Dictionary;
        return true;
    }
    default:
        return invalid();
    }
}

// Expects an object filled by a successful read(), which has checked the count against the buffer.
// Types other than strings give an empty string.
QString BinaryPlistReader::string(const Object &o)
{
    if (o.type == Type::AsciiString)
        return QString::fromLatin1(reinterpret_cast<const char *>(o.body), qsizetype(o.count));
    if (o.type != Type::Utf16String)
        return {};
    QString s(qsizetype(o.count), Qt::Uninitialized);
    // Converts the units straight into the string's own storage, which was left uninitialized
    // because each unit is overwritten.
    qFromBigEndian<quint16>(o.body, qsizetype(o.count), s.data());
    return s;
}

// The type is not checked, so the caller must have seen Type::Data first.
QByteArray BinaryPlistReader::data(const Object &o)
{
    return QByteArray(reinterpret_cast<const char *>(o.body), qsizetype(o.count));
}

// Compares in place, without building a QString. Text stored in either encoding can match, and any
// other type is unequal.
bool BinaryPlistReader::equals(const Object &o, QLatin1StringView text)
{
    if (o.type == Type::AsciiString)
        return o.count == quint64(text.size()) && std::memcmp(o.body, text.data(), size_t(o.count)) == 0;
    if (o.type == Type::Utf16String && o.count == quint64(text.size())) {
        for (quint64 i = 0; i < o.count; ++i) {
            // The cast to uchar keeps characters above 0x7F from being sign-extended: 0xE9 must
            // become 0x00E9, not 0xFFE9.
            if (qFromBigEndian<quint16>(o.body + 2 * i) != quint16(uchar(text[qsizetype(i)].toLatin1())))
                return false;
        }
        return true;
    }
    return false;
}
