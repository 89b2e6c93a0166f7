#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

// What a JSON text will build once parsed, counted from its bytes as they come in: deflate
// packs a repetitive text a thousand to one, so a small file can hold a document whose
// values alone take gigabytes to build. Counting first lets a reader refuse such a text
// while it is still being inflated, long before the parser builds anything.
//
// Every bound is either local (one string, one object, one array, the bytes between two
// tokens) or a total that only grows as the text is read, so a text is refused as soon as it
// passes one, and whether it passes does not depend on the order its members stand in.
//
// Values are counted by what precedes them: an object or array by its opening bracket,
// every member name and every value after the first in its container by the comma or colon
// before it. Strings are skipped (escapes included), so brackets and commas inside them do
// not count. The count bounds the parser's work; whether the text is valid JSON is still
// the parser's to say.
class JsonShape
{
public:
    // An array that may be long: the value of a member of this name, anywhere.
    struct List
    {
        QByteArray name;
        qint64 maxEntries = 0;
        // Passing its bound counts as too many records rather than too many entries.
        bool records = false;
        // Bytes of a string that is a member name or value of one of its entries; 0 for the
        // bound of every string.
        qint64 maxEntryStringBytes = 0;
        // Where its entries may be cut is noted (slices()), when it is a member of the top
        // object.
        bool sliced = false;
    };

    struct Bounds
    {
        // Objects and arrays in the whole text.
        qint64 maxContainers = 0;
        // Values and member names in the whole text.
        qint64 maxValues = 0;
        // Bytes of the whole text.
        qint64 maxBytes = 0;
        // Objects and arrays inside one another.
        int maxDepth = 0;
        // Bytes of one string or member name as written (escapes included; a byte-order mark
        // that opens it counts as the raw mark's three bytes, however written), and of all of
        // them (a list may allow its entries' strings more).
        qint64 maxStringBytes = 0;
        qint64 maxStringTotal = 0;
        // Bytes between two tokens that are no strings: whitespace, a number, true, false, null.
        qint64 maxGapBytes = 0;
        // Members of one object; of an object that is an entry of a list.
        qint64 maxMembers = 0;
        qint64 maxEntryMembers = 0;
        // Entries of an array that is no list.
        qint64 maxArrayEntries = 0;
        std::vector<List> lists;
        // Bytes a slice of a sliced list takes at least.
        qint64 sliceBytes = 1 << 20;
    };

    // Where the entries of the sliced list lie: its brackets, and commas between two of its
    // entries, each at least a slice's bytes after the one before, so that a reader may
    // parse it a slice at a time. Only a list that is a member of the top object is noted;
    // `lists` counts such lists (with more than one, a reader parses the text whole).
    struct Slices
    {
        qint64 open = -1;  // offset of its opening bracket
        qint64 close = -1; // offset of the bracket that closed it
        char closer = 0;   // that bracket: ']' unless the text is no valid JSON
        std::vector<qint64> cuts;
        int lists = 0;
    };

    enum class Excess { None, Containers, Values, Depth, Bytes, String, Strings, Gap, Members, Entries, Records };

    explicit JsonShape(const Bounds &bounds);

    // Takes the next bytes of the text. False once the text so far holds more than the
    // bounds allow (and for every call after that).
    bool add(QByteArrayView bytes);

    // Which bound the text went beyond; None while it keeps within them.
    Excess excess() const { return m_excess; }
    // The bound that was passed (the number of objects and arrays, values, levels, bytes,
    // members or entries allowed).
    qint64 exceededBound() const { return m_exceededBound; }

    qint64 values() const { return m_values; }
    qint64 containers() const { return m_containers; }
    qint64 stringBytes() const { return m_stringTotal; }
    // Bytes of the text taken so far.
    qint64 bytes() const { return m_bytes; }
    // What the text says of the sliced list, once its bracket has closed.
    const Slices &slices() const { return m_slices; }
    // Entries of the closed arrays of the list `list` (index into the bounds' lists), all
    // of its name together, as their commas tell: an estimate for a progress display, an
    // array of blanks counting one.
    qint64 listEntries(int list) const { return m_listEntries.at(size_t(list)); }

private:
    struct Level
    {
        bool object = false;
        bool entry = false;   // an entry of a list
        int list = -1;        // index into the bounds' lists for a list array, else -1
        bool sliced = false;  // the sliced list
        qint64 count = 0;     // members of an object, commas of an array
        qint64 maxString = 0; // bytes of a string at this level
        qint64 opened = 0;    // offset of the opening bracket of a list
    };

    bool addBytes(const char *at, const char *end);
    bool addBlock(const char *at);
    bool segment(quint64 mask, quint64 quotes, quint64 inside, quint64 colons, quint64 commas, qint64 base);
    bool token(char c, qint64 offset);
    bool closeString(qint64 offset);
    void openingMark(qint64 contentStart);
    void continueOpeningMark();
    void creditOpeningMark();
    bool open(bool object);
    bool refuse(Excess excess, qint64 bound);
    void closeList(const Level &level, char closer, qint64 offset);
    void noteCut(qint64 comma);
    bool countMembers(Level &level, qint64 colons);
    bool countEntries(Level &level, qint64 commas);
    void rememberString(qint64 contentStart, qint64 length);
    const char *lastString() const;
    int listNamed(const char *name, qsizetype length) const;

    Bounds m_bounds;
    // Sixty-four bytes at a time hold whole only the strings and gaps shorter than a block.
    bool m_blockwise = false;
    // The piece being read: where its first byte stands in the text.
    const char *m_chunk = nullptr;
    const char *m_chunkEnd = nullptr;
    qint64 m_chunkOffset = 0;

    bool m_inString = false;
    bool m_escaped = false;
    // The first bytes of the string being read, where the last piece ended before they
    // showed whether it opens with the escape "\ufeff" (m_markHeld of them, none or more;
    // -1 when nothing waits).
    char m_markHead[6] = {};
    int m_markHeld = -1;
    qint64 m_stringStart = 0;   // offset of the opening quote of the string being read
    qint64 m_stringBound = 0;   // the bytes it may take
    qint64 m_lastToken = -1;    // offset of the last quote or structural byte outside strings
    // The last string closed (where its content starts in the text, and its length), when it
    // is short enough to be a list's name: an array that opens as a member's value is that
    // member's. Its bytes are copied only when the piece they lie in ends.
    qint64 m_lastStringStart = 0;
    qint64 m_lastStringLength = -1;
    char m_lastString[32] = {};
    bool m_lastStringCopied = false;
    // The first bytes of a short string that began in an earlier piece.
    QByteArray m_partial;
    qint64 m_partialStart = -1;
    qint64 m_longestListName = 0;

    std::vector<Level> m_levels;
    int m_depth = 0;
    qint64 m_values = 0;
    qint64 m_containers = 0;
    qint64 m_bytes = 0;
    qint64 m_stringTotal = 0;
    Excess m_excess = Excess::None;
    qint64 m_exceededBound = 0;
    Slices m_slices;
    std::vector<qint64> m_listEntries;
};
