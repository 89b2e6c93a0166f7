#include "foundation/store/StoreContext.h"
#include "foundation/store/StoreLog.h"

#include "foundation/i18n/FormatText.h"
#include "foundation/store/StoreErrorText.h"

#include <QLoggingCategory>
#include <QSqlError>


namespace {

QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

QString operatorSql(StoreQuery::Op op)
{
    switch (op) {
    case StoreQuery::Op::Equal: return QStringLiteral(" = ?");
    case StoreQuery::Op::NotEqual: return QStringLiteral(" <> ?");
    case StoreQuery::Op::Less: return QStringLiteral(" < ?");
    case StoreQuery::Op::LessOrEqual: return QStringLiteral(" <= ?");
    case StoreQuery::Op::Greater: return QStringLiteral(" > ?");
    case StoreQuery::Op::GreaterOrEqual: return QStringLiteral(" >= ?");
    case StoreQuery::Op::Contains: break;
    }
    return {};
}

} // namespace

StoreContext::StoreContext(QSqlDatabase database)
    : m_db(std::move(database))
{
}

bool StoreContext::fail(const QString &reason)
{
    if (m_result.ok)
        m_result = StoreResult::failure(reason);
    qCWarning(lcStore).noquote() << reason;
    return false;
}

QSqlQuery *StoreContext::run(const QString &sql, const QVariantList &values)
{
    if (failed())
        return nullptr; // nothing more runs in a unit of work that will be rolled back
    auto found = m_prepared.find(sql);
    if (found == m_prepared.end()) {
        auto query = std::make_unique<QSqlQuery>(m_db);
        query->setForwardOnly(true);
        if (!query->prepare(sql)) {
            fail(QStringLiteral("%1 (%2)").arg(storeErrorText(query->lastError()), sql));
            return nullptr;
        }
        found = m_prepared.emplace(sql, std::move(query)).first;
    }
    QSqlQuery &query = *found->second;
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values.at(i));
    if (!query.exec()) {
        fail(QStringLiteral("%1 (%2)").arg(storeErrorText(query.lastError()), sql));
        query.finish();
        return nullptr;
    }
    return &query;
}

QString StoreContext::insertStatement(const char *table, const QStringList &columns)
{
    QStringList names;
    for (const QString &c : columns)
        names.append(quoted(c));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quoted(QLatin1String(table)), names.join(QLatin1Char(',')),
             QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
}

std::optional<qint64> StoreContext::insertRow(const char *table, const QString &sql, const QVariantList &values)
{
    QSqlQuery *query = run(sql, values);
    if (!query)
        return std::nullopt;
    const QVariant id = query->lastInsertId();
    if (!id.isValid()) {
        fail(localizedFormat(QStringLiteral("新的%@没有行号"), {QString(QLatin1String(table))}));
        return std::nullopt;
    }
    return id.toLongLong();
}

bool StoreContext::updateRow(const char *table, qint64 id, const QStringList &columns,
                             const QVariantList &values)
{
    QStringList assignments;
    for (const QString &c : columns)
        assignments.append(quoted(c) + QStringLiteral(" = ?"));
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE id = ?")
                            .arg(quoted(QLatin1String(table)), assignments.join(QLatin1Char(',')));
    QVariantList bound = values;
    bound.append(id);
    QSqlQuery *query = run(sql, bound);
    if (!query)
        return false;
    // Saving an object that was deleted meanwhile must not look like success.
    if (query->numRowsAffected() != 1)
        return fail(localizedFormat(QStringLiteral("行号为%2$@的%1$@已不存在"), {QString(QLatin1String(table)), id}));
    return true;
}

namespace {

bool isStoredNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// The same stored value: a text is never the same as a number, whatever it reads as.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.metaType() == b.metaType())
        return a == b;
    return isStoredNumber(a) && isStoredNumber(b) && a == b;
}

} // namespace

StoreContext::Change StoreContext::changeRow(const char *table, qint64 id, const QStringList &columns,
                                             const QVariantList &before, const QVariantList &after,
                                             const QStringList &decidedOn)
{
    QStringList assignments;
    QVariantList bound;
    QStringList held{QStringLiteral("id = ?")};
    QVariantList heldValues{id};
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const bool changes = !sameValue(before.at(i), after.at(i));
        if (changes) {
            assignments.append(quoted(columns.at(i)) + QStringLiteral(" = ?"));
            bound.append(after.at(i));
        }
        if (changes || decidedOn.contains(columns.at(i))) {
            // IS: NULL is then a value like any other, and a value of another storage class
            // (a text where a number was read) never matches.
            held.append(quoted(columns.at(i)) + QStringLiteral(" IS ?"));
            heldValues.append(before.at(i));
        }
    }
    const QString where = held.join(QStringLiteral(" AND "));
    if (assignments.isEmpty()) {
        // Nothing to write; what the decision rested on must still hold all the same.
        QSqlQuery *query = run(
            QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(quoted(QLatin1String(table)), where), heldValues);
        if (!query)
            return Change::Failed;
        if (!query->next())
            return (fail(storeErrorText(query->lastError())), Change::Failed);
        const qint64 holding = query->value(0).toLongLong();
        query->finish();
        return holding == 1 ? Change::Written : Change::RowChanged;
    }
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(quoted(QLatin1String(table)), assignments.join(QLatin1Char(',')), where);
    QSqlQuery *query = run(sql, bound + heldValues);
    if (!query)
        return Change::Failed;
    return query->numRowsAffected() == 1 ? Change::Written : Change::RowChanged;
}

StoreContext::Change StoreContext::changeReadRow(const char *table, qint64 id, const QStringList &columns,
                                                 const QVariantList &before, const QVariantList &after,
                                                 const QStringList &decidedOn, const QVariantList &storedAsRead)
{
    QStringList assignments;
    QVariantList bound;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const bool changes = !sameValue(before.at(i), after.at(i));
        if ((changes || decidedOn.contains(columns.at(i))) && !sameValue(storedAsRead.at(i), before.at(i)))
            return Change::RowChanged; // changed indeed, as this program reads it
        if (changes) {
            assignments.append(quoted(columns.at(i)) + QStringLiteral(" = ?"));
            bound.append(after.at(i));
        }
    }
    if (assignments.isEmpty())
        return Change::Written;
    // The row was read inside this unit of work after its UPDATE had begun to write, so
    // nobody else has changed it since: the row itself is the condition.
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE id = ?")
                            .arg(quoted(QLatin1String(table)), assignments.join(QLatin1Char(',')));
    QSqlQuery *query = run(sql, bound + QVariantList{id});
    if (!query)
        return Change::Failed;
    return query->numRowsAffected() == 1 ? Change::Written : Change::RowChanged;
}

QSqlQuery *StoreContext::selectById(const char *table, const QStringList &attributes, qint64 id)
{
    QStringList columns{QStringLiteral("id")};
    for (const QString &a : attributes)
        columns.append(quoted(a));
    return run(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(columns.join(QLatin1Char(',')), quoted(QLatin1String(table))),
               {id});
}

bool StoreContext::deleteRow(const char *table, qint64 id)
{
    return run(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(quoted(QLatin1String(table))), {id}) != nullptr;
}

bool StoreContext::conditionTerm(const char *table, const QStringList &attributes, const StoreQuery::Condition &c,
                                 QString *term, QVariantList *values)
{
    if (!attributes.contains(c.attribute))
        return fail(
            localizedFormat(QStringLiteral("%1$@没有属性“%2$@”"), {QString(QLatin1String(table)), c.attribute}));
    const QString column = quoted(c.attribute);
    const QVariant value = StoreValue::queryValue(c.value);
    if (value.isNull() && (c.op == StoreQuery::Op::Equal || c.op == StoreQuery::Op::NotEqual)) {
        *term = column + (c.op == StoreQuery::Op::Equal ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL"));
        return true;
    }
    if (c.op == StoreQuery::Op::Contains)
        *term = QStringLiteral("instr(%1, ?) > 0").arg(column);
    else
        *term = column + operatorSql(c.op);
    values->append(value);
    return true;
}

bool StoreContext::whereClause(const char *table, const QStringList &attributes,
                               const StoreQuery &query, QString *sql, QVariantList *values)
{
    QStringList terms;
    QString term;
    for (const StoreQuery::Condition &c : query.conditions()) {
        if (!conditionTerm(table, attributes, c, &term, values))
            return false;
        terms.append(term);
    }
    for (const StoreQuery::Set &set : query.sets()) {
        if (!attributes.contains(set.attribute))
            return fail(
                localizedFormat(QStringLiteral("%1$@没有属性“%2$@”"), {QString(QLatin1String(table)), set.attribute}));
        if (set.values.isEmpty()) {
            terms.append(QStringLiteral("0"));
            continue;
        }
        for (const QVariant &value : set.values)
            values->append(StoreValue::queryValue(value));
        terms.append(quoted(set.attribute) + QStringLiteral(" IN (")
                     + QStringList(set.values.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    for (const QList<QList<StoreQuery::Condition>> &any : query.alternatives()) {
        QStringList choices;
        for (const QList<StoreQuery::Condition> &alternative : any) {
            QStringList all;
            for (const StoreQuery::Condition &c : alternative) {
                if (!conditionTerm(table, attributes, c, &term, values))
                    return false;
                all.append(term);
            }
            choices.append(all.isEmpty() ? QStringLiteral("1")
                                         : QLatin1Char('(') + all.join(QStringLiteral(" AND ")) + QLatin1Char(')'));
        }
        terms.append(choices.isEmpty() ? QStringLiteral("0")
                                       : QLatin1Char('(') + choices.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    }
    if (const std::optional<qint64> after = query.rowsAfter()) {
        terms.append(QStringLiteral("id > ?"));
        values->append(*after);
    }
    if (!terms.isEmpty())
        *sql = QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    return true;
}

QString StoreContext::source(const char *table, const StoreQuery &query)
{
    QString from = quoted(QLatin1String(table));
    if (!query.index().isEmpty())
        from += QStringLiteral(" INDEXED BY ") + quoted(query.index());
    return from;
}

QSqlQuery *StoreContext::select(const char *table, const QStringList &attributes, const StoreQuery &query,
                                const QStringList &only)
{
    QStringList columns{QStringLiteral("id")};
    for (const QString &a : only.isEmpty() ? attributes : only)
        columns.append(quoted(a));
    QString where;
    QVariantList values;
    if (!whereClause(table, attributes, query, &where, &values))
        return nullptr;
    QStringList orders;
    for (const StoreQuery::Order &o : query.orders()) {
        if (!attributes.contains(o.attribute)) {
            fail(localizedFormat(QStringLiteral("%1$@没有属性“%2$@”"), {QString(QLatin1String(table)), o.attribute}));
            return nullptr;
        }
        orders.append(quoted(o.attribute) + (o.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
    }
    orders.append(QStringLiteral("id ASC")); // a stable order among equal keys
    QString sql = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                      .arg(columns.join(QLatin1Char(',')), source(table, query), where, orders.join(QLatin1Char(',')));
    if (query.limitCount() || query.offsetCount() > 0)
        sql += QStringLiteral(" LIMIT %1").arg(query.limitCount().value_or(-1));
    if (query.offsetCount() > 0)
        sql += QStringLiteral(" OFFSET %1").arg(query.offsetCount());
    return run(sql, values);
}

qint64 StoreContext::deleteWhere(const char *table, const QStringList &attributes,
                                 const StoreQuery &query)
{
    QString where;
    QVariantList values;
    if (!whereClause(table, attributes, query, &where, &values))
        return -1;
    QSqlQuery *q = run(QStringLiteral("DELETE FROM %1%2").arg(source(table, query), where), values);
    return q ? q->numRowsAffected() : -1;
}

qint64 StoreContext::countWhere(const char *table, const QStringList &attributes,
                                const StoreQuery &query)
{
    QString where;
    QVariantList values;
    if (!whereClause(table, attributes, query, &where, &values))
        return -1;
    QSqlQuery *q = run(QStringLiteral("SELECT count(*) FROM %1%2").arg(source(table, query), where), values);
    if (!q)
        return -1;
    const qint64 count = q->next() ? q->value(0).toLongLong() : -1;
    q->finish();
    return count;
}
