#pragma once

// Account rows as another program sharing the store writes and reads them: any value in any
// storage class SQLite keeps, past this program's own conversions.

#include "foundation/store/LocalStore.h"

#include <QList>
#include <QMap>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>

#include <utility>

namespace AccountRows {

// The account types another program may write, none of them exactly 0 or 1: NULL, a text, a
// real, a number past 16 bits (65536 reads as 0 there), another number, a negative one.
inline QList<std::pair<const char *, QVariant>> oddTypes()
{
    return {{"NULL", QVariant()},       {"'x'", QVariant(QStringLiteral("x"))}, {"2.5", QVariant(2.5)},
            {"65536", QVariant(65536)}, {"2", QVariant(2)},                     {"-1", QVariant(-1)}};
}

// Writes `column` of the account `username` as given (an invalid QVariant is NULL).
inline void write(const QString &username, const QString &column, const QVariant &value)
{
    QVERIFY(LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
        QSqlQuery query(ctx.database());
        query.prepare(QStringLiteral("UPDATE \"SystemUser\" SET \"%1\" = ? WHERE \"username\" = ?").arg(column));
        query.addBindValue(value);
        query.addBindValue(username);
        return query.exec() && query.numRowsAffected() == 1;
    }));
}

// Each column of the account's row as "storage class:quoted value" (SQLite's typeof and quote).
inline QMap<QString, QString> raw(const QString &username)
{
    QMap<QString, QString> row;
    [&] {
        QVERIFY(LocalStore::shared().read([&](StoreContext &ctx) {
            QSqlQuery columns(ctx.database());
            QVERIFY(columns.exec(QStringLiteral("SELECT name FROM pragma_table_info('SystemUser')")));
            QStringList names;
            while (columns.next())
                names.append(columns.value(0).toString());
            for (const QString &name : std::as_const(names)) {
                QSqlQuery q(ctx.database());
                q.prepare(QStringLiteral("SELECT typeof(\"%1\") || ':' || quote(\"%1\") FROM \"SystemUser\" WHERE \"username\" = ?")
                              .arg(name));
                q.addBindValue(username);
                QVERIFY(q.exec() && q.next());
                row.insert(name, q.value(0).toString());
            }
        }));
    }();
    return row;
}

// One column of raw(): "integer:3", "text:'zz'", "null:NULL".
inline QString rawColumn(const QString &username, const QString &column)
{
    return raw(username).value(column);
}

// `row` without the columns named.
inline QMap<QString, QString> without(QMap<QString, QString> row, const QStringList &columns)
{
    for (const QString &column : columns)
        row.remove(column);
    return row;
}

} // namespace AccountRows
