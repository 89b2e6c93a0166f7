#include "reports/files/JsonShape.h"

#include <bit>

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
{
}

bool JsonShape::refuse(Excess excess, qint64 bound)
{
    m_excess = excess;
    m_exceededBound = bound;
    return false;
}

// Byte by byte: where a backslash may escape a quote, and for the last bytes of a piece.
bool JsonShape::addBytes(const char *at, const char *end)
{
    while (at < end) {
        const char c = *at++;
        if (m_inString) {
            if (m_escaped)
                m_escaped = false;
            else if (c == '\\')
                m_escaped = true;
            else if (c == '"')
                m_inString = false;
            continue;
        }
        switch (c) {
        case '"':
            m_inString = true;
            break;
        case ',':
        case ':':
            ++m_values;
            break;
        case '{':
        case '[':
            ++m_values;
            if (++m_containers > m_bounds.maxContainers)
                return refuse(Excess::Containers, m_bounds.maxContainers);
            if (++m_depth > m_bounds.maxDepth)
                return refuse(Excess::Depth, m_bounds.maxDepth);
            break;
        case '}':
        case ']':
            --m_depth;
            break;
        default:
            break;
        }
    }
    return true;
}

bool JsonShape::add(QByteArrayView bytes)
{
    if (m_excess != Excess::None)
        return false;
    const char *at = bytes.data();
    const char *const end = at + bytes.size();
    m_bytes += bytes.size();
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
        const quint64 inside = prefixXor(block.where('"')) ^ (m_inString ? ~quint64(0) : 0);
        m_inString = (inside >> 63) != 0;
        const quint64 outside = ~inside;
        const quint64 separators = (block.where(',') | block.where(':')) & outside;
        const quint64 opens = (block.where('{') | block.where('[')) & outside;
        const quint64 closes = (block.where('}') | block.where(']')) & outside;
        const int opened = std::popcount(opens);
        m_values += std::popcount(separators) + opened;
        m_containers += opened;
        if (m_containers > m_bounds.maxContainers)
            return refuse(Excess::Containers, m_bounds.maxContainers);
        if (closes == 0 && m_depth + opened <= m_bounds.maxDepth) {
            m_depth += opened;
            continue;
        }
        for (quint64 brackets = opens | closes; brackets != 0; brackets &= brackets - 1) {
            if ((opens >> std::countr_zero(brackets)) & 1) {
                if (++m_depth > m_bounds.maxDepth)
                    return refuse(Excess::Depth, m_bounds.maxDepth);
            } else {
                --m_depth;
            }
        }
    }
#endif
    if (!addBytes(at, end))
        return false;
    const qint64 valueBound = m_bounds.valueAllowance + m_bounds.valuesPerContainer * m_containers;
    if (m_values > valueBound)
        return refuse(Excess::Values, valueBound);
    const qint64 byteBound = m_bounds.byteAllowance + m_bounds.bytesPerValue * m_values;
    if (m_bytes > byteBound)
        return refuse(Excess::Bytes, byteBound);
    return true;
}
