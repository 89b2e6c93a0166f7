#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

// Writes a binary property list ("bplist00") object by object. Scalars are written once per
// distinct value, as the platform's writer does, so that repeated keys, numbers and UIDs in
// large keyed archives cost one reference each. Containers refer to objects added before
// them, or to slots reserved and filled later.
//
// libplist is not used for writing: it picks the width of a real by itself (a 64-bit value
// that fits 32 bits comes out as 32-bit), and its node tree is several times slower than this
// flat table on archives of a million objects.
class BinaryPlistWriter
{
public:
    using Ref = quint32;

    BinaryPlistWriter();

    Ref addBool(bool v);
    Ref addInteger(qint64 v);
    Ref addReal(double v);
    Ref addReal32(float v);
    Ref addString(const QString &v);
    Ref addData(const QByteArray &v);
    Ref addUid(quint64 v);
    Ref addArray(const std::vector<Ref> &members);
    // `members` holds the keys first, then the values in the same order.
    Ref addDictionary(const std::vector<Ref> &members);

    // A slot for a container whose members are only known later; fill it before finish().
    Ref reserve();
    void fillDictionary(Ref slot, const std::vector<Ref> &members);

    qsizetype objectCount() const { return qsizetype(m_objects.size()); }

    // The complete property list with `top` as its top object.
    QByteArray finish(Ref top) const;

private:
    enum class Shape : quint8 { Scalar, Array, Dictionary };
    struct Entry
    {
        Shape shape;
        quint32 count;  // members of a container (pairs for a dictionary)
        quint64 offset; // into m_scalars for a scalar, into m_members for a container
        quint32 size;   // bytes of a scalar
    };

    Ref beginScalar();
    Ref endScalar(Ref ref);
    void appendMarker(QByteArray &out, quint8 kind, quint64 count) const;
    Ref addContainer(Shape shape, const std::vector<Ref> &members);

    std::vector<Entry> m_objects;
    QByteArray m_scalars;
    std::vector<Ref> m_members;

    QHash<QString, Ref> m_strings;
    QHash<QByteArray, Ref> m_data;
    QHash<qint64, Ref> m_integers;
    QHash<quint64, Ref> m_reals;
    QHash<quint32, Ref> m_reals32;
    QHash<quint64, Ref> m_uids;
    Ref m_bools[2];
};
