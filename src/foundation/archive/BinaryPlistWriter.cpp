#include "foundation/archive/BinaryPlistWriter.h"

#include <QtEndian>

#include <cstring>

namespace {

// Bytes needed to hold `v` as an unsigned big-endian number: 1, 2, 4 or 8.
int unsignedWidth(quint64 v)
{
    if (v <= 0xFFu)
        return 1;
    if (v <= 0xFFFFu)
        return 2;
    if (v <= 0xFFFFFFFFu)
        return 4;
    return 8;
}

void appendBigEndian(QByteArray &out, quint64 v, int width)
{
    char bytes[8];
    for (int i = width - 1; i >= 0; --i) {
        bytes[i] = char(v & 0xFFu);
        v >>= 8;
    }
    out.append(bytes, width);
}

int log2Width(int width)
{
    return width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
}

enum Marker : quint8 {
    False = 0x08,
    True = 0x09,
    Int = 0x10,
    Real = 0x20,
    Data = 0x40,
    Ascii = 0x50,
    Utf16 = 0x60,
    Uid = 0x80,
    Array = 0xA0,
    Dict = 0xD0,
};

} // namespace

BinaryPlistWriter::BinaryPlistWriter()
{
    m_bools[0] = m_bools[1] = Ref(-1);
}

BinaryPlistWriter::Ref BinaryPlistWriter::beginScalar()
{
    const Ref ref = Ref(m_objects.size());
    m_objects.push_back({Shape::Scalar, 0, quint64(m_scalars.size()), 0});
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::endScalar(Ref ref)
{
    Entry &e = m_objects[ref];
    e.size = quint32(quint64(m_scalars.size()) - e.offset);
    return ref;
}

void BinaryPlistWriter::appendMarker(QByteArray &out, quint8 kind, quint64 count) const
{
    if (count < 15) {
        out.append(char(kind | quint8(count)));
        return;
    }
    out.append(char(kind | 0x0F));
    const int width = unsignedWidth(count);
    out.append(char(Int | log2Width(width)));
    appendBigEndian(out, count, width);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addBool(bool v)
{
    Ref &slot = m_bools[v ? 1 : 0];
    if (slot == Ref(-1)) {
        slot = beginScalar();
        m_scalars.append(char(v ? True : False));
        endScalar(slot);
    }
    return slot;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addInteger(qint64 v)
{
    auto it = m_integers.constFind(v);
    if (it != m_integers.constEnd())
        return *it;
    const Ref ref = beginScalar();
    // Negative numbers are only readable as the signed 8-byte form.
    const int width = v < 0 ? 8 : unsignedWidth(quint64(v));
    m_scalars.append(char(Int | log2Width(width)));
    appendBigEndian(m_scalars, quint64(v), width);
    m_integers.insert(v, ref);
    return endScalar(ref);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addReal(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    auto it = m_reals.constFind(bits);
    if (it != m_reals.constEnd())
        return *it;
    const Ref ref = beginScalar();
    m_scalars.append(char(Real | 3));
    appendBigEndian(m_scalars, bits, 8);
    m_reals.insert(bits, ref);
    return endScalar(ref);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addReal32(float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    auto it = m_reals32.constFind(bits);
    if (it != m_reals32.constEnd())
        return *it;
    const Ref ref = beginScalar();
    m_scalars.append(char(Real | 2));
    appendBigEndian(m_scalars, bits, 4);
    m_reals32.insert(bits, ref);
    return endScalar(ref);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addString(const QString &v)
{
    auto it = m_strings.constFind(v);
    if (it != m_strings.constEnd())
        return *it;
    const Ref ref = beginScalar();
    bool ascii = true;
    for (QChar c : v) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        appendMarker(m_scalars, Ascii, quint64(v.size()));
        m_scalars.append(v.toLatin1());
    } else {
        appendMarker(m_scalars, Utf16, quint64(v.size()));
        const qsizetype start = m_scalars.size();
        m_scalars.resize(start + v.size() * 2);
        qToBigEndian<quint16>(v.utf16(), v.size(), m_scalars.data() + start);
    }
    m_strings.insert(v, ref);
    return endScalar(ref);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addData(const QByteArray &v)
{
    auto it = m_data.constFind(v);
    if (it != m_data.constEnd())
        return *it;
    const Ref ref = beginScalar();
    appendMarker(m_scalars, Data, quint64(v.size()));
    m_scalars.append(v);
    m_data.insert(v, ref);
    return endScalar(ref);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addUid(quint64 v)
{
    auto it = m_uids.constFind(v);
    if (it != m_uids.constEnd())
        return *it;
    const Ref ref = beginScalar();
    const int width = unsignedWidth(v);
    m_scalars.append(char(Uid | (width - 1)));
    appendBigEndian(m_scalars, v, width);
    m_uids.insert(v, ref);
    return endScalar(ref);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addContainer(Shape shape, const std::vector<Ref> &members)
{
    const Ref ref = Ref(m_objects.size());
    const quint32 count = quint32(shape == Shape::Dictionary ? members.size() / 2 : members.size());
    m_objects.push_back({shape, count, quint64(m_members.size()), 0});
    m_members.insert(m_members.end(), members.begin(), members.end());
    return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::addArray(const std::vector<Ref> &members)
{
    return addContainer(Shape::Array, members);
}

BinaryPlistWriter::Ref BinaryPlistWriter::addDictionary(const std::vector<Ref> &members)
{
    return addContainer(Shape::Dictionary, members);
}

BinaryPlistWriter::Ref BinaryPlistWriter::reserve()
{
    const Ref ref = Ref(m_objects.size());
    m_objects.push_back({Shape::Dictionary, 0, 0, 0});
    return ref;
}

void BinaryPlistWriter::fillDictionary(Ref slot, const std::vector<Ref> &members)
{
    Entry &e = m_objects[slot];
    e.count = quint32(members.size() / 2);
    e.offset = quint64(m_members.size());
    m_members.insert(m_members.end(), members.begin(), members.end());
}

QByteArray BinaryPlistWriter::finish(Ref top) const
{
    const quint64 count = m_objects.size();
    const int refWidth = count <= 0xFFu ? 1 : count <= 0xFFFFu ? 2 : 4;

    QByteArray out;
    out.reserve(qsizetype(8 + m_scalars.size() + m_members.size() * refWidth + count * 10 + 32));
    out.append("bplist00", 8);

    std::vector<quint64> offsets;
    offsets.reserve(count);
    for (const Entry &e : m_objects) {
        offsets.push_back(quint64(out.size()));
        if (e.shape == Shape::Scalar) {
            out.append(m_scalars.constData() + e.offset, e.size);
            continue;
        }
        const bool dict = e.shape == Shape::Dictionary;
        appendMarker(out, dict ? Dict : Array, e.count);
        const quint64 members = dict ? quint64(e.count) * 2 : e.count;
        const qsizetype start = out.size();
        out.resize(start + qsizetype(members) * refWidth);
        char *p = out.data() + start;
        for (quint64 i = 0; i < members; ++i, p += refWidth) {
            const Ref r = m_members[e.offset + i];
            if (refWidth == 1)
                *p = char(r);
            else if (refWidth == 2)
                qToBigEndian<quint16>(quint16(r), p);
            else
                qToBigEndian<quint32>(r, p);
        }
    }

    const quint64 tableOffset = quint64(out.size());
    const int offsetWidth = unsignedWidth(offsets.empty() ? 0 : offsets.back());
    for (quint64 o : offsets)
        appendBigEndian(out, o, offsetWidth);

    out.append(QByteArray(6, '\0'));
    out.append(char(offsetWidth));
    out.append(char(refWidth));
    appendBigEndian(out, count, 8);
    appendBigEndian(out, top, 8);
    appendBigEndian(out, tableOffset, 8);
    return out;
}
