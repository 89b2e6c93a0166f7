#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QtEndian>

// Random access to the objects of a binary property list ("bplist00") without building a
// tree: every object is parsed where it lies, when asked for, and every offset, count and
// reference is checked against the buffer first, so malformed input yields an error and
// never a read outside the data.
//
// libplist's parser is not used: it keeps no difference between 32- and 64-bit reals,
// which archives must keep, and it builds a node per object, too slow for a million records.
class BinaryPlistReader
{
public:
    enum class Type : quint8 {
        Null, Bool, Integer, Real, Real32, Date, Data, AsciiString, Utf16String, Uid, Array, Set,
        Dictionary
    };

    struct Object
    {
        Type type = Type::Null;
        quint64 count = 0;          // members (pairs for a dictionary), bytes or UTF-16 units
        const uchar *body = nullptr; // payload: string bytes, data bytes or member references
        bool boolean = false;
        qint64 integer = 0;         // Integer; also Uid (never negative)
        double real = 0;            // Real, Date
        float real32 = 0;

        bool isString() const { return type == Type::AsciiString || type == Type::Utf16String; }
        bool isContainer() const { return type == Type::Array || type == Type::Set || type == Type::Dictionary; }
    };

    // The data must outlive the reader. False, with a reason, when the header or the
    // trailer does not describe a consistent property list.
    bool open(const QByteArray &data, QString *error);

    quint64 objectCount() const { return m_objectCount; }
    quint64 topObject() const { return m_topObject; }

    bool read(quint64 ref, Object *out, QString *error) const;

    // Member `index` of an array or set; for a dictionary, keys come first (0..count-1),
    // then the values in the same order (count..2*count-1). The caller keeps index in range.
    quint64 memberRef(const Object &container, quint64 index) const
    {
        return bigEndian(container.body + index * quint64(m_refWidth), m_refWidth);
    }

    static QString string(const Object &o);
    static QByteArray data(const Object &o);
    static bool equals(const Object &o, QLatin1StringView text);

private:
    // Large archives are read reference by reference: the common widths take one load each.
    static quint64 bigEndian(const uchar *p, int width)
    {
        switch (width) {
        case 1: return p[0];
        case 2: return qFromBigEndian<quint16>(p);
        case 4: return qFromBigEndian<quint32>(p);
        case 8: return qFromBigEndian<quint64>(p);
        default: break;
        }
        quint64 v = 0;
        for (int i = 0; i < width; ++i)
            v = (v << 8) | p[i];
        return v;
    }

    const uchar *m_begin = nullptr;
    quint64 m_objectsEnd = 0; // objects lie in [8, m_objectsEnd)
    const uchar *m_offsetTable = nullptr;
    int m_offsetWidth = 0;
    int m_refWidth = 0;
    quint64 m_objectCount = 0;
    quint64 m_topObject = 0;
};
