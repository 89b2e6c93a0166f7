#include "reports/files/JsonShape.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The baseline x86-64 has no instruction that counts bits: the counts of every block (values,
// members, bytes of text) went through a library call each, a tenth of the time this takes.
// The block counter is built twice, with the instruction and without, and the loader picks.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__)
#define SHAPE_WITH_POPCNT __attribute__((target_clones("popcnt", "default")))
#else
#define SHAPE_WITH_POPCNT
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
// The 64 bytes of a block, and which of them are one character (bit i for byte i). Written
// out lane by lane: the compiler keeps loops over the four lanes as loops.
struct JsonBlock
{
    explicit JsonBlock(const char *bytes)
        : a(_mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes)))
        , b(_mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + 16)))
        , c(_mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + 32)))
        , d(_mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + 48)))
    {
    }
    static quint64 bitsOf(__m128i ma, __m128i mb, __m128i mc, __m128i md)
    {
        return quint64(quint32(_mm_movemask_epi8(ma))) | quint64(quint32(_mm_movemask_epi8(mb))) << 16
               | quint64(quint32(_mm_movemask_epi8(mc))) << 32 | quint64(quint32(_mm_movemask_epi8(md))) << 48;
    }
    quint64 where(char wanted) const
    {
        const __m128i w = _mm_set1_epi8(wanted);
        return bitsOf(_mm_cmpeq_epi8(a, w), _mm_cmpeq_epi8(b, w), _mm_cmpeq_epi8(c, w), _mm_cmpeq_epi8(d, w));
    }
    // Whether any byte is `wanted`.
    bool has(char wanted) const
    {
        const __m128i w = _mm_set1_epi8(wanted);
        const __m128i any = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, w), _mm_cmpeq_epi8(b, w)),
                                         _mm_or_si128(_mm_cmpeq_epi8(c, w), _mm_cmpeq_epi8(d, w)));
        return _mm_movemask_epi8(any) != 0;
    }
    // The brackets: "[" and "]" are "{" and "}" without the bit 0x20, which no other byte is.
    quint64 brackets() const
    {
        const auto bracket = [](__m128i lane) {
            const __m128i folded = _mm_or_si128(lane, _mm_set1_epi8(0x20));
            return _mm_or_si128(_mm_cmpeq_epi8(folded, _mm_set1_epi8('{')), _mm_cmpeq_epi8(folded, _mm_set1_epi8('}')));
        };
        return bitsOf(bracket(a), bracket(b), bracket(c), bracket(d));
    }
    __m128i a, b, c, d;
};
#endif

} // namespace

JsonShape::JsonShape(const Bounds &bounds)
    : m_bounds(bounds)
    , m_levels(size_t(std::max(bounds.maxDepth, 0)) + 1)
{
    qint64 shortestString = m_bounds.maxStringBytes;
    for (List &list : m_bounds.lists) {
        m_longestListName = std::max<qint64>(m_longestListName, list.name.size());
        if (list.maxEntryStringBytes <= 0)
            list.maxEntryStringBytes = m_bounds.maxStringBytes;
        shortestString = std::min(shortestString, list.maxEntryStringBytes);
    }
    m_longestListName = std::min<qint64>(m_longestListName, qint64(sizeof m_lastString));
    m_blockwise = shortestString >= kBlock && m_bounds.maxGapBytes >= kBlock;
    m_levels.front().maxString = m_bounds.maxStringBytes;
    m_listEntries.assign(m_bounds.lists.size(), 0);
}

bool JsonShape::refuse(Excess excess, qint64 bound)
{
    m_excess = excess;
    m_exceededBound = bound;
    return false;
}

int JsonShape::listNamed(const char *name, qsizetype length) const
{
    for (size_t i = 0; i < m_bounds.lists.size(); ++i) {
        const QByteArray &list = m_bounds.lists[i].name;
        if (list.size() == length && std::memcmp(list.constData(), name, size_t(length)) == 0)
            return int(i);
    }
    return -1;
}

void JsonShape::rememberString(qint64 contentStart, qint64 length)
{
    m_lastStringLength = length <= m_longestListName ? length : -1;
    m_lastStringStart = contentStart;
    m_lastStringCopied = false;
    if (m_lastStringLength < 0 || contentStart >= m_chunkOffset)
        return;
    // It began in an earlier piece, whose bytes are gone: those were kept.
    const qsizetype kept = m_partial.size();
    if (m_partialStart != contentStart || kept > length) {
        m_lastStringLength = -1;
        return;
    }
    std::memcpy(m_lastString, m_partial.constData(), size_t(kept));
    std::memcpy(m_lastString + kept, m_chunk, size_t(length - kept));
    m_lastStringCopied = true;
}

const char *JsonShape::lastString() const
{
    return m_lastStringCopied ? m_lastString : m_chunk + (m_lastStringStart - m_chunkOffset);
}

bool JsonShape::countMembers(Level &level, qint64 colons)
{
    const qint64 bound = level.entry ? m_bounds.maxEntryMembers : m_bounds.maxMembers;
    if ((level.count += colons) > bound)
        return refuse(Excess::Members, bound);
    return true;
}

bool JsonShape::countEntries(Level &level, qint64 commas)
{
    // Entries are one more than the commas between them.
    const List *list = level.list >= 0 ? &m_bounds.lists[size_t(level.list)] : nullptr;
    const qint64 bound = list ? list->maxEntries : m_bounds.maxArrayEntries;
    if ((level.count += commas) >= bound)
        return refuse(list && list->records ? Excess::Records : Excess::Entries, bound);
    return true;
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
    level.maxString = level.entry ? m_bounds.lists[size_t(parent.list)].maxEntryStringBytes : m_bounds.maxStringBytes;
    // Only a member's value may be a list: the member's name is the string closed last.
    if (!object && m_depth > 0 && parent.object && m_lastStringLength >= 0)
        level.list = listNamed(lastString(), qsizetype(m_lastStringLength));
    level.sliced = level.list >= 0 && m_depth == 1 && m_bounds.lists[size_t(level.list)].sliced;
    m_levels[size_t(++m_depth)] = level;
    return true;
}

void JsonShape::closeList(const Level &level, char closer, qint64 offset)
{
    m_listEntries[size_t(level.list)] += level.count + (offset - level.opened > 1 ? 1 : 0);
    if (level.sliced && m_slices.lists == 1) {
        m_slices.close = offset;
        m_slices.closer = closer;
    }
}

void JsonShape::noteCut(qint64 comma)
{
    const qint64 last = m_slices.cuts.empty() ? m_slices.open : m_slices.cuts.back();
    if (m_slices.lists == 1 && comma - last >= m_bounds.sliceBytes)
        m_slices.cuts.push_back(comma);
}

bool JsonShape::closeString(qint64 offset)
{
    m_inString = false;
    m_lastToken = offset;
    const qint64 length = offset - m_stringStart - 1;
    if (length > m_stringBound)
        return refuse(Excess::String, m_stringBound);
    rememberString(m_stringStart + 1, length);
    return true;
}

// A structural byte outside strings: a quote that opens one, a bracket, a comma or a colon.
// `offset` is where it stands in the whole text.
bool JsonShape::token(char c, qint64 offset)
{
    if (offset - m_lastToken - 1 > m_bounds.maxGapBytes)
        return refuse(Excess::Gap, m_bounds.maxGapBytes);
    m_lastToken = offset;
    Level &level = m_levels[size_t(m_depth)];
    switch (c) {
    case '"':
        m_inString = true;
        m_stringStart = offset;
        m_stringBound = level.maxString;
        openingMark(offset + 1);
        return true;
    case '{':
        return open(true);
    case '[': {
        if (!open(false))
            return false;
        Level &opened = m_levels[size_t(m_depth)];
        opened.opened = offset;
        if (opened.sliced && ++m_slices.lists == 1)
            m_slices.open = offset;
        return true;
    }
    case '}':
    case ']':
        if (m_depth > 0) {
            if (level.list >= 0)
                closeList(level, c, offset);
            --m_depth;
        }
        return true;
    case ':':
        ++m_values;
        return m_depth == 0 || !level.object || countMembers(level, 1);
    case ',':
        ++m_values;
        if (level.sliced)
            noteCut(offset);
        return m_depth == 0 || level.object || countEntries(level, 1);
    default:
        return true;
    }
}

// A byte-order mark that opens a string is written as its escape "\ufeff", six bytes, where
// the raw mark takes three: Qt's reader drops a raw mark there, so this program writes every
// such mark escaped, whatever the file it came from wrote. Counted as the raw mark, a text
// that passes the bounds as another program wrote it passes them as this one writes it.
// Looked for once, where the string opens (`contentStart`); the bytes a piece ends before
// all six are seen are kept until the next piece.
namespace {

constexpr char kMarkEscape[] = "\\ufeff";
constexpr int kMarkEscapeBytes = 6;

// How many of `bytes` (at most six) agree with the escape from its start; the hexadecimal
// digits in either case.
int markEscapeMatched(const char *bytes, qsizetype count)
{
    const int n = int(std::min<qsizetype>(count, kMarkEscapeBytes));
    for (int i = 0; i < n; ++i) {
        const char c = i >= 2 ? char(bytes[i] | 0x20) : bytes[i];
        if (c != kMarkEscape[i])
            return i;
    }
    return n;
}

} // namespace

void JsonShape::openingMark(qint64 contentStart)
{
    m_markHeld = -1;
    const qsizetype available = qsizetype(m_chunkOffset + (m_chunkEnd - m_chunk) - contentStart);
    const char *const bytes = m_chunk + (contentStart - m_chunkOffset);
    const int matched = markEscapeMatched(bytes, available);
    if (matched == kMarkEscapeBytes) {
        creditOpeningMark();
    } else if (matched == available) {
        // The piece ends inside what may still be the escape.
        std::memcpy(m_markHead, bytes, size_t(matched));
        m_markHeld = matched;
    }
}

void JsonShape::creditOpeningMark()
{
    m_stringBound += 3;
    m_stringTotal -= 3;
}

// The rest of an escape a string opened with at the end of the last piece.
void JsonShape::continueOpeningMark()
{
    const int held = m_markHeld;
    m_markHeld = -1;
    const qsizetype available = m_chunkEnd - m_chunk;
    const int wanted = kMarkEscapeBytes - held;
    char head[kMarkEscapeBytes];
    std::memcpy(head, m_markHead, size_t(held));
    const int taken = int(std::min<qsizetype>(available, wanted));
    std::memcpy(head + held, m_chunk, size_t(taken));
    const int matched = markEscapeMatched(head, held + taken);
    if (matched == kMarkEscapeBytes) {
        creditOpeningMark();
    } else if (matched == held + taken) {
        std::memcpy(m_markHead, head, size_t(matched));
        m_markHeld = matched;
    }
}

// Byte by byte: where a backslash may escape a quote, and for the last bytes of a piece.
bool JsonShape::addBytes(const char *at, const char *end)
{
    for (; at < end; ++at) {
        const char c = *at;
        if (m_inString) {
            if (m_escaped) {
                m_escaped = false;
            } else if (c == '\\') {
                m_escaped = true;
            } else if (c == '"') {
                if (!closeString(m_chunkOffset + (at - m_chunk)))
                    return false;
                continue;
            }
            ++m_stringTotal;
            continue;
        }
        if (isStructural(c) && !token(c, m_chunkOffset + (at - m_chunk)))
            return false;
    }
    return true;
}

#if defined(__SSE2__)
namespace {

int highestBit(quint64 bits)
{
    return 63 - std::countl_zero(bits);
}

} // namespace

// The bytes of a block between two brackets (`mask`), all at one level: counted from the
// positions of their quotes, colons and commas at once. Strings and gaps that begin and end
// inside the block are shorter than it, and so within their bounds.
// Inlined into addBlock(), so that it counts with the instruction addBlock() is built for.
[[gnu::always_inline]] inline bool JsonShape::segment(quint64 mask, quint64 quotes, quint64 inside, quint64 colons,
                                                     quint64 commas, qint64 base)
{
    quotes &= mask;
    inside &= mask;
    colons &= mask;
    commas &= mask;
    const quint64 tokens = quotes | colons | commas;
    if (tokens == 0)
        return true;
    if (m_inString) {
        // The first token closes the string that began before.
        const qint64 length = base + std::countr_zero(quotes) - m_stringStart - 1;
        if (length > m_stringBound)
            return refuse(Excess::String, m_stringBound);
    } else if (base + std::countr_zero(tokens) - m_lastToken - 1 > m_bounds.maxGapBytes) {
        return refuse(Excess::Gap, m_bounds.maxGapBytes);
    }
    m_values += std::popcount(colons | commas);
    Level &level = m_levels[size_t(m_depth)];
    if (m_depth > 0) {
        if (level.object ? !countMembers(level, std::popcount(colons)) : !countEntries(level, std::popcount(commas)))
            return false;
        if (level.sliced && commas)
            noteCut(base + highestBit(commas));
    }
    // Only the last string closed here may name a list: a bracket ends the segment.
    if (const quint64 closes = quotes & ~inside) {
        const int close = highestBit(closes);
        const quint64 opensBefore = quotes & inside & ((quint64(1) << close) - 1);
        const qint64 contentStart = opensBefore ? base + highestBit(opensBefore) + 1 : m_stringStart + 1;
        rememberString(contentStart, base + close - contentStart);
    }
    m_lastToken = base + highestBit(tokens);
    m_inString = (inside >> highestBit(mask)) & 1;
    if (m_inString) {
        m_stringStart = base + highestBit(quotes);
        m_stringBound = level.maxString;
        openingMark(m_stringStart + 1);
    }
    return true;
}

// Sixty-four bytes, with the quotes' positions telling which bytes lie inside strings; a
// block with a backslash, whose quotes may be escaped, goes byte by byte.
SHAPE_WITH_POPCNT bool JsonShape::addBlock(const char *at)
{
    const JsonBlock block(at);
    if (m_escaped || block.has('\\'))
        return addBytes(at, at + kBlock);
    const quint64 quotes = block.where('"');
    const quint64 inside = prefixXor(quotes) ^ (m_inString ? ~quint64(0) : 0);
    const quint64 outside = ~inside;
    const quint64 colons = block.where(':') & outside;
    const quint64 commas = block.where(',') & outside;
    const quint64 brackets = block.brackets() & outside;
    m_stringTotal += std::popcount(inside & ~quotes);
    const qint64 base = m_chunkOffset + (at - m_chunk);
    int from = 0;
    for (quint64 rest = brackets;; rest &= rest - 1) {
        const int to = rest ? std::countr_zero(rest) : 64;
        if (to > from) {
            const quint64 below = to == 64 ? ~quint64(0) : (quint64(1) << to) - 1;
            if (!segment(below & ~((quint64(1) << from) - 1), quotes, inside, colons, commas, base))
                return false;
        }
        if (!rest)
            return true;
        if (!token(at[to], base + to))
            return false;
        from = to + 1;
    }
}
#endif

bool JsonShape::add(QByteArrayView bytes)
{
    if (m_excess != Excess::None)
        return false;
    m_chunk = bytes.data();
    m_chunkEnd = m_chunk + bytes.size();
    m_chunkOffset = m_bytes;
    if (m_markHeld >= 0 && m_inString)
        continueOpeningMark();
    m_bytes += bytes.size();
    if (m_bytes > m_bounds.maxBytes)
        return refuse(Excess::Bytes, m_bounds.maxBytes);
    const char *at = bytes.data();
    const char *const end = at + bytes.size();
#if defined(__SSE2__)
    if (m_blockwise) {
        for (; end - at >= kBlock; at += kBlock) {
            if (!addBlock(at))
                return false;
        }
    }
#endif
    if (!addBytes(at, end))
        return false;
    if (m_values > m_bounds.maxValues)
        return refuse(Excess::Values, m_bounds.maxValues);
    if (m_stringTotal > m_bounds.maxStringTotal)
        return refuse(Excess::Strings, m_bounds.maxStringTotal);
    // The bytes of the last string closed go with the piece.
    if (m_lastStringLength >= 0 && !m_lastStringCopied) {
        std::memcpy(m_lastString, lastString(), size_t(m_lastStringLength));
        m_lastStringCopied = true;
    }
    // What is still open at the end of the piece is bounded already.
    if (m_inString) {
        const qint64 contentStart = m_stringStart + 1;
        if (m_bytes - contentStart > m_stringBound)
            return refuse(Excess::String, m_stringBound);
        // A short one's first bytes are kept: it may be a list's name.
        if (m_bytes - contentStart <= m_longestListName) {
            if (m_partialStart != contentStart) {
                m_partial.clear();
                m_partialStart = contentStart;
            }
            const qint64 from = std::max(contentStart, m_chunkOffset);
            m_partial.append(m_chunk + (from - m_chunkOffset), qsizetype(m_bytes - from));
        }
    } else if (m_bytes - m_lastToken - 1 > m_bounds.maxGapBytes) {
        return refuse(Excess::Gap, m_bounds.maxGapBytes);
    }
    return true;
}
