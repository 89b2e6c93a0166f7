/*
 * Serialises property-list objects by appending each one's marker and payload to one buffer, while
 * a parallel list of offsets makes an object's reference the same as its position in that list.
 * Scalars are looked up by value first, so a repeat returns the reference already handed out.
 * Containers are appended with four-byte member slots, either complete or zeroed to be filled
 * later. finish() narrows those slots if the object count allows, adds the offset table and
 * trailer, and moves the buffer out, so it has to be the last call.
 */
#include "foundation/archive/BinaryPlistWriter.h"

#include <QtEndian>

#include <cstring>

namespace {

using PlistRef = BinaryPlistWriter::Ref;

// Marks a boolean or UID that has not been written yet; real references count up from 0.
constexpr PlistRef NoRef = PlistRef(-1);
// Width of member references until the object count is known.
constexpr int WideRef = 4;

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

// Fills the bytes from the last to the first and drops whatever does not fit: 0x1234 at width 2
// gives 12 34, at width 4 gives 00 00 12 34. The width may be at most 8.
void appendBigEndian(QByteArray &out, quint64 v, int width)
{
    char bytes[8];
    for (int i = width - 1; i >= 0; --i) {
        bytes[i] = char(v & 0xFFu);
        v >>= 8;
    }
    out.append(bytes, width);
}

// Markers store a size as a power of two, so widths 1, 2, 4 and 8 become 0, 1, 2 and 3.
int log2Width(int width)
{
    return width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
}

// The high half names the kind and the low half is left for a count or width; False and True are
// complete markers by themselves.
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

void appendMarker(QByteArray &out, quint8 kind, quint64 count)
{
    // 15 in the low half announces that the count follows as an integer object, so only counts up
    // to 14 fit directly. An array of 3 starts with A3, one of 300 with AF 11 01 2C.
    if (count < 15) {
        out.append(char(kind | quint8(count)));
        return;
    }
    out.append(char(kind | 0x0F));
    const int width = unsignedWidth(count);
    out.append(char(Int | log2Width(width)));
    appendBigEndian(out, count, width);
}

// Bytes of a container's marker and count, as appendMarker() writes them.
int markerSize(quint64 count)
{
    // The 2 covers the marker and the marker of the count's integer, so 300 members take 4 bytes.
    // Must stay in step with appendMarker(), as fillDictionary() finds its first slot this way.
    return count < 15 ? 1 : 2 + unsignedWidth(count);
}

// The reference is cut to the width without a check, so the caller picks a width that holds every
// reference.
void putRef(char *p, PlistRef r, int width)
{
    if (width == 1)
        *p = char(r);
    else if (width == 2)
        qToBigEndian<quint16>(quint16(r), p);
    else
        qToBigEndian<quint32>(r, p);
}

} // namespace

BinaryPlistWriter::BinaryPlistWriter()
    : m_out("bplist00", 8)
{
    m_bools[0] = m_bools[1] = NoRef;
}

PlistRef BinaryPlistWriter::begin()
{
    // Records the current end of the buffer as the object's offset, so it must run before the
    // object's first byte is appended.
    m_offsets.push_back(quint64(m_out.size()));
    return PlistRef(m_offsets.size() - 1);
}

PlistRef BinaryPlistWriter::addBool(bool v)
{
    PlistRef &slot = m_bools[v ? 1 : 0];
    if (slot == NoRef) {
        slot = begin();
        m_out.append(char(v ? True : False));
    }
    return slot;
}

PlistRef BinaryPlistWriter::addInteger(qint64 v)
{
    auto it = m_integers.constFind(v);
    if (it != m_integers.constEnd())
        return *it;
    const PlistRef ref = begin();
    // Negative numbers are only readable as the signed 8-byte form.
    const int width = v < 0 ? 8 : unsignedWidth(quint64(v));
    // 200 becomes 10 C8, while -1 becomes 13 and eight FF bytes.
    m_out.append(char(Int | log2Width(width)));
    appendBigEndian(m_out, quint64(v), width);
    m_integers.insert(v, ref);
    return ref;
}

PlistRef BinaryPlistWriter::addReal(double v)
{
    // Looked up by bit pattern, not by value: 0.0 and -0.0 stay separate objects, and a NaN, which
    // never equals itself, is still found again.
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    auto it = m_reals.constFind(bits);
    if (it != m_reals.constEnd())
        return *it;
    const PlistRef ref = begin();
    m_out.append(char(Real | 3));
    appendBigEndian(m_out, bits, 8);
    m_reals.insert(bits, ref);
    return ref;
}

PlistRef BinaryPlistWriter::addReal32(float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Has its own table apart from the doubles, so the same number added in both widths gives two
    // objects and neither changes width.
    auto it = m_reals32.constFind(bits);
    if (it != m_reals32.constEnd())
        return *it;
    const PlistRef ref = begin();
    m_out.append(char(Real | 2));
    appendBigEndian(m_out, bits, 4);
    m_reals32.insert(bits, ref);
    return ref;
}

PlistRef BinaryPlistWriter::addString(const QString &v)
{
    auto it = m_strings.constFind(v);
    if (it != m_strings.constEnd())
        return *it;
    const PlistRef ref = begin();
    bool ascii = true;
    // A single character from 0x80 up turns the whole string into UTF-16.
    for (QChar c : v) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        appendMarker(m_out, Ascii, quint64(v.size()));
        m_out.append(v.toLatin1());
    } else {
        // The count is in UTF-16 units, not bytes: "é" is written as 61 00 E9.
        appendMarker(m_out, Utf16, quint64(v.size()));
        const qsizetype start = m_out.size();
        m_out.resize(start + v.size() * 2);
        qToBigEndian<quint16>(v.utf16(), v.size(), m_out.data() + start);
    }
    m_strings.insert(v, ref);
    return ref;
}

PlistRef BinaryPlistWriter::addData(const QByteArray &v)
{
    auto it = m_data.constFind(v);
    if (it != m_data.constEnd())
        return *it;
    const PlistRef ref = begin();
    appendMarker(m_out, Data, quint64(v.size()));
    m_out.append(v);
    m_data.insert(v, ref);
    return ref;
}

PlistRef BinaryPlistWriter::addUid(quint64 v)
{
    if (v < m_uids.size() && m_uids[size_t(v)] != NoRef)
        return m_uids[size_t(v)];
    // The table is indexed by the UID itself, so its size follows the largest value. At least
    // doubling it keeps UIDs added in rising order from reallocating each time.
    if (v >= m_uids.size())
        m_uids.resize(std::max<size_t>(size_t(v) + 1, m_uids.size() * 2), NoRef);
    const PlistRef ref = begin();
    const int width = unsignedWidth(v);
    // The low half holds the width minus one, not its power of two as for integers: UID 300 is 81
    // 01 2C.
    m_out.append(char(Uid | (width - 1)));
    appendBigEndian(m_out, v, width);
    m_uids[size_t(v)] = ref;
    return ref;
}

// `count` is the number of references written, `pairs` the number put in the marker; they differ
// for dictionaries, where two pairs mean four references under D2.
PlistRef BinaryPlistWriter::addContainer(quint8 marker, const PlistRef *members, size_t count, size_t pairs)
{
    const PlistRef ref = begin();
    appendMarker(m_out, marker, pairs);
    const qsizetype start = m_out.size();
    m_out.resize(start + qsizetype(count) * WideRef);
    char *p = m_out.data() + start;
    for (size_t i = 0; i < count; ++i, p += WideRef)
        putRef(p, members ? members[i] : 0, WideRef);
    return ref;
}

PlistRef BinaryPlistWriter::addArray(const std::vector<PlistRef> &members)
{
    return addContainer(Array, members.data(), members.size(), members.size());
}

PlistRef BinaryPlistWriter::addDictionary(const std::vector<PlistRef> &members)
{
    return addContainer(Dict, members.data(), members.size(), members.size() / 2);
}

PlistRef BinaryPlistWriter::reserveDictionary(quint32 pairs)
{
    return addContainer(Dict, nullptr, size_t(pairs) * 2, pairs);
}

void BinaryPlistWriter::fillDictionary(PlistRef slot, const std::vector<PlistRef> &members)
{
    const quint64 pairs = members.size() / 2;
    // The slot's start is worked out from the new members, so their number must match the reserved
    // one. The slots must also still be four bytes wide, as they are until finish().
    char *p = m_out.data() + m_offsets[slot] + markerSize(pairs);
    Q_ASSERT(uchar(m_out[qsizetype(m_offsets[slot])]) >> 4 == Dict >> 4);
    for (PlistRef r : members) {
        putRef(p, r, WideRef);
        p += WideRef;
    }
}

// Rewrites every container's references `refWidth` bytes wide, moving each object down to
// close the gaps. Objects only ever move towards the start, so one forward pass suffices.
void BinaryPlistWriter::compactReferences(int refWidth)
{
    char *data = m_out.data();
    const size_t count = m_offsets.size();
    quint64 to = m_offsets.empty() ? quint64(m_out.size()) : m_offsets[0];
    for (size_t i = 0; i < count; ++i) {
        const quint64 from = m_offsets[i];
        // The next offset is still the old one, because the loop has rewritten entries only up to
        // this one.
        const quint64 end = i + 1 < count ? m_offsets[i + 1] : quint64(m_out.size());
        m_offsets[i] = to;
        const uchar marker = uchar(data[from]);
        const int high = marker >> 4;
        // Only arrays and dictionaries hold references; other objects move as a block, with
        // memmove because the old and new ranges can overlap.
        if (high != (Array >> 4) && high != (Dict >> 4)) {
            std::memmove(data + to, data + from, size_t(end - from));
            to += end - from;
            continue;
        }
        quint64 header = 1;
        if ((marker & 0x0F) == 0x0F)
            header += 1 + (quint64(1) << (uchar(data[from + 1]) & 0x0F));
        // The slots are still four bytes wide, so the length gives the number of references, keys
        // and values together.
        const quint64 members = (end - from - header) / WideRef;
        std::memmove(data + to, data + from, size_t(header));
        to += header;
        for (quint64 m = 0; m < members; ++m) {
            // Read before anything is written for this member; the narrower output never overtakes
            // the input.
            const PlistRef r = qFromBigEndian<quint32>(data + from + header + m * WideRef);
            putRef(data + to, r, refWidth);
            to += quint64(refWidth);
        }
    }
    m_out.truncate(qsizetype(to));
}

QByteArray BinaryPlistWriter::finish(PlistRef top)
{
    const quint64 count = m_offsets.size();
    // 255 objects still get one-byte references, 256 already get two. With two, an array of three
    // shrinks from 13 bytes to 7.
    const int refWidth = count <= 0xFFu ? 1 : count <= 0xFFFFu ? 2 : WideRef;
    if (refWidth != WideRef)
        compactReferences(refWidth);

    const quint64 tableOffset = quint64(m_out.size());
    // Offsets rise with the references, so the last one decides the width; it is taken after
    // compaction, which lowers them.
    const int offsetWidth = unsignedWidth(m_offsets.empty() ? 0 : m_offsets.back());
    m_out.reserve(m_out.size() + qsizetype(count) * offsetWidth + 32);
    for (quint64 o : m_offsets)
        appendBigEndian(m_out, o, offsetWidth);

    // The trailer is 32 bytes: six zeros, the two widths and three eight-byte numbers.
    m_out.append(QByteArray(6, '\0'));
    m_out.append(char(offsetWidth));
    m_out.append(char(refWidth));
    appendBigEndian(m_out, count, 8);
    appendBigEndian(m_out, top, 8);
    appendBigEndian(m_out, tableOffset, 8);
    m_offsets = {};
    return std::move(m_out);
}
