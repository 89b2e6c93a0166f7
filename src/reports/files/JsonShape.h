#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// What a JSON text will build once parsed, counted from its bytes as they come in: deflate
// packs a repetitive text a thousand to one, so a small file can hold a document whose
// values alone take gigabytes to build. Counting first lets a reader refuse such a text
// while it is still being inflated, long before the parser builds anything.
//
// Values are counted by what precedes them: an object or array by its opening bracket,
// every member name and every value after the first in its container by the comma or colon
// before it. Strings are skipped (escapes included), so brackets and commas inside them do
// not count. The count bounds the parser's work; whether the text is valid JSON is still
// the parser's to say.
class JsonShape
{
public:
    struct Bounds
    {
        // Objects and arrays in the whole text.
        qint64 maxContainers = 0;
        // Values and member names: an allowance, and so many more per object or array.
        qint64 valueAllowance = 0;
        qint64 valuesPerContainer = 0;
        // Bytes of text: an allowance, and so many more per value (whitespace, names, digits).
        qint64 byteAllowance = 0;
        qint64 bytesPerValue = 0;
        // Objects and arrays inside one another.
        int maxDepth = 0;
    };

    enum class Excess { None, Containers, Values, Depth, Bytes };

    explicit JsonShape(const Bounds &bounds);

    // Takes the next bytes of the text. False once the text so far holds more than the
    // bounds allow (and for every call after that).
    bool add(QByteArrayView bytes);

    // Which bound the text went beyond; None while it keeps within them.
    Excess excess() const { return m_excess; }
    // The bound that was passed (the number of objects and arrays, values, levels or bytes
    // allowed when it was).
    qint64 exceededBound() const { return m_exceededBound; }

    qint64 values() const { return m_values; }
    qint64 containers() const { return m_containers; }

private:
    bool addBytes(const char *at, const char *end);
    bool refuse(Excess excess, qint64 bound);

    Bounds m_bounds;
    bool m_inString = false;
    bool m_escaped = false;
    int m_depth = 0;
    qint64 m_values = 0;
    qint64 m_containers = 0;
    qint64 m_bytes = 0;
    Excess m_excess = Excess::None;
    qint64 m_exceededBound = 0;
};
