#include "reports/files/JsonShape.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr qsizetype kBlock = 64;

// Bit i set where an odd number of the bits 0..i of `bits` are set: the positions from an
// opening quote up to the byte before its closing quote.
quint64 prefixXor(quint64 bits)
{
    bits ^= bits << 1;
    bits ^= bits << 2;
    bits ^= bits << 4;
    bits ^= bits << 8;
    bits ^= bits << 16;
    bits ^= bits << 32;
    return bits;
}

bool isStructural(char c)
{
    return c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == ':' || c == '"';
}

#if defined(__SSE2__)
// The 64 bytes of a block, and which of them are one character (bit i for byte i).
struct JsonBlock
{
    explicit JsonBlock(const char *bytes)
    {
        for (int i = 0; i < 4; ++i)
            lanes[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + 16 * i));
    }
    quint64 where(char c) const
    {
        const __m128i wanted = _mm_set1_epi8(c);
        quint64 bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= quint64(quint32(_mm_movemask_epi8(_mm_cmpeq_epi8(lanes[i], wanted))) & 0xFFFFu) << (16 * i);
        return bits;
    }
    __m128i lanes[4];
};
#endif

} // namespace

JsonShape::JsonShape(const Bounds &bounds)
    : m_bounds(bounds)
    , m_levels(size_t(std::max(bounds.maxDepth, 0)) + 1)
{
    for (const List &list : m_bounds.lists)
        m_longestListName = std::max<qint64>(m_longestListName, list.name.size());
}

bool JsonShape::refuse(Excess excess, qint64 bound)
{
    m_excess = excess;
    m_exceededBound = bound;
    return false;
}

int JsonShape::listNamed(const char *key, qsizetype length) const
{
    for (size_t i = 0; i < m_bounds.lists.size(); ++i) {
        const QByteArray &name = m_bounds.lists[i].name;
        if (name.size() == length && std::memcmp(name.constData(), key, size_t(length)) == 0)
            return int(i);
    }
    return -1;
}

bool JsonShape::open(bool object)
{
    ++m_values;
    if (++m_containers > m_bounds.maxContainers)
        return refuse(Excess::Containers, m_bounds.maxContainers);
    if (m_depth >= m_bounds.maxDepth)
        return refuse(Excess::Depth, m_bounds.maxDepth);
    const Level &parent = m_levels[size_t(m_depth)];
    Level level;
    level.object = object;
    level.entry = m_depth > 0 && !parent.object && parent.list >= 0;
    // Only the value of a member may be a list; an array in an array is an entry or no list.
    if (!object && m_depth > 0 && parent.object)
        level.list = m_pendingList;
    m_pendingList = -1;
    m_levels[size_t(++m_depth)] = level;
    m_expectKey = object;
    return true;
}

// One byte that gives the text its structure: a quote, or outside strings a bracket, a
// comma or a colon. `offset` is where it stands in the whole text.
bool JsonShape::token(char c, qint64 offset)
{
    if (c == '"' && m_inString) {
        m_inString = false;
        m_lastToken = offset;
        const qint64 length = offset - m_stringStart - 1;
        if (length > m_bounds.maxStringBytes)
            return refuse(Excess::String, m_bounds.maxStringBytes);
        if ((m_stringTotal += length) > m_bounds.maxStringTotal)
            return refuse(Excess::Strings, m_bounds.maxStringTotal);
        if (m_inKey) {
            m_inKey = false;
            m_pendingList = -1;
            if (length <= m_longestListName) {
                const qint64 start = m_stringStart + 1;
                if (start >= m_chunkOffset) {
                    m_pendingList = listNamed(m_chunk + (start - m_chunkOffset), qsizetype(length));
                } else {
                    // The name began in an earlier piece.
                    m_keyStart.append(m_chunk, qsizetype(offset - m_chunkOffset));
                    m_pendingList = listNamed(m_keyStart.constData(), m_keyStart.size());
                }
            }
        }
        return true;
    }
    if (offset - m_lastToken - 1 > m_bounds.maxGapBytes)
        return refuse(Excess::Gap, m_bounds.maxGapBytes);
    m_lastToken = offset;
    Level &level = m_levels[size_t(m_depth)];
    switch (c) {
    case '"':
        m_inString = true;
        m_stringStart = offset;
        m_inKey = m_expectKey && m_depth > 0 && level.object;
        m_expectKey = false;
        if (m_inKey)
            m_keyStart.clear();
        return true;
    case '{':
        return open(true);
    case '[':
        return open(false);
    case '}':
    case ']':
        if (m_depth > 0)
            --m_depth;
        m_expectKey = false;
        m_pendingList = -1;
        return true;
    case ':':
        ++m_values;
        if (m_depth > 0 && level.object) {
            const qint64 bound = level.entry ? m_bounds.maxEntryMembers : m_bounds.maxMembers;
            if (++level.count > bound)
                return refuse(Excess::Members, bound);
        }
        return true;
    case ',':
        ++m_values;
        m_pendingList = -1;
        if (m_depth > 0) {
            if (level.object) {
                m_expectKey = true;
            } else {
                // Entries are one more than the commas between them.
                const List *list = level.list >= 0 ? &m_bounds.lists[size_t(level.list)] : nullptr;
                const qint64 bound = list ? list->maxEntries : m_bounds.maxArrayEntries;
                if (++level.count >= bound)
                    return refuse(list && list->records ? Excess::Records : Excess::Entries, bound);
            }
        }
        return true;
    default:
        return true;
    }
}

// Byte by byte: where a backslash may escape a quote, and for the last bytes of a piece.
bool JsonShape::addBytes(const char *at, const char *end)
{
    for (; at < end; ++at) {
        const char c = *at;
        if (m_inString) {
            if (m_escaped)
                m_escaped = false;
            else if (c == '\\')
                m_escaped = true;
            else if (c == '"' && !token(c, m_chunkOffset + (at - m_chunk)))
                return false;
            continue;
        }
        if (isStructural(c) && !token(c, m_chunkOffset + (at - m_chunk)))
            return false;
    }
    return true;
}

// A member name still open at the end of a piece: its first bytes are kept for the next
// one, as far as a list's name could reach.
void JsonShape::keepKeyStart(const char *chunkEnd)
{
    const qint64 start = std::max(m_stringStart + 1, m_chunkOffset);
    if (m_bytes - (m_stringStart + 1) <= m_longestListName)
        m_keyStart.append(m_chunk + (start - m_chunkOffset), qsizetype(chunkEnd - m_chunk - (start - m_chunkOffset)));
}

bool JsonShape::add(QByteArrayView bytes)
{
    if (m_excess != Excess::None)
        return false;
    m_chunk = bytes.data();
    m_chunkOffset = m_bytes;
    m_bytes += bytes.size();
    if (m_bytes > m_bounds.maxBytes)
        return refuse(Excess::Bytes, m_bounds.maxBytes);
    const char *at = bytes.data();
    const char *const end = at + bytes.size();
#if defined(__SSE2__)
    // Sixty-four bytes at a time, with the quotes' positions telling which bytes lie inside
    // strings; a block with a backslash, whose quotes may be escaped, goes byte by byte.
    for (; end - at >= kBlock; at += kBlock) {
        const JsonBlock block(at);
        if (m_escaped || block.where('\\') != 0) {
            if (!addBytes(at, at + kBlock))
                return false;
            continue;
        }
        const quint64 quotes = block.where('"');
        const quint64 outside = ~(prefixXor(quotes) ^ (m_inString ? ~quint64(0) : 0));
        const quint64 structure = block.where(',') | block.where(':') | block.where('{') | block.where('[')
                                  | block.where('}') | block.where(']');
        const qint64 base = m_chunkOffset + (at - m_chunk);
        for (quint64 tokens = quotes | (structure & outside); tokens != 0; tokens &= tokens - 1) {
            const int i = std::countr_zero(tokens);
            if (!token(at[i], base + i))
                return false;
        }
    }
#endif
    if (!addBytes(at, end))
        return false;
    if (m_values > m_bounds.maxValues)
        return refuse(Excess::Values, m_bounds.maxValues);
    // What is still open at the end of the piece is bounded already.
    if (m_inString) {
        if (m_bytes - m_stringStart - 1 > m_bounds.maxStringBytes)
            return refuse(Excess::String, m_bounds.maxStringBytes);
        if (m_inKey)
            keepKeyStart(end);
    } else if (m_bytes - m_lastToken - 1 > m_bounds.maxGapBytes) {
        return refuse(Excess::Gap, m_bounds.maxGapBytes);
    }
    return true;
}
