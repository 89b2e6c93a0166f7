#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// A fetch: conditions on attributes (all must hold), an ordering and a limit.
// Attribute names are checked against the entity's attributes when the query runs; an
// unknown name makes the fetch fail rather than match nothing.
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

    const QList<Condition> &conditions() const { return m_conditions; }
    const QList<Order> &orders() const { return m_orders; }
    std::optional<int> limitCount() const { return m_limit; }
    int offsetCount() const { return m_offset; }

private:
    QList<Condition> m_conditions;
    QList<Order> m_orders;
    std::optional<int> m_limit;
    int m_offset = 0;
};
