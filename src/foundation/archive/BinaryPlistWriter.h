#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

// Writes a binary property list ("bplist00") object by object, straight into its final
// bytes. Scalars are written once per distinct value, as the platform's writer does, so that
// repeated keys, numbers and UIDs in large keyed archives cost one reference each.
// Containers refer to objects added before them, or are reserved with their size and filled
// later.
//
// Objects lie in the order of their references. Member references are written four bytes
// wide while the number of objects is unknown and narrowed in place by finish(), so the
// writer holds the property list itself and a few bytes per object, never a second copy.
//
// libplist is not used for writing: it picks the width of a real by itself (a 64-bit value
// that fits 32 bits comes out as 32-bit), and its node tree is several times slower than this
// on archives of a million objects.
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
    // UIDs are the entry numbers of a keyed archive: small and dense from 0.
    Ref addUid(quint64 v);
    Ref addArray(const std::vector<Ref> &members);
    // `members` holds the keys first, then the values in the same order.
    Ref addDictionary(const std::vector<Ref> &members);

    // Room for a dictionary of `pairs` keys whose members are only known later; fill it
    // with exactly that many keys and values before finish().
    Ref reserveDictionary(quint32 pairs);
    void fillDictionary(Ref slot, const std::vector<Ref> &members);

    qsizetype objectCount() const { return qsizetype(m_offsets.size()); }

    // The complete property list with `top` as its top object. The writer is spent after.
    QByteArray finish(Ref top);

private:
    Ref begin();
    Ref addContainer(quint8 marker, const Ref *members, size_t count, size_t pairs);
    void compactReferences(int refWidth);

    QByteArray m_out;
    std::vector<quint64> m_offsets; // of each object in m_out, by reference

    QHash<QString, Ref> m_strings;
    QHash<QByteArray, Ref> m_data;
    QHash<qint64, Ref> m_integers;
    QHash<quint64, Ref> m_reals;
    QHash<quint32, Ref> m_reals32;
    std::vector<Ref> m_uids; // by UID value; NoRef where not written yet
    Ref m_bools[2];
};
