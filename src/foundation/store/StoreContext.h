#pragma once

#include "foundation/i18n/FormatText.h"
#include "foundation/store/EntityTraits.h"
#include "foundation/store/StoreQuery.h"
#include "foundation/store/StoreResult.h"
#include "foundation/store/StoreValue.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantList>

#include <memory>
#include <optional>
#include <unordered_map>

// Entities whose rows are never changed or deleted once written: the store offers no
// operation that would do either.
template<class E>
concept AppendOnlyEntity = requires { requires EntityTraits<E>::appendOnly; };

// The operations on the store inside one unit of work (a transaction run by LocalStore).
// "Creating" an entity is filling its struct and saving it here. The first failure is
// remembered: the unit of work then ends without committing anything, and its caller is
// told why.
class StoreContext
{
public:
    explicit StoreContext(QSqlDatabase database);

    // Inserts an entity without a rowId (and sets it), updates one that has a rowId; a stored
    // row of an append-only entity is refused.
    template<class E>
    bool save(E &entity)
    {
        QVariantList values;
        // Sized once: an import saves entries by the hundred thousand.
        values.reserve(attributeNames<E>().size());
        EntityTraits<E>::fields(std::as_const(entity), [&](const char *, const auto &member) {
            values.append(StoreValue::toSql(member));
        });
        const char *table = EntityTraits<E>::entityName;
        if constexpr (AppendOnlyEntity<E>) {
            if (entity.rowId)
                return fail(localizedFormat(QStringLiteral("已保存的%@不能更改"), {QString(QLatin1String(table))}));
        }
        if (entity.rowId)
            return updateRow(table, *entity.rowId, attributeNames<E>(), values);
        // Made once: an import inserts entries by the hundred thousand.
        static const QString insert = insertStatement(table, attributeNames<E>());
        const std::optional<qint64> id = insertRow(table, insert, values);
        if (id)
            entity.rowId = id;
        return id.has_value();
    }

    // What saveChanges() did.
    enum class Change {
        Written,    // the row held what was read, and now holds the changes
        RowChanged, // the row no longer holds what was read (or is gone): nothing written
        Failed,     // the store failed; the unit of work is failed
    };

    // Writes into the stored row of `read` only the attributes in which `changed` differs
    // from it, and only while that row still holds what `read` holds in each of them and in
    // each attribute named in `decidedOn` (what the change was decided on). A row that another
    // program or unit of work changed meanwhile is never overwritten: the caller reads it again
    // and decides anew. Every other column stays exactly as stored, in any form another
    // program may have given it.
    //
    // A column may hold a value in a form that reads as what `read` holds without being it (a
    // text where a number is kept reads as 0, a text SQLite cannot give back exactly): the
    // row is then read again here, and when it reads as `read` in every attribute the change
    // rests on, it did not change, and is written.
    template<class E>
        requires(!AppendOnlyEntity<E>)
    Change saveChanges(const E &read, const E &changed, const QStringList &decidedOn = {})
    {
        if (!read.rowId) {
            fail(localizedFormat(QStringLiteral("无法更改从未保存的%@"), {QString(QLatin1String(EntityTraits<E>::entityName))}));
            return Change::Failed;
        }
        QVariantList before;
        QVariantList after;
        EntityTraits<E>::fields(read, [&](const char *, const auto &member) { before.append(StoreValue::toSql(member)); });
        EntityTraits<E>::fields(changed, [&](const char *, const auto &member) { after.append(StoreValue::toSql(member)); });
        const Change change =
            changeRow(EntityTraits<E>::entityName, *read.rowId, attributeNames<E>(), before, after, decidedOn);
        if (change != Change::RowChanged)
            return change;
        const std::optional<E> stored = findById<E>(*read.rowId);
        if (failed())
            return Change::Failed;
        if (!stored)
            return Change::RowChanged;
        QVariantList storedAsRead;
        EntityTraits<E>::fields(*stored, [&](const char *, const auto &member) {
            storedAsRead.append(StoreValue::toSql(member));
        });
        return changeReadRow(EntityTraits<E>::entityName, *read.rowId, attributeNames<E>(), before, after, decidedOn,
                             storedAsRead);
    }

    // Deleting an entity that is already gone succeeds: what was asked for holds.
    template<class E>
        requires(!AppendOnlyEntity<E>)
    bool remove(const E &entity)
    {
        if (!entity.rowId)
            return fail(localizedFormat(QStringLiteral("无法删除从未保存的%@"),
                                        {QString(QLatin1String(EntityTraits<E>::entityName))}));
        return deleteRow(EntityTraits<E>::entityName, *entity.rowId);
    }

    // Deletes every entity the query matches; the number deleted, or -1 on failure.
    template<class E>
        requires(!AppendOnlyEntity<E>)
    qint64 removeAll(const StoreQuery &query)
    {
        return deleteWhere(EntityTraits<E>::entityName, attributeNames<E>(), query);
    }

    template<class E>
    QList<E> findAll(const StoreQuery &query = {})
    {
        QList<E> rows;
        QSqlQuery *q = select(EntityTraits<E>::entityName, attributeNames<E>(), query);
        if (!q)
            return rows;
        StoreValue::LocalDates dates;
        while (q->next()) {
            E entity;
            entity.rowId = q->value(0).toLongLong();
            int column = 1;
            EntityTraits<E>::fields(entity, [&](const char *, auto &member) {
                StoreValue::fromSql(q->value(column++), member, dates);
            });
            rows.append(std::move(entity));
        }
        q->finish(); // kept prepared for the next look-up, holding nothing of the file
        return rows;
    }

    // The row number and one attribute of each entity the query matches, in its order: for
    // look-ups by the thousand that need no more of a row (reading a whole row makes every
    // one of its texts and dates, a date in local time costing a zone look-up).
    template<class E, class V>
    QList<std::pair<qint64, V>> attributeOf(const QString &attribute, const StoreQuery &query = {})
    {
        QList<std::pair<qint64, V>> rows;
        if (!attributeNames<E>().contains(attribute)) {
            fail(localizedFormat(QStringLiteral("%1$@没有属性“%2$@”"),
                                 {QString(QLatin1String(EntityTraits<E>::entityName)), attribute}));
            return rows;
        }
        QSqlQuery *q = select(EntityTraits<E>::entityName, attributeNames<E>(), query, {attribute});
        if (!q)
            return rows;
        StoreValue::LocalDates dates;
        while (q->next()) {
            V value{};
            StoreValue::fromSql(q->value(1), value, dates);
            rows.append({q->value(0).toLongLong(), std::move(value)});
        }
        q->finish();
        return rows;
    }

    template<class E>
    QList<E> findAll(const QString &attribute, const QVariant &value, const QString &orderBy = {},
                     bool ascending = true)
    {
        StoreQuery query = StoreQuery::byAttribute(attribute, value);
        if (!orderBy.isEmpty())
            query.orderBy(orderBy, ascending);
        return findAll<E>(query);
    }

    // The entity stored under `rowId`, if any.
    template<class E>
    std::optional<E> findById(qint64 rowId)
    {
        QSqlQuery *q = selectById(EntityTraits<E>::entityName, attributeNames<E>(), rowId);
        if (!q || !q->next())
            return std::nullopt;
        E entity;
        entity.rowId = q->value(0).toLongLong();
        int column = 1;
        EntityTraits<E>::fields(entity, [&](const char *, auto &member) { StoreValue::fromSql(q->value(column++), member); });
        q->finish();
        return entity;
    }

    template<class E>
    std::optional<E> findFirst(StoreQuery query)
    {
        const QList<E> rows = findAll<E>(query.limit(1));
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first();
    }

    template<class E>
    std::optional<E> findFirst(const QString &attribute, const QVariant &value)
    {
        return findFirst<E>(StoreQuery::byAttribute(attribute, value));
    }

    // The number of entities the query matches, or -1 on failure.
    template<class E>
    qint64 count(const StoreQuery &query = {})
    {
        return countWhere(EntityTraits<E>::entityName, attributeNames<E>(), query);
    }

    // The attribute names of an entity, in column order.
    template<class E>
    static const QStringList &attributeNames()
    {
        static const QStringList names = [] {
            QStringList list;
            E entity;
            EntityTraits<E>::fields(std::as_const(entity), [&](const char *name, const auto &) {
                list.append(QString::fromLatin1(name));
            });
            return list;
        }();
        return names;
    }

    bool failed() const { return !m_result.ok; }
    const StoreResult &result() const { return m_result; }
    // Marks the unit of work as failed (first reason wins); returns false for chaining.
    bool fail(const QString &reason);

    QSqlDatabase &database() { return m_db; }

private:
    static QString insertStatement(const char *table, const QStringList &columns);
    std::optional<qint64> insertRow(const char *table, const QString &sql, const QVariantList &values);
    bool updateRow(const char *table, qint64 id, const QStringList &columns,
                   const QVariantList &values);
    bool deleteRow(const char *table, qint64 id);
    Change changeRow(const char *table, qint64 id, const QStringList &columns, const QVariantList &before,
                     const QVariantList &after, const QStringList &decidedOn);
    // changeRow() for a row read again inside this unit of work (`storedAsRead`, in the form
    // the program reads it), after the unit of work's own UPDATE found it not holding
    // `before`: written when it reads as `before` where the change rests on it.
    Change changeReadRow(const char *table, qint64 id, const QStringList &columns, const QVariantList &before,
                         const QVariantList &after, const QStringList &decidedOn, const QVariantList &storedAsRead);
    QSqlQuery *selectById(const char *table, const QStringList &attributes, qint64 id);
    qint64 deleteWhere(const char *table, const QStringList &attributes, const StoreQuery &query);
    qint64 countWhere(const char *table, const QStringList &attributes, const StoreQuery &query);
    // The row number, then `columns` (every attribute when empty).
    QSqlQuery *select(const char *table, const QStringList &attributes, const StoreQuery &query,
                      const QStringList &columns = {});
    // " WHERE …" (possibly empty) with its bound values; false for an unknown attribute.
    bool whereClause(const char *table, const QStringList &attributes, const StoreQuery &query,
                     QString *sql, QVariantList *values);
    bool conditionTerm(const char *table, const QStringList &attributes, const StoreQuery::Condition &condition,
                       QString *term, QVariantList *values);
    // The table, with the index the query reads through.
    static QString source(const char *table, const StoreQuery &query);
    // The query of `sql` run with `values`; nothing, with the context failed, when it fails.
    // Each statement is prepared once per unit of work and kept: an import stores and looks
    // up entries by the hundred thousand, and preparing a statement costs more than running it.
    QSqlQuery *run(const QString &sql, const QVariantList &values);

    QSqlDatabase m_db;
    StoreResult m_result;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_prepared;
};
