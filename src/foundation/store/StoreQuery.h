#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// A fetch: conditions on attributes (all must hold), an ordering and a limit.
// Attribute names are checked against the entity's attributes when the query runs; an
// unknown name makes the fetch fail rather than match nothing.
//
// For look-ups by the thousand in one statement: an attribute among several values
// (whereIn), a choice among alternatives (whereAny), a row number to read on from
// (afterRow, with rows in saving order: one page after another without reading the earlier
// ones again, as an offset would), and the index to read through (throughIndex).
class StoreQuery
{
public:
    enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Contains };

    struct Condition
    {
        QString attribute;
        Op op = Op::Equal;
        QVariant value; // a null value with Equal / NotEqual means IS NULL / IS NOT NULL
    };
    struct Order
    {
        QString attribute;
        bool ascending = true;
    };

    StoreQuery() = default;

    // Shorthand for where(attribute, value).
    static StoreQuery byAttribute(const QString &attribute, const QVariant &value)
    {
        return StoreQuery().where(attribute, value);
    }

    StoreQuery &where(const QString &attribute, const QVariant &value)
    {
        return where(attribute, Op::Equal, value);
    }
    StoreQuery &where(const QString &attribute, Op op, const QVariant &value)
    {
        m_conditions.append({attribute, op, value});
        return *this;
    }
    // The attribute holds one of `values` (none absent: an absent value is asked with
    // where()). No value matches nothing.
    StoreQuery &whereIn(const QString &attribute, const QVariantList &values)
    {
        m_sets.append({attribute, values});
        return *this;
    }
    // At least one of `alternatives` holds, each its conditions (not its other parts) all
    // together. None matches nothing.
    StoreQuery &whereAny(const QList<StoreQuery> &alternatives)
    {
        QList<QList<Condition>> any;
        for (const StoreQuery &alternative : alternatives)
            any.append(alternative.m_conditions);
        m_any.append(any);
        return *this;
    }
    // Only rows saved after the row `rowId` (a larger row number).
    StoreQuery &afterRow(qint64 rowId)
    {
        m_afterRow = rowId;
        return *this;
    }
    // Read through the index named (as the schema names it), whatever SQLite would pick: it
    // weighs indexes without statistics of the file, and may choose one that narrows far
    // less (an equality on a common user's name over a look-up of a thousand sessions).
    // A query that index cannot serve fails rather than reading the whole table.
    StoreQuery &throughIndex(const QString &index)
    {
        m_index = index;
        return *this;
    }
    // Later orderings break ties of earlier ones; without one, rows come in saving order.
    StoreQuery &orderBy(const QString &attribute, bool ascending = true)
    {
        m_orders.append({attribute, ascending});
        return *this;
    }
    StoreQuery &limit(int count)
    {
        m_limit = count;
        return *this;
    }
    // Skips the first `count` matches: with limit(), one page of a long list.
    StoreQuery &offset(int count)
    {
        m_offset = count;
        return *this;
    }

    struct Set
    {
        QString attribute;
        QVariantList values;
    };

    const QList<Condition> &conditions() const { return m_conditions; }
    const QList<Set> &sets() const { return m_sets; }
    const QList<QList<QList<Condition>>> &alternatives() const { return m_any; }
    std::optional<qint64> rowsAfter() const { return m_afterRow; }
    const QString &index() const { return m_index; }
    const QList<Order> &orders() const { return m_orders; }
    std::optional<int> limitCount() const { return m_limit; }
    int offsetCount() const { return m_offset; }

private:
    QList<Condition> m_conditions;
    QList<Set> m_sets;
    QList<QList<QList<Condition>>> m_any;
    std::optional<qint64> m_afterRow;
    QString m_index;
    QList<Order> m_orders;
    std::optional<int> m_limit;
    int m_offset = 0;
};
