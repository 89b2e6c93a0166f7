#include "foundation/archive/KeyedArchiver.h"

#include "foundation/archive/BinaryPlistWriter.h"
#include "foundation/archive/KeyedArchiveFormat.h"


namespace {

using Ref = BinaryPlistWriter::Ref;

// Builds "$objects" while walking the value tree. Equal scalars and dates share one entry,
// the same object pointer shares one entry, and each class chain has one class dictionary.
class ArchiveEncoder
{
public:
    ArchiveEncoder()
    {
        m_classKey = m_plist.addString(QString::fromLatin1(ArchiveFormat::ClassKey));
        m_objects.push_back(m_plist.addString(QString::fromLatin1(ArchiveFormat::NullEntry)));
    }

    QByteArray encode(const ArchiveValue &root, QString *error)
    {
        const quint64 rootUid = encodeValue(root, 1);
        if (!m_error.isEmpty()) {
            if (error)
                *error = m_error;
            return {};
        }
        const std::vector<Ref> top{m_plist.addString(QString::fromLatin1(ArchiveFormat::RootKey)),
                                   m_plist.addUid(rootUid)};
        const Ref objects = m_plist.addArray(m_objects);
        const std::vector<Ref> archive{
            m_plist.addString(QString::fromLatin1(ArchiveFormat::VersionKey)),
            m_plist.addString(QString::fromLatin1(ArchiveFormat::ArchiverKey)),
            m_plist.addString(QString::fromLatin1(ArchiveFormat::TopKey)),
            m_plist.addString(QString::fromLatin1(ArchiveFormat::ObjectsKey)),
            m_plist.addInteger(ArchiveFormat::Version),
            m_plist.addString(QString::fromLatin1(ArchiveFormat::ArchiverName)),
            m_plist.addDictionary(top),
            objects,
        };
        return m_plist.finish(m_plist.addDictionary(archive));
    }

private:
    quint64 newEntry(Ref ref)
    {
        m_objects.push_back(ref);
        return m_objects.size() - 1;
    }

    // Scalars are unique per value in the property list already, so the property-list
    // reference identifies the value and maps to its entry.
    quint64 scalarEntry(Ref ref)
    {
        if (ref >= m_entryOfScalar.size())
            m_entryOfScalar.resize(size_t(ref) + 1, 0);
        quint64 &uid = m_entryOfScalar[ref];
        if (uid == 0)
            uid = newEntry(ref);
        return uid;
    }

    // A plist reference for a value that the platform stores in the object's own dictionary.
    Ref inlineRef(const ArchiveValue &v)
    {
        switch (v.kind()) {
        case ArchiveValue::Kind::Bool: return m_plist.addBool(*v.toBool());
        case ArchiveValue::Kind::Integer: return m_plist.addInteger(*v.toInteger());
        case ArchiveValue::Kind::Real32: return m_plist.addReal32(float(*v.toReal()));
        case ArchiveValue::Kind::Real: return m_plist.addReal(*v.toReal());
        default: return m_plist.addData(v.toData().value_or(QByteArray()));
        }
    }

    quint64 classEntry(const QStringList &chain)
    {
        auto it = m_classEntries.constFind(chain);
        if (it != m_classEntries.constEnd())
            return *it;
        std::vector<Ref> names;
        names.reserve(size_t(chain.size()));
        for (const QString &name : chain)
            names.push_back(m_plist.addString(name));
        const std::vector<Ref> members{
            m_plist.addString(QString::fromLatin1(ArchiveFormat::ClassNameKey)),
            m_plist.addString(QString::fromLatin1(ArchiveFormat::ClassesKey)),
            m_plist.addString(chain.first()),
            m_plist.addArray(names),
        };
        const quint64 uid = newEntry(m_plist.addDictionary(members));
        m_classEntries.insert(chain, uid);
        return uid;
    }

    quint64 foundationClass(const char *name)
    {
        return classEntry({QString::fromLatin1(name), QStringLiteral("NSObject")});
    }

    // Fills the reserved dictionary of entry `uid` with `keys`/`values` and its "$class".
    void finishEntry(quint64 uid, std::vector<Ref> &members, quint64 classUid)
    {
        // members holds keys then values; "$class" goes at the end of each half.
        const size_t half = members.size() / 2;
        members.insert(members.begin() + qsizetype(half), m_classKey);
        members.push_back(m_plist.addUid(classUid));
        m_plist.fillDictionary(m_objects[uid], members);
    }

    quint64 reserveEntry() { return newEntry(m_plist.reserve()); }

    std::vector<Ref> uidArray(const ArchiveValue::Array &items, int depth)
    {
        std::vector<Ref> refs;
        refs.reserve(size_t(items.size()));
        for (const ArchiveValue &item : items)
            refs.push_back(m_plist.addUid(encodeValue(item, depth)));
        return refs;
    }

    quint64 encodeValue(const ArchiveValue &v, int depth)
    {
        if (!m_error.isEmpty())
            return 0;
        using K = ArchiveValue::Kind;
        switch (v.kind()) {
        case K::Null: return 0;
        case K::Bool:
        case K::Integer:
        case K::Real:
        case K::Real32:
        case K::Data: return scalarEntry(inlineRef(v));
        case K::String: return scalarEntry(m_plist.addString(*v.toString()));
        default: break;
        }
        if (depth > UnarchiveLimits().maxDepth) {
            m_error = QStringLiteral("archive nested deeper than %1 levels").arg(UnarchiveLimits().maxDepth);
            return 0;
        }
        switch (v.kind()) {
        case K::Date: return encodeDate(*v.toDate());
        case K::Array: {
            const quint64 uid = reserveEntry();
            std::vector<Ref> members{m_plist.addString(QString::fromLatin1(ArchiveFormat::ObjectsListKey))};
            members.push_back(m_plist.addArray(uidArray(*v.array(), depth + 1)));
            finishEntry(uid, members, foundationClass("NSArray"));
            return uid;
        }
        case K::Dictionary: {
            const quint64 uid = reserveEntry();
            const ArchiveValue::Dictionary &dict = *v.dictionary();
            std::vector<Ref> keys, values;
            keys.reserve(size_t(dict.size()));
            values.reserve(size_t(dict.size()));
            for (const auto &[key, value] : dict) {
                keys.push_back(m_plist.addUid(scalarEntry(m_plist.addString(key))));
                values.push_back(m_plist.addUid(encodeValue(value, depth + 1)));
            }
            std::vector<Ref> members{m_plist.addString(QString::fromLatin1(ArchiveFormat::KeysListKey)),
                                     m_plist.addString(QString::fromLatin1(ArchiveFormat::ObjectsListKey)),
                                     m_plist.addArray(keys), m_plist.addArray(values)};
            finishEntry(uid, members, foundationClass("NSDictionary"));
            return uid;
        }
        case K::Object: return encodeObject(*v.object(), depth);
        default: return 0;
        }
    }

    quint64 encodeDate(const QDateTime &date)
    {
        // An invalid date has no instant to store; it is written as absent.
        if (!date.isValid())
            return 0;
        const qint64 msecs = date.toMSecsSinceEpoch();
        auto it = m_dateEntries.constFind(msecs);
        if (it != m_dateEntries.constEnd())
            return *it;
        const quint64 uid = reserveEntry();
        std::vector<Ref> members{m_plist.addString(QString::fromLatin1(ArchiveFormat::TimeKey)),
                                 m_plist.addReal(ArchiveFormat::referenceSecondsFromMSecs(msecs))};
        finishEntry(uid, members, foundationClass("NSDate"));
        m_dateEntries.insert(msecs, uid);
        return uid;
    }

    quint64 encodeObject(const ArchiveObject &object, int depth)
    {
        auto it = m_objectEntries.constFind(&object);
        if (it != m_objectEntries.constEnd()) {
            if (m_unfinished.contains(*it))
                m_error = QStringLiteral("object of class %1 contains itself").arg(object.className());
            return *it;
        }
        const quint64 uid = reserveEntry();
        m_objectEntries.insert(&object, uid);
        m_unfinished.push_back(uid);

        // One buffer per nesting level: keys first, then the values in the same order.
        std::vector<Ref> &members = m_scratch[size_t(depth)];
        members.clear();
        const ArchiveValue::Dictionary &fields = object.fields();
        for (const auto &field : fields) {
            // "$class" and the archive's other "$" names would be misread as the layout's own.
            if (field.first.startsWith(QLatin1Char('$'))) {
                m_error = QStringLiteral("object of class %1 has the reserved key \"%2\"").arg(object.className(), field.first);
                return uid;
            }
            members.push_back(m_plist.addString(field.first));
        }
        members.push_back(m_classKey);
        for (const auto &[key, value] : fields) {
            if (object.isInline(key))
                members.push_back(inlineRef(value));
            else
                members.push_back(m_plist.addUid(encodeValue(value, depth + 1)));
        }
        m_unfinished.pop_back();
        members.push_back(m_plist.addUid(classOf(object)));
        m_plist.fillDictionary(m_objects[uid], members);
        return uid;
    }

    quint64 classOf(const ArchiveObject &object)
    {
        if (object.classes().size() > 2)
            return classEntry(object.classes());
        // Carrying only its own name: the registered chain, looked up once per class.
        auto it = m_registeredClassEntries.constFind(object.className());
        if (it == m_registeredClassEntries.constEnd())
            it = m_registeredClassEntries.insert(
                object.className(), classEntry(ArchiveClassRegistry::instance().chainOf(object.className())));
        return *it;
    }

    BinaryPlistWriter m_plist;
    std::vector<Ref> m_objects;
    std::vector<quint64> m_entryOfScalar;
    QHash<QStringList, quint64> m_classEntries;
    QHash<QString, quint64> m_registeredClassEntries;
    std::vector<std::vector<Ref>> m_scratch = std::vector<std::vector<Ref>>(size_t(UnarchiveLimits().maxDepth) + 2);
    QHash<qint64, quint64> m_dateEntries;
    QHash<const ArchiveObject *, quint64> m_objectEntries;
    QList<quint64> m_unfinished; // the objects being written, outermost first: at most the depth
    Ref m_classKey = 0;
    QString m_error;
};

} // namespace

QByteArray KeyedArchiver::archivedData(const ArchiveValue &root, QString *error)
{
    ArchiveEncoder encoder;
    return encoder.encode(root, error);
}
