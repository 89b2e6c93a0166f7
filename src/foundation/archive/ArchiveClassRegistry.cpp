/*
 * Keeps the definitions of archived classes by name for decoders on different threads, with one
 * read-write lock over the map and its storage. Lookups hand out bare pointers that are used after
 * the lock is released, so a registered definition must be neither freed nor changed.
 */
#include "foundation/archive/KeyedArchiver.h"

ArchiveClassRegistry &ArchiveClassRegistry::instance()
{
    static ArchiveClassRegistry registry;
    return registry;
}

void ArchiveClassRegistry::registerClass(const ArchiveClass &cls)
{
    QWriteLocker locker(&m_lock);
    // Earlier definitions are kept alive: decoders may still hold pointers to them.
    m_storage.push_back(std::make_unique<const ArchiveClass>(cls));
    // Registering a name again redirects later lookups to the newer definition.
    m_classes.insert(cls.name, m_storage.back().get());
}

const ArchiveClass *ArchiveClassRegistry::find(const QString &name) const
{
    QReadLocker locker(&m_lock);
    return m_classes.value(name, nullptr);
}

const ArchiveClass *ArchiveClassRegistry::resolve(const QStringList &classes) const
{
    QReadLocker locker(&m_lock);
    for (const QString &name : classes) {
        if (const ArchiveClass *cls = m_classes.value(name, nullptr))
            return cls;
    }
    return nullptr;
}

QStringList ArchiveClassRegistry::chainOf(const QString &name) const
{
    QStringList chain{name};
    if (const ArchiveClass *cls = find(name))
        chain += cls->superclasses;
    // Removing the root class before appending it keeps it single and last, even if the
    // superclasses listed it.
    chain.removeAll(QStringLiteral("NSObject"));
    chain.append(QStringLiteral("NSObject"));
    return chain;
}
