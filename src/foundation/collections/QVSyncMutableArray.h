#pragma once

#include <QList>
#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

#include <limits>
#include <memory>

// An ordered list of shared objects that any thread may read and change at the same time.
// Reads share the lock and overlap each other; every change takes it alone, so no reader
// sees a change half applied, changes from one thread are applied in the order that thread
// made them, and a thread always sees its own changes. Index checks are made against the
// contents at the moment the change is applied. A null pointer stands for "no object" and
// is never stored. Objects are compared by identity (the same object), not by value.
template <typename T>
class QVSyncMutableArray
{
public:
    using ObjectPtr = std::shared_ptr<T>;

    // indexOfObject's answer when the object is not held.
    static constexpr qint64 NotFound = std::numeric_limits<qint64>::max();

    QVSyncMutableArray() = default;
    QVSyncMutableArray(const QVSyncMutableArray &) = delete;
    QVSyncMutableArray &operator=(const QVSyncMutableArray &) = delete;

    qint64 count() const
    {
        QReadLocker locker(&m_lock);
        return m_data.size();
    }

    ObjectPtr objectAtIndex(quint64 index) const
    {
        QReadLocker locker(&m_lock);
        return index < quint64(m_data.size()) ? m_data.at(qsizetype(index)) : nullptr;
    }

    ObjectPtr firstObject() const
    {
        QReadLocker locker(&m_lock);
        return m_data.isEmpty() ? nullptr : m_data.first();
    }

    ObjectPtr lastObject() const
    {
        QReadLocker locker(&m_lock);
        return m_data.isEmpty() ? nullptr : m_data.last();
    }

    qint64 indexOfObject(const ObjectPtr &object) const
    {
        if (!object)
            return NotFound;
        QReadLocker locker(&m_lock);
        for (qsizetype i = 0; i < m_data.size(); ++i) {
            if (m_data.at(i).get() == object.get())
                return i;
        }
        return NotFound;
    }

    // A snapshot of the contents: walking it is safe while other threads go on changing the
    // array (walking the live storage would not be).
    QList<ObjectPtr> objectEnumerator() const
    {
        QReadLocker locker(&m_lock);
        return m_data;
    }

    void addObject(const ObjectPtr &object)
    {
        if (!object)
            return;
        QWriteLocker locker(&m_lock);
        m_data.append(object);
    }

    // Inserts before the element at index; never appends (use addObject).
    void insertObject(const ObjectPtr &object, quint64 index)
    {
        if (!object)
            return;
        QWriteLocker locker(&m_lock);
        if (index < quint64(m_data.size()))
            m_data.insert(qsizetype(index), object);
    }

    void addObjectsFromArray(const QList<ObjectPtr> &objects)
    {
        QWriteLocker locker(&m_lock);
        for (const ObjectPtr &object : objects) {
            if (object)
                m_data.append(object);
        }
    }

    void replaceObjectAtIndex(quint64 index, const ObjectPtr &object)
    {
        if (!object)
            return;
        QWriteLocker locker(&m_lock);
        if (index < quint64(m_data.size()))
            m_data.replace(qsizetype(index), object);
    }

    void removeObjectAtIndex(quint64 index)
    {
        QWriteLocker locker(&m_lock);
        if (index < quint64(m_data.size()))
            m_data.removeAt(qsizetype(index));
    }

    void removeLastObject()
    {
        QWriteLocker locker(&m_lock);
        if (!m_data.isEmpty())
            m_data.removeLast();
    }

    void removeAllObjects()
    {
        QWriteLocker locker(&m_lock);
        m_data.clear();
    }

    // The storage as a whole: a copy out, a replacement in, both under the lock.
    QList<ObjectPtr> MDataArray() const { return objectEnumerator(); }
    void setMDataArray(const QList<ObjectPtr> &objects)
    {
        QWriteLocker locker(&m_lock);
        m_data.clear();
        for (const ObjectPtr &object : objects) {
            if (object)
                m_data.append(object);
        }
    }

private:
    mutable QReadWriteLock m_lock;
    QList<ObjectPtr> m_data;
};
