/*
 * Turns entity operations into SQL on one SQLite connection and carries the outcome of a unit of
 * work. Statements are cached by their SQL text, either as QSqlQuery objects in run() or as raw
 * SQLite statements wrapped in RowInsert, which bypasses Qt when the driver's SQLite is the
 * library linked here. The first failure is kept in the context; after it run() and
 * preparedInsert() do nothing more, and whoever began the transaction rolls it back. Values are
 * bound as parameters, while attribute names in filters and orders are checked against the
 * entity's list before they enter the SQL text.
 */
#include "foundation/store/StoreContext.h"
#include "foundation/store/StoreLog.h"

#include "foundation/i18n/FormatText.h"
#include "foundation/store/StoreErrorText.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>
#include <QTime>

#include <sqlite3.h>

#include <atomic>


namespace {

// Wraps a table or column name for SQL. The name goes in unchanged, so it must not contain a
// double quote itself.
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
    // Contains has no operator form; conditionTerm() builds an instr() call for it.
    case StoreQuery::Op::Contains: break;
    }
    return {};
}

} // namespace

// Begins no transaction; that is left to the caller, as LocalStore does around its saves and
// reads.
StoreContext::StoreContext(QSqlDatabase database)
    : m_db(std::move(database))
{
}

// The statements of SQLite's own are finalized before the connection can close.
StoreContext::~StoreContext() = default;

// Takes over the statement, which the destructor finalizes; the connection is only borrowed and
// must outlive this object.
RowInsert::RowInsert(sqlite3 *connection, sqlite3_stmt *statement)
    : m_connection(connection)
    , m_statement(statement)
{
}

RowInsert::~RowInsert()
{
    sqlite3_finalize(m_statement);
}

// Keeps the first bind error of the row, so that the bind calls need no check of their own;
// insert() then skips the step and reports it.
void RowInsert::bound(int result)
{
    if (result != SQLITE_OK && m_bindResult == 0)
        m_bindResult = result;
}

// Columns are numbered from 1 here and in the other bind functions, as SQLite numbers its
// parameters.
void RowInsert::bindNull(int column)
{
    bound(sqlite3_bind_null(m_statement, column));
}

void RowInsert::bindInt(int column, int value)
{
    bound(sqlite3_bind_int(m_statement, column, value));
}

void RowInsert::bindInt64(int column, qint64 value)
{
    bound(sqlite3_bind_int64(m_statement, column, value));
}

void RowInsert::bindDouble(int column, double value)
{
    bound(sqlite3_bind_double(m_statement, column, value));
}

namespace {

// An empty text or byte array is a value, not NULL: SQLite takes a null pointer for NULL.
const void *someAddress(const void *data)
{
    // Any non-null address will do, since it goes with a length of 0.
    static const char16_t nothing[1] = {0};
    return data ? data : nothing;
}

} // namespace

namespace {

// `text` in UTF-8 into `out` (its room kept), as SQLite turns a text bound as UTF-16 into its
// own: false, with `out` left unfinished, for a text SQLite would not give back as it was
// (StoreValue::keptAsText(): a byte-order mark first, a surrogate standing alone, U+FFFE or
// U+FFFF), which is held in its own form instead.
bool keptAsUtf8(QStringView text, QByteArray &out)
{
    const qsizetype size = text.size();
    // A UTF-16 unit needs at most 3 bytes, and a surrogate pair 4 for its two units, so the loop
    // can write without checking for room. The resize at the end cuts off what was not used.
    out.resize(size * 3);
    char *to = out.data();
    const char16_t *from = text.utf16();
    if (size > 0 && from[0] == 0xFEFF)
        return false;
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = from[i];
        // U+00E9, for example, takes the two-byte branch: 0xC0 | 0x03 gives C3 and 0x80 | 0x29
        // gives A9.
        if (c < 0x80) {
            *to++ = char(c);
        } else if (c < 0x800) {
            *to++ = char(0xC0 | (c >> 6));
            *to++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            if (!QChar::isHighSurrogate(c) || i + 1 == size || !QChar::isLowSurrogate(from[i + 1]))
                return false;
            // Takes the low half along, so the loop does not meet it alone. The pair D83D DE00
            // becomes U+1F600 and is written as F0 9F 98 80.
            c = QChar::surrogateToUcs4(char16_t(c), from[++i]);
            *to++ = char(0xF0 | (c >> 18));
            *to++ = char(0x80 | ((c >> 12) & 0x3F));
            *to++ = char(0x80 | ((c >> 6) & 0x3F));
            *to++ = char(0x80 | (c & 0x3F));
        } else {
            // Surrogates went into the branch above, so this stops just U+FFFE and U+FFFF.
            if (c >= 0xFFFE)
                return false;
            *to++ = char(0xE0 | (c >> 12));
            *to++ = char(0x80 | ((c >> 6) & 0x3F));
            *to++ = char(0x80 | (c & 0x3F));
        }
    }
    out.resize(to - out.constData());
    return true;
}

} // namespace

// Binds the converted text without a copy (SQLITE_STATIC): SQLite reads the buffer during the
// step, so it has to stay as it is until insert(). One buffer per column keeps a later bind from
// overwriting an earlier one.
void RowInsert::bind(int column, const QString &text)
{
    if (text.isNull())
        return bindNull(column);
    // Column 3 uses m_utf8[2], so at least three entries are needed.
    if (m_utf8.size() < size_t(column))
        m_utf8.resize(size_t(column));
    QByteArray &utf8 = m_utf8[size_t(column) - 1];
    // The held form is a temporary that is gone after this call, which is why it is bound as a
    // copy.
    if (!keptAsUtf8(text, utf8))
        return bindBytesCopy(column, StoreValue::heldForm(text));
    bound(sqlite3_bind_text(m_statement, column, static_cast<const char *>(someAddress(utf8.constData())),
                            int(utf8.size()), SQLITE_STATIC));
}

// Binds the caller's bytes in place, so they must stay alive and unchanged until insert() has run.
// Null bytes become NULL, empty ones a blob of length 0.
void RowInsert::bind(int column, const QByteArray &bytes)
{
    if (bytes.isNull())
        return bindNull(column);
    bound(sqlite3_bind_blob(m_statement, column, someAddress(bytes.constData()), int(bytes.size()), SQLITE_STATIC));
}

// Stored as an integer, milliseconds since the epoch; a missing or invalid time becomes NULL.
void RowInsert::bind(int column, const std::optional<QDateTime> &time)
{
    if (!time || !time->isValid())
        return bindNull(column);
    bindInt64(column, time->toMSecsSinceEpoch());
}

// SQLITE_TRANSIENT makes SQLite copy the text during the call, so a temporary may be passed. The
// length is in bytes: 3 UTF-16 units give 6.
void RowInsert::bindTextCopy(int column, const QString &text)
{
    bound(sqlite3_bind_text16(m_statement, column, someAddress(text.utf16()), int(text.size() * sizeof(QChar)),
                              SQLITE_TRANSIENT));
}

// For bytes that do not outlive the call; the QByteArray overload of bind() avoids the copy for
// those that do.
void RowInsert::bindBytesCopy(int column, const QByteArray &bytes)
{
    bound(sqlite3_bind_blob(m_statement, column, someAddress(bytes.constData()), int(bytes.size()), SQLITE_TRANSIENT));
}

// A column kept as a variant: bound as Qt's SQLite driver binds it, so that a value written
// either way is the same value.
void RowInsert::bind(int column, const QVariant &raw)
{
    const QVariant value = StoreValue::toSql(raw);
    if (value.isNull())
        return bindNull(column);
    // The strings and byte arrays made in these cases are gone before insert() runs the step,
    // hence the copying binds.
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        return text.isNull() ? bindNull(column) : bindTextCopy(column, text);
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return bytes.isNull() ? bindNull(column) : bindBytesCopy(column, bytes);
    }
    case QMetaType::QDateTime: {
        const QDateTime time = value.toDateTime();
        return time.isValid() ? bindTextCopy(column, time.toString(Qt::ISODateWithMs)) : bindNull(column);
    }
    case QMetaType::QDate:
        return value.toDate().isNull() ? bindNull(column) : bindTextCopy(column, value.toString());
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        return time.isValid() ? bindTextCopy(column, time.toString(u"hh:mm:ss.zzz")) : bindNull(column);
    }
    case QMetaType::QUuid:
        return value.toUuid().isNull() ? bindNull(column) : bindTextCopy(column, value.toString());
    case QMetaType::Int:
    case QMetaType::Bool:
        return bindInt(column, value.toInt());
    case QMetaType::Double:
        return bindDouble(column, value.toDouble());
    // An unsigned int can exceed the range of int, so it is bound as 64 bits: 3000000000 would not
    // fit bindInt().
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return bindInt64(column, value.toLongLong());
    // Types without a case of their own, ULongLong among them, are written as text.
    default:
        return bindTextCopy(column, value.toString());
    }
}

// Runs the statement for the bound row and makes it ready for the next one. SQLite keeps bindings
// across a reset, so each column has to be bound again for every row. On failure nothing is
// returned and *error is filled, so `error` must not be null.
std::optional<qint64> RowInsert::insert(QSqlError *error)
{
    int result = m_bindResult;
    // After a bind error the step is left out, as the row would go in without the value that could
    // not be bound.
    if (result == SQLITE_OK) {
        result = sqlite3_step(m_statement);
        // SQLITE_DONE is how a statement without result rows reports success.
        if (result == SQLITE_DONE)
            result = SQLITE_OK;
    }
    // Reset whatever happened: the statement holds nothing of the row, and a failed step
    // gives its own result (extended) here.
    const int reset = sqlite3_reset(m_statement);
    if (result != SQLITE_OK && reset != SQLITE_OK)
        result = reset;
    // Taken before the clear because it selects the error text below; the clear lets the next row
    // start without this row's error.
    const bool bindFailed = m_bindResult != 0;
    m_bindResult = 0;
    if (result != SQLITE_OK) {
        *error = QSqlError(bindFailed ? QCoreApplication::translate("QSQLiteResult", "Unable to bind parameters")
                                      : QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"),
                           QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(m_connection))),
                           QSqlError::StatementError, QString::number(result));
        return std::nullopt;
    }
    return sqlite3_last_insert_rowid(m_connection);
}

namespace {

// Atomic, as it can be set on one thread while the store's thread reads it.
std::atomic<bool> s_insertThroughQt{false};

} // namespace

// A context that has already found its direct connection keeps using it; the switch counts for
// those that have not.
void StoreContext::insertThroughQtForTests(bool throughQt)
{
    s_insertThroughQt.store(throughQt);
}

// Returns the driver's raw connection, or null when rows have to go through Qt. The answer, null
// included, is remembered in m_connection, so the checks run once per context.
sqlite3 *StoreContext::directConnection()
{
    if (m_connection)
        return *m_connection;
    // Set before the checks, so that each early return below leaves null as the remembered answer.
    m_connection = nullptr;
    if (s_insertThroughQt.load())
        return nullptr;
    if (!m_db.driver())
        return nullptr;
    // The handle comes as a QVariant whose type depends on the driver, so the type name is
    // compared before the cast.
    const QVariant handle = m_db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection)
        return nullptr;
    // The connection is only handed to this program's SQLite when it is the very library the
    // driver opened it with: the same release and source, and the connection's file system
    // layer the one this library registered. A driver built with a SQLite of its own (as some
    // Qt builds are) is asked through Qt only.
    static std::atomic<int> sameRelease{0}; // 0 not known yet, 1 the same, -1 another
    // The answer is shared by the whole process. Threads that arrive here together would each ask
    // and store it, which needs no lock.
    if (sameRelease.load() == 0) {
        QSqlQuery query(m_db);
        const bool same = query.exec(QStringLiteral("SELECT sqlite_version(), sqlite_source_id()")) && query.next()
                          && query.value(0).toString() == QLatin1String(sqlite3_libversion())
                          && query.value(1).toString() == QLatin1String(sqlite3_sourceid());
        query.finish();
        sameRelease.store(same ? 1 : -1);
        if (!same)
            qCInfo(lcStore) << "Qt's SQLite driver uses a SQLite other than" << sqlite3_libversion()
                            << "; rows are inserted through Qt";
    }
    if (sameRelease.load() < 0)
        return nullptr;
    // The comparison is of addresses: a second copy of the library, even of the same release, has
    // VFS objects of its own, so looking the name up here would give another pointer.
    sqlite3_vfs *layer = nullptr;
    if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_VFS_POINTER, &layer) != SQLITE_OK || !layer
        || layer != sqlite3_vfs_find(layer->zName))
        return nullptr;
    m_connection = connection;
    return connection;
}

// Returns the cached insert for this SQL or prepares it. m_inserts owns the object, so callers
// must not delete it or keep it beyond the context. It needs a connection from directConnection(),
// so this is for contexts where that one is not null.
RowInsert *StoreContext::preparedInsert(const QString &sql)
{
    if (failed())
        return nullptr; // nothing more runs in a unit of work that will be rolled back
    auto found = m_inserts.find(sql);
    if (found != m_inserts.end())
        return found->second.get();
    sqlite3 *connection = directConnection();
    sqlite3_stmt *statement = nullptr;
    // The length is in bytes, two per UTF-16 unit. SQLITE_PREPARE_PERSISTENT tells SQLite that the
    // statement will be kept and used many times.
    const int result = sqlite3_prepare16_v3(connection, sql.utf16(), int(sql.size() * sizeof(QChar)),
                                            SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (result != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(QStringLiteral("%1 (%2)").arg(
            storeErrorText(QSqlError(QCoreApplication::translate("QSQLiteResult", "Unable to execute statement"),
                                     QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(connection))),
                                     QSqlError::StatementError, QString::number(result))),
            sql));
        return nullptr;
    }
    return m_inserts.emplace(sql, std::make_unique<RowInsert>(connection, statement)).first->second.get();
}

// Runs the row already bound to `insert`; `table` and `sql` serve only the messages. A failure is
// recorded in the context and so stops the unit of work.
std::optional<qint64> StoreContext::insertRow(const char *table, const QString &sql, RowInsert &insert)
{
    QSqlError error;
    const std::optional<qint64> id = insert.insert(&error);
    if (!id) {
        fail(QStringLiteral("%1 (%2)").arg(storeErrorText(error), sql));
        return std::nullopt;
    }
    // As Qt's driver reads it: a row without a number (0) is no row.
    if (*id == 0) {
        fail(localizedFormat(QStringLiteral("新的%@没有行号"), {QString(QLatin1String(table))}));
        return std::nullopt;
    }
    return id;
}

// Keeps the first reason as the result, since later failures may just follow from it; those are
// logged only. Returning false lets a bool function end with "return fail(...)".
bool StoreContext::fail(const QString &reason)
{
    if (m_result.ok)
        m_result = StoreResult::failure(reason);
    qCWarning(lcStore).noquote() << reason;
    return false;
}

// Runs one statement with its values bound by position and returns the live query, or null after a
// failure. The query belongs to the cache: running the same SQL again restarts it, so its rows
// must be read before that.
QSqlQuery *StoreContext::run(const QString &sql, const QVariantList &values)
{
    if (failed())
        return nullptr; // nothing more runs in a unit of work that will be rolled back
    // The key is the exact text, so another column list, filter shape or limit makes another
    // cached statement.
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

// Table T with columns a and b gives INSERT INTO "T" ("a","b") VALUES (?,?). Values have to be
// bound in the order of `columns`.
QString StoreContext::insertStatement(const char *table, const QStringList &columns)
{
    QStringList names;
    for (const QString &c : columns)
        names.append(quoted(c));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quoted(QLatin1String(table)), names.join(QLatin1Char(',')),
             QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
}

// Inserts through Qt by way of run(), with the same contract as the RowInsert overload: the new
// row's id, or nothing with the failure recorded.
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

// Writes the given columns whatever the row holds by now; changeRow() is the variant that first
// checks for changes made meanwhile. `values` runs parallel to `columns`.
bool StoreContext::updateRow(const char *table, qint64 id, const QStringList &columns,
                             const QVariantList &values)
{
    QStringList assignments;
    for (const QString &c : columns)
        assignments.append(quoted(c) + QStringLiteral(" = ?"));
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE id = ?")
                            .arg(quoted(QLatin1String(table)), assignments.join(QLatin1Char(',')));
    QVariantList bound = values;
    // The id fills the last placeholder, after those of the SET list.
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

// Bool is not in the list, so sameValue() takes true and the integer 1 for different values.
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
    // Two nulls count as equal even when their types differ; a null never equals a value.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.metaType() == b.metaType())
        return a == b;
    // An Int 5 and a LongLong 5 are the same value; the text "5" is not.
    return isStoredNumber(a) && isStoredNumber(b) && a == b;
}

} // namespace

// Updates the columns that differ between `before` and `after`, provided the row still holds the
// `before` values of those and of the `decidedOn` columns. With columns a, b, c, before 1, 2, 3,
// after 1, 5, 3 and decidedOn c, it sets b to 5 where the id matches, b IS 2 and c IS 3.
// RowChanged is not recorded as a failure, so the caller has to decide whether the unit of work
// goes on.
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
        // Ends the cached SELECT, which would otherwise stay active because just its first row was
        // fetched.
        query->finish();
        return holding == 1 ? Change::Written : Change::RowChanged;
    }
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(quoted(QLatin1String(table)), assignments.join(QLatin1Char(',')), where);
    // The SET placeholders come first in the text, so their values do too.
    QSqlQuery *query = run(sql, bound + heldValues);
    if (!query)
        return Change::Failed;
    // No match means that the row is gone or that a held column has another value; the two cases
    // are not told apart.
    return query->numRowsAffected() == 1 ? Change::Written : Change::RowChanged;
}

// Decides as changeRow() does, but in memory, against `storedAsRead`, the values the caller has
// read from the row. A column with before 2, after 5 and storedAsRead 4 gives RowChanged; one that
// neither changes nor is in `decidedOn` is not compared. `before`, `after` and `storedAsRead` run
// parallel to `columns`.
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
    // The database is not asked here, since the loop has already compared what the decision rested
    // on.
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

// The id is result column 0, so attribute i of the list is read at i + 1.
QSqlQuery *StoreContext::selectById(const char *table, const QStringList &attributes, qint64 id)
{
    QStringList columns{QStringLiteral("id")};
    for (const QString &a : attributes)
        columns.append(quoted(a));
    return run(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(columns.join(QLatin1Char(',')), quoted(QLatin1String(table))),
               {id});
}

// True means that the statement ran; a row that did not exist is not reported.
bool StoreContext::deleteRow(const char *table, qint64 id)
{
    return run(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(quoted(QLatin1String(table))), {id}) != nullptr;
}

// Writes one comparison to *term, replacing what was there, and appends its value to *values when
// it has a placeholder. Names cannot be bound as parameters, so the attribute has to be in the
// entity's list.
bool StoreContext::conditionTerm(const char *table, const QStringList &attributes, const StoreQuery::Condition &c,
                                 QString *term, QVariantList *values)
{
    if (!attributes.contains(c.attribute))
        return fail(
            localizedFormat(QStringLiteral("%1$@没有属性“%2$@”"), {QString(QLatin1String(table)), c.attribute}));
    const QString column = quoted(c.attribute);
    const QVariant value = StoreValue::queryValue(c.value);
    // In SQL, = NULL and <> NULL match no row, so a null needs IS NULL or IS NOT NULL, with
    // nothing to bind. NotEqual with a real value still leaves out rows whose column is NULL.
    if (value.isNull() && (c.op == StoreQuery::Op::Equal || c.op == StoreQuery::Op::NotEqual)) {
        *term = column + (c.op == StoreQuery::Op::Equal ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL"));
        return true;
    }
    // Unlike LIKE, instr() respects case and knows no wildcards, so % and _ are ordinary
    // characters.
    if (c.op == StoreQuery::Op::Contains)
        *term = QStringLiteral("instr(%1, ?) > 0").arg(column);
    else
        *term = column + operatorSql(c.op);
    values->append(value);
    return true;
}

// Joins conditions, sets, alternatives and the row bound with AND. Values are appended in the
// order their placeholders are written, and the two orders must stay alike. The filter a = 1, b in
// (2, 3), rows after 10 gives WHERE "a" = ? AND "b" IN (?,?) AND id > ? with the values 1, 2, 3,
// 10. A query with no filter leaves *sql untouched, which selects every row.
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
        // Nothing can be in an empty set, so the term is a constant false and the whole clause
        // matches no row.
        if (set.values.isEmpty()) {
            terms.append(QStringLiteral("0"));
            continue;
        }
        for (const QVariant &value : set.values)
            values->append(StoreValue::queryValue(value));
        terms.append(quoted(set.attribute) + QStringLiteral(" IN (")
                     + QStringList(set.values.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    // Each entry is an OR of alternatives, and each alternative an AND of conditions. An
    // alternative without conditions is true (1); an entry without alternatives is false (0).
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
    // The bound is exclusive, so passing the last id seen continues with the row behind it.
    if (const std::optional<qint64> after = query.rowsAfter()) {
        terms.append(QStringLiteral("id > ?"));
        values->append(*after);
    }
    if (!terms.isEmpty())
        *sql = QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    return true;
}

// INDEXED BY is a demand and not a hint: when SQLite cannot use the index, preparing the statement
// fails and run() records it.
QString StoreContext::source(const char *table, const StoreQuery &query)
{
    QString from = quoted(QLatin1String(table));
    if (!query.index().isEmpty())
        from += QStringLiteral(" INDEXED BY ") + quoted(query.index());
    return from;
}

// `only` narrows the result columns, while filters and orders are still checked against the full
// `attributes`. The id is in front in either case, so attribute values start at result column 1.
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
    // A single arg() call fills the four places at once, so a % inside a name or clause is not
    // taken for another place.
    QString sql = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                      .arg(columns.join(QLatin1Char(',')), source(table, query), where, orders.join(QLatin1Char(',')));
    // SQLite accepts OFFSET only after LIMIT, and a negative limit means none: an offset of 20
    // alone gives LIMIT -1 OFFSET 20.
    if (query.limitCount() || query.offsetCount() > 0)
        sql += QStringLiteral(" LIMIT %1").arg(query.limitCount().value_or(-1));
    if (query.offsetCount() > 0)
        sql += QStringLiteral(" OFFSET %1").arg(query.offsetCount());
    return run(sql, values);
}

// Returns the number of deleted rows, where 0 is a normal answer, or -1 after a failure. Orders,
// limit and offset of the query play no part, and a query without filters empties the table.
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

// Counts every match, whatever limit or offset the query carries; -1 stands for a failure and 0
// for no match.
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
