#pragma once

#include "foundation/i18n/FormatText.h"
#include "foundation/store/EntityTraits.h"
#include "foundation/store/StoreQuery.h"
#include "foundation/store/StoreResult.h"
#include "foundation/store/StoreValue.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantList>

#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// An INSERT prepared once in a unit of work and bound straight through SQLite, each value as
// the store keeps it (StoreValue): Qt's binding made a placeholder name and a variant of every
// value, which cost an import of 200,000 entries more than SQLite's inserts did. Each value is
// bound as Qt's driver binds what StoreValue::toSql() gives for it, so the rows are the same.
class RowInsert
{
public:
    RowInsert(sqlite3 *connection, sqlite3_stmt *statement);
    ~RowInsert();
    RowInsert(const RowInsert &) = delete;
    RowInsert &operator=(const RowInsert &) = delete;

    // `column` counts from 1. A text or bytes are read when the row is inserted: they must
    // live until then.
    void bind(int column, const QString &text);
    void bind(int column, const QByteArray &bytes);
    void bind(int column, const std::optional<QDateTime> &time);
    void bind(int column, const QVariant &value);
    template<class T>
        requires std::is_arithmetic_v<T>
    void bind(int column, const std::optional<T> &value)
    {
        if (!value)
            bindNull(column);
        else if constexpr (std::is_same_v<T, bool>)
            bindInt(column, *value ? 1 : 0);
        else if constexpr (std::is_floating_point_v<T>)
            bindDouble(column, double(*value));
        else
            bindInt64(column, qint64(*value));
    }

    // Inserts the row bound: its row number; none, with `error` set, when SQLite refused it.
    std::optional<qint64> insert(QSqlError *error);

private:
    void bindNull(int column);
    void bindInt(int column, int value);
    void bindInt64(int column, qint64 value);
    void bindDouble(int column, double value);
    // The text as SQLite keeps a copy of it (for a text made here, gone before the insert).
    void bindTextCopy(int column, const QString &text);
    void bindBytesCopy(int column, const QByteArray &bytes);
    void bound(int result);

    sqlite3 *m_connection;
    sqlite3_stmt *m_statement;
    int m_bindResult = 0; // the first binding SQLite refused (0: none)
    // Each column's text in UTF-8, as SQLite keeps it: made here into room kept from row to
    // row, and bound without a copy. Bound as UTF-16, every text cost SQLite an allocation and
    // a conversion of its own.
    std::vector<QByteArray> m_utf8;
};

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
    ~StoreContext();
    StoreContext(const StoreContext &) = delete;
    StoreContext &operator=(const StoreContext &) = delete;

    // Inserts an entity without a rowId (and sets it), updates one that has a rowId; a stored
    // row of an append-only entity is refused.
    template<class E>
    bool save(E &entity)
    {
        if (!entity.rowId && directConnection()) {
            // Made once: an import inserts entries by the hundred thousand.
            static const QString sql = insertStatement(EntityTraits<E>::entityName, attributeNames<E>());
            RowInsert *insert = preparedInsert(sql);
            if (!insert)
                return false;
            int column = 0;
            EntityTraits<E>::fields(std::as_const(entity), [&](const char *, const auto &member) {
                insert->bind(++column, member);
            });
            const std::optional<qint64> id = insertRow(EntityTraits<E>::entityName, sql, *insert);
            if (id)
                entity.rowId = id;
            return id.has_value();
        }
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

    // For tests: rows are inserted through Qt's binding, as where the SQLite this program is
    // linked with is not the driver's (for every store, from the next unit of work on).
    static void insertThroughQtForTests(bool throughQt);

    bool failed() const { return !m_result.ok; }
    const StoreResult &result() const { return m_result; }
    // Marks the unit of work as failed (first reason wins); returns false for chaining.
    bool fail(const QString &reason);

    QSqlDatabase &database() { return m_db; }

private:
    static QString insertStatement(const char *table, const QStringList &columns);
    std::optional<qint64> insertRow(const char *table, const QString &sql, const QVariantList &values);
    // The store's connection as SQLite has it, when the SQLite this program is linked with is
    // the one Qt's driver opened it with (none: every statement goes through Qt).
    sqlite3 *directConnection();
    // The INSERT of `sql`, prepared once per unit of work; none, with the context failed,
    // when it cannot be prepared or the unit of work has failed.
    RowInsert *preparedInsert(const QString &sql);
    std::optional<qint64> insertRow(const char *table, const QString &sql, RowInsert &insert);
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
    std::unordered_map<QString, std::unique_ptr<RowInsert>> m_inserts;
    std::optional<sqlite3 *> m_connection; // looked up at the first insert
};
