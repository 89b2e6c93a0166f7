/*
 * Drives the shared local store end to end over temporary SQLite files: opening and upgrading a
 * file, saving and finding entities, and moving the write-ahead log into the file. Tests mostly
 * write through the store and read back through it, or through raw SQL on the store's connection
 * or a second one when the stored form itself matters. The helpers at the top fill entities with
 * telling values and list how each kind of value is held in SQLite. The store is one object for
 * the whole process, so a test starts from its own profile, and a test that changes a process-wide
 * setting puts it back through a guard. Warnings a step provokes are announced just before that
 * step, because Qt Test fails a test whose announced message does not arrive.
 */
#include "foundation/store/DeviceLogSummary.h"
#include "foundation/store/LocalStore.h"
#include "foundation/store/SignedHere.h"
#include "foundation/store/SignatureBinding.h"
#include "foundation/store/StoreSchema.h"
#include "support/EarlierBuilds.h"
#include "support/OddTexts.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Gives every attribute a distinct, non-trivial value.
struct FillEveryAttribute
{
    // Shared by the overloads below and raised before use, so the first attribute gets 1. Because
    // the number goes into the value, two text columns swapped in the store would not compare
    // equal on the way back.
    int index = 0;
    // The first attribute, if a text, becomes "text 1 ü中": one letter of two bytes and one of
    // three in UTF-8, so a wrong encoding shows as well as a wrong column.
    void operator()(const char *, QString &v) { v = QStringLiteral("text %1 ü中").arg(++index); }
    // The length 3 is needed because the literal starts with a zero byte: taken as a C string it
    // would be empty. The byte 0xff cannot occur in UTF-8, so a detour through text would change
    // the value.
    void operator()(const char *, QByteArray &v) { v = QByteArray("\x00\x01\xff", 3) + QByteArray::number(++index); }
    void operator()(const char *, std::optional<QDateTime> &v)
    {
        // The milliseconds stay 123 throughout, so a store that kept whole seconds would be
        // caught. The start is two seconds before midnight on a leap day: index 1 gives
        // 23:59:59.123 on 29 February, index 2 gives 00:00:00.123 on 1 March.
        v = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123)).addSecs(++index);
    }
    // A column kept as stored: an integer wider than 16 bits, to be read back unnarrowed.
    void operator()(const char *, QVariant &v) { v = qlonglong(++index) * 100000 + 7; }
    // Takes the optional numbers and flags. Dates are optionals too, but the overload for them
    // above is no template and therefore wins.
    template<class T>
    void operator()(const char *, std::optional<T> &v)
    {
        // Counted for flags too, although their value does not use it, so the number stays the
        // attribute's position among those visited.
        ++index;
        // At index 2 a floating-point attribute gets -2.3 and an integer one -1993. Negative
        // values show whether the sign survives.
        if constexpr (std::is_same_v<T, bool>)
            v = true;
        else if constexpr (std::is_floating_point_v<T>)
            v = T(-index - 0.3); // not exact in binary: a float must still come back equal
        else
            v = T(-index * 1000 + 7);
    }
};

// Makes an entity and lets its traits hand every mapped attribute to one visitor, whose overloads
// pick the value by the attribute's type. An attribute of a type without an overload does not
// compile.
template<class E>
E filled()
{
    E entity;
    EntityTraits<E>::fields(entity, FillEveryAttribute{});
    return entity;
}

// Saves one full and one empty entity of type E and compares both with what is read back. The
// table of E must be empty at the start, since exactly one row is expected after the first save. A
// failing check leaves this helper only; the calling test goes on with its next type.
template<class E>
void verifyRoundTrip()
{
    E entity = filled<E>();
    QVERIFY(LocalStore::shared().save(entity));
    // The save writes the new row's id into the entity it was given, which is why the entity is
    // not const.
    QVERIFY(entity.rowId);
    const QList<E> rows = LocalStore::shared().findAll<E>().value;
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows.first() == entity, EntityTraits<E>::entityName);

    E empty; // every attribute absent
    QVERIFY(LocalStore::shared().save(empty));
    // The table now holds two rows. The full one has a value in its first attribute and the empty
    // one has NULL there, so ascending order on that attribute puts the empty row in front without
    // needing its id.
    const std::optional<E> back = LocalStore::shared().findFirst<E>(StoreQuery().orderBy(
        StoreContext::attributeNames<E>().first(), true)).value; // NULL sorts first
    QVERIFY(back);
    QVERIFY2(*back == empty, EntityTraits<E>::entityName);
}

// Builds an audit entry that is not yet saved. The logid is left null, and findsByAttributeInOrder
// counts on that when it looks for entries without one.
UserLog auditEntry(const QString &loginid, const QDateTime &when, const QString &detail)
{
    UserLog e;
    e.loginid = loginid;
    e.createTime = when;
    e.detail = detail;
    e.opttype = 7;
    e.type = 0;
    return e;
}

// One kind of value an entity's attribute may hold, and how SQLite holds it once inserted:
// its storage class and SQLite's quote() of it, as the store's rules (StoreValue) give them.
struct InsertedValue
{
    // Also the first half of the test row's label.
    const char *name;
    const char *table;
    const char *column;
    // Gets one entity of each type and changes just the attribute under test, so one signature
    // serves cases from three tables. The test saves all three entities whichever one was changed.
    std::function<void(DeviceLabel &, DeviceLog &, SystemUser &)> set;
    // As SQLite's typeof() spells it: null, integer, real, text or blob.
    const char *storageClass;
    // As quote() writes it: text in single quotes with inner quotes doubled, bytes as X'..' in
    // hexadecimal, and NULL as a bare word.
    QString quoted;
};

// Builds the same list in the same order on each call. The test relies on that: its data rows
// carry only an index, and the list is built again to look the case up.
QList<InsertedValue> insertedValues()
{
    // Given in UTC, so the expected results do not depend on the machine's zone: 1709251198123
    // milliseconds since 1970 in a date column, and the text ending in Z in a column kept as
    // stored.
    const QDateTime lastOfFebruary(QDate(2024, 2, 29), QTime(23, 59, 58, 123), Qt::UTC);
    // Absent and empty differ: a null text or byte array becomes NULL, an empty one a value of
    // length zero. Texts that would not survive as TEXT are held as bytes: "x" and U+D800 become
    // 78 ED A0 80. A float is widened to double, so -1.3f shows as -1.29999995. In a kept column
    // the storage class follows the type inside the variant, so a time there is text although a
    // date column holds an integer.
    return {
        {"absent text", "DeviceLabel", "label", [](DeviceLabel &s, DeviceLog &, SystemUser &) { s.label = QString(); },
         "null", QStringLiteral("NULL")},
        {"empty text", "DeviceLabel", "label",
         [](DeviceLabel &s, DeviceLog &, SystemUser &) { s.label = QStringLiteral(""); }, "text", QStringLiteral("''")},
        {"text", "DeviceLabel", "label",
         [](DeviceLabel &s, DeviceLog &, SystemUser &) { s.label = QStringLiteral("审核 it's"); }, "text",
         QStringLiteral("'审核 it''s'")},
        {"text with a surrogate alone", "DeviceLabel", "label",
         [](DeviceLabel &s, DeviceLog &, SystemUser &) { s.label = QStringLiteral("x") + QChar(0xD800); }, "blob",
         QStringLiteral("X'78EDA080'")},
        {"text opening with a byte-order mark", "DeviceLabel", "username",
         [](DeviceLabel &s, DeviceLog &, SystemUser &) { s.username = QChar(0xFEFF) + QStringLiteral("a"); }, "blob",
         QStringLiteral("X'EFBBBF61'")},
        {"absent bytes", "DeviceLabel", "digest", [](DeviceLabel &s, DeviceLog &, SystemUser &) { s.digest = QByteArray(); },
         "null", QStringLiteral("NULL")},
        {"empty bytes", "DeviceLabel", "digest",
         [](DeviceLabel &s, DeviceLog &, SystemUser &) { s.digest = QByteArray(""); }, "blob", QStringLiteral("X''")},
        {"bytes", "DeviceLabel", "digest",
         [](DeviceLabel &s, DeviceLog &, SystemUser &) { s.digest = QByteArray("\x00\x01\xff", 3); }, "blob",
         QStringLiteral("X'0001FF'")},
        {"time", "DeviceLabel", "createTime",
         [lastOfFebruary](DeviceLabel &s, DeviceLog &, SystemUser &) { s.createTime = lastOfFebruary; }, "integer",
         QStringLiteral("1709251198123")},
        {"invalid time", "DeviceLabel", "createTime",
         [](DeviceLabel &s, DeviceLog &, SystemUser &) { s.createTime = QDateTime(); }, "null", QStringLiteral("NULL")},
        {"flag set", "DeviceLabel", "imported", [](DeviceLabel &s, DeviceLog &, SystemUser &) { s.imported = true; },
         "integer", QStringLiteral("1")},
        {"flag clear", "DeviceLabel", "imported", [](DeviceLabel &s, DeviceLog &, SystemUser &) { s.imported = false; },
         "integer", QStringLiteral("0")},
        {"small number", "DeviceLog", "tempUnit", [](DeviceLabel &, DeviceLog &l, SystemUser &) { l.tempUnit = -32768; },
         "integer", QStringLiteral("-32768")},
        {"float", "DeviceLog", "maxTemp", [](DeviceLabel &, DeviceLog &l, SystemUser &) { l.maxTemp = -1.3f; }, "real",
         QStringLiteral("-1.29999995231628417968e+00")},
        {"double", "DeviceLog", "maxValue1", [](DeviceLabel &, DeviceLog &l, SystemUser &) { l.maxValue1 = 2.5; },
         "real", QStringLiteral("2.5")},
        {"absent number", "DeviceLog", "maxValue1",
         [](DeviceLabel &, DeviceLog &l, SystemUser &) { l.maxValue1.reset(); }, "null", QStringLiteral("NULL")},
        {"kept column: integer", "SystemUser", "type", [](DeviceLabel &, DeviceLog &, SystemUser &u) { u.type = 3; },
         "integer", QStringLiteral("3")},
        {"kept column: wide integer", "SystemUser", "type",
         [](DeviceLabel &, DeviceLog &, SystemUser &u) { u.type = qlonglong(1) << 40; }, "integer",
         QStringLiteral("1099511627776")},
        {"kept column: real", "SystemUser", "type", [](DeviceLabel &, DeviceLog &, SystemUser &u) { u.type = 2.5; },
         "real", QStringLiteral("2.5")},
        {"kept column: text", "SystemUser", "status",
         [](DeviceLabel &, DeviceLog &, SystemUser &u) { u.status = QStringLiteral("locked"); }, "text",
         QStringLiteral("'locked'")},
        {"kept column: absent text", "SystemUser", "status",
         [](DeviceLabel &, DeviceLog &, SystemUser &u) { u.status = QString(); }, "null", QStringLiteral("NULL")},
        {"kept column: bytes", "SystemUser", "status",
         [](DeviceLabel &, DeviceLog &, SystemUser &u) { u.status = QByteArray("ab"); }, "blob", QStringLiteral("X'6162'")},
        {"kept column: flag", "SystemUser", "status", [](DeviceLabel &, DeviceLog &, SystemUser &u) { u.status = true; },
         "integer", QStringLiteral("1")},
        {"kept column: nothing", "SystemUser", "failedLogins",
         [](DeviceLabel &, DeviceLog &, SystemUser &u) { u.failedLogins = QVariant(); }, "null", QStringLiteral("NULL")},
        {"kept column: unsigned wide integer", "SystemUser", "failedLogins",
         [](DeviceLabel &, DeviceLog &, SystemUser &u) { u.failedLogins = qulonglong(5); }, "integer", QStringLiteral("5")},
        {"kept column: time", "SystemUser", "lastFailedLogin",
         [lastOfFebruary](DeviceLabel &, DeviceLog &, SystemUser &u) { u.lastFailedLogin = lastOfFebruary; }, "text",
         QStringLiteral("'2024-02-29T23:59:58.123Z'")},
    };
}

} // namespace

// Tests that use a plain StoreTestProfile find the store open on a fresh file. Those that pass
// false prepare the file at storePath() themselves and open the store afterwards.
class tst_LocalStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // Checks what a newly created store looks like from inside: its place, its journal mode, its
    // schema version and its indexes.
    void opensVersionedWalFile()
    {
        StoreTestProfile profile;
        QVERIFY(QFile::exists(profile.storePath()));
        QCOMPARE(LocalStore::shared().filePath(), profile.storePath());
        QString journal;
        // Starts at a value no schema version has, so a block that did not run cannot pass for one
        // that read the version.
        int version = -1;
        QStringList indexes;
        QVERIFY(LocalStore::shared().read([&](StoreContext &ctx) {
            QSqlQuery q(ctx.database());
            q.exec(QStringLiteral("PRAGMA journal_mode"));
            q.next();
            journal = q.value(0).toString();
            version = StoreSchema::versionOf(ctx.database());
            // SQLite lists its schema objects in sqlite_master. The names are gathered first and
            // checked for presence only, so a schema step may add indexes without breaking this
            // test.
            q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
            while (q.next())
                indexes.append(q.value(0).toString());
        }));
        QCOMPARE(journal, QStringLiteral("wal"));
        QCOMPARE(version, StoreSchema::currentVersion());
        for (const char *index : {"DeviceLog_logid", "DeviceLabel_logid", "SystemUser_username",
                                  "UserLog_loginid", "UserLog_createTime", "SignLabel_labelid",
                                  "UserSign_username"})
            QVERIFY2(indexes.contains(QLatin1String(index)), index);
        QVERIFY(indexes.contains(StoreSchema::signatureDigestIndex()));
    }

    // The stores earlier builds wrote open, gain the index of signature rows by digest and
    // keep the version they are brought to: a build of that version that knows nothing of
    // the index opens the file afterwards and writes to it, and the index follows its writes.
    void earlierStoresGainTheDigestIndexAndStayTheirVersion_data()
    {
        // Paths below the folder of earlier builds' files; each is copied before use, so the
        // fixture itself stays as it is.
        QTest::addColumn<QString>("fixture");
        for (const char *name : {"623c6e6/store-berlin.db", "571989d/store-berlin.db", "92f3f08/store-holding.db",
                                 "92f3f08/store-imports.db", "92f3f08/accounts-store.sqlite3",
                                 "92f3f08/names-store.sqlite"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    // Opens a copy of the fixture, which brings it up to date, then closes it and writes through a
    // bare SQLite connection. The store then opens the file again and has to find those rows
    // through the index.
    void earlierStoresGainTheDigestIndexAndStayTheirVersion()
    {
        QFETCH(QString, fixture);
        StoreTestProfile profile(false);
        QVERIFY(QFile::copy(EarlierBuilds::folder() + u'/' + fixture, profile.storePath()));
        // QFile::copy takes the permissions along. A fixture checked out read-only would give a
        // copy that the upgrade could not write to.
        QFile::setPermissions(profile.storePath(), QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(LocalStore::shared().open(profile.storePath()));
        const StoreFetch<QList<DeviceLabel>> before = LocalStore::shared().findAll<DeviceLabel>();
        QVERIFY(before);
        // Closed so that the bare connection below works on the file by itself, as another program
        // would after this one has ended.
        LocalStore::shared().close();

        const QByteArray bound("file-digest");
        {
            // The connection and its queries live in a block of their own: they must be gone
            // before removeDatabase is called, or Qt warns that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("same-version"));
            db.setDatabaseName(profile.storePath());
            QVERIFY(db.open());
            QCOMPARE(StoreSchema::versionOf(db), StoreSchema::currentVersion());
            QSqlQuery q(db);
            // Asks SQLite's own list of schema objects, so the count is 1 only if the index was
            // really written into the file.
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = '%1'")
                               .arg(StoreSchema::signatureDigestIndex())));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            // What a build of this version writes, knowing nothing of the index.
            QVERIFY(q.prepare(QStringLiteral(R"(INSERT INTO "DeviceLabel" ("logid", "label", "username", "name",
                "createTime", "imported", "digest") VALUES (?, ?, ?, ?, ?, ?, ?))")));
            // Bound to the digest asked about, to one sorting before it, to one after it.
            const QList<QByteArray> digests{bound, QByteArray("a-digest"), QByteArray("z-digest"),
                                            QByteArray("z-digest"), QByteArray("z-digest")};
            // Gives user0 the digest asked about, user1 one that sorts before it, and user2, user3
            // and user4 one that sorts after it.
            for (int i = 0; i < digests.size(); ++i) {
                q.addBindValue(QStringLiteral("written-later"));
                q.addBindValue(QStringLiteral("meaning"));
                q.addBindValue(QStringLiteral("user%1").arg(i));
                q.addBindValue(QStringLiteral("Name"));
                // Rising by a millisecond per row, which fixes the order in which the query
                // further down returns them.
                q.addBindValue(qint64(1700000000000) + i);
                q.addBindValue(1);
                q.addBindValue(digests.at(i));
                QVERIFY(q.exec());
            }
            // An update and a delete follow the inserts, so that the index is followed through all
            // three kinds of write: user3 loses its digest and user4 disappears.
            QVERIFY(q.exec(QStringLiteral(R"(UPDATE "DeviceLabel" SET "digest" = NULL WHERE "username" = 'user3')")));
            QVERIFY(q.exec(QStringLiteral(R"(DELETE FROM "DeviceLabel" WHERE "username" = 'user4')")));
            // Among other things this compares the indexes with their tables, so an entry missing
            // from an index or left over in it would be reported. The answer is the single row
            // "ok" when nothing is found.
            QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
            // Ends the statement, which could otherwise still be active when the connection is
            // closed.
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("same-version"));

        // Opened again here: the rows written meanwhile are found through the index, those
        // bound to the digest asked about apart from the others.
        QVERIFY(LocalStore::shared().open(profile.storePath()));
        const StoreFetch<QList<DeviceLabel>> after = LocalStore::shared().findAll<DeviceLabel>();
        QVERIFY(after);
        // Five rows were inserted and one of them deleted, which leaves four more than before.
        QCOMPARE(after.value.size(), before.value.size() + 4);
        QList<DeviceLabel> others;
        QVERIFY(LocalStore::shared().read([&](StoreContext &ctx) {
            // Makes a fresh query for every alternative, each carrying the id condition itself,
            // since the alternatives are joined by "or".
            const auto underId = [] { return StoreQuery().where(QStringLiteral("logid"), QStringLiteral("written-later")); };
            StoreQuery query;
            // "Not equal to the digest" is spelled as less, greater or absent. In SQL a comparison
            // with NULL is not true, so without the third alternative user3 would be lost.
            query.whereAny({underId().where(QStringLiteral("digest"), StoreQuery::Op::Less, bound),
                            underId().where(QStringLiteral("digest"), StoreQuery::Op::Greater, bound),
                            underId().where(QStringLiteral("digest"), QVariant())});
            query.throughIndex(StoreSchema::signatureDigestIndex()).orderBy(QStringLiteral("createTime"));
            others = ctx.findAll<DeviceLabel>(query);
        }));
        QStringList found;
        // Writes a missing digest as "none", so that it can be told from an empty one in the
        // comparison.
        for (const DeviceLabel &row : std::as_const(others))
            found << row.username + u'=' + QString::fromLatin1(row.digest.isNull() ? "none" : row.digest.constData());
        // user0 is left out because it is bound to the digest asked about, and user4 was deleted.
        QCOMPARE(found, (QStringList{u"user1=a-digest"_s, u"user2=z-digest"_s, u"user3=none"_s}));
    }

    // The reasons are pieces of the message the user sees, so a change of wording in the store has
    // to be followed here.
    void openFailureNamesFileAndReason_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a database") << QStringLiteral("garbage") << QStringLiteral("该文件不是数据库");
        QTest::newRow("folder is a file") << QStringLiteral("folder") << QStringLiteral("无法创建文件夹");
        QTest::newRow("newer schema") << QStringLiteral("newer") << QStringLiteral("由更新的程序写入");
    }
    // Prepares a path that cannot be opened in one of three ways, then expects an error naming
    // both the path and the cause, and a store that stays closed and refuses saves.
    void openFailureNamesFileAndReason()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        StoreTestProfile profile(false);
        QString path = profile.storePath();
        if (kind == QLatin1String("garbage")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // SQLite files begin with a fixed header. This one has none, so it is refused as soon
            // as SQLite reads it; an empty file would instead be accepted as a new database.
            f.write(QByteArray(4096, 'x'));
        } else if (kind == QLatin1String("folder")) {
            // Creates an ordinary file where the path below needs a folder, so the folder for the
            // database cannot be made.
            QFile f(profile.path() + QStringLiteral("/plain"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            path = profile.path() + QStringLiteral("/plain/database.db");
        } else {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            // The schema version is kept in SQLite's user_version. 99 stands for a version above
            // the current one, which must be refused rather than changed.
            QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = 99"));
            db.close();
            // Lets go of the last handle to the connection, as removeDatabase needs; the query
            // above was a temporary and is already gone.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("newer"));
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot open")));
        const StoreResult result = LocalStore::shared().open(path);
        QVERIFY(!result);
        QVERIFY2(result.error.contains(path), qPrintable(result.error));
        QVERIFY2(result.error.contains(reason), qPrintable(result.error));
        // A failed opening must not leave the store half open.
        QVERIFY(!LocalStore::shared().isOpen());

        // Saving without an open store fails with a message, and the entity gets no row id, so it
        // cannot be mistaken for a stored one later.
        Setting s;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("本地数据库未打开")));
        QVERIFY(!LocalStore::shared().save(s));
        QVERIFY(!s.rowId);
    }

    // One profile serves all types because each has a table of its own, so every call still begins
    // with an empty one.
    void everyAttributeRoundTrips()
    {
        StoreTestProfile profile;
        verifyRoundTrip<DeviceLog>();
        verifyRoundTrip<DeviceLabel>();
        verifyRoundTrip<SignLabel>();
        verifyRoundTrip<UserSign>();
        verifyRoundTrip<SystemUser>();
        verifyRoundTrip<UserLog>();
        verifyRoundTrip<Setting>();
    }

    // A file of the first schema keeps its rows; they read as not imported.
    void firstSchemaGainsTheImportedMark()
    {
        // Builds a version 1 file by hand, lets the store upgrade it on opening, and then checks
        // both an old row and the use of the new column.
        StoreTestProfile profile(false);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("first"));
            db.setDatabaseName(profile.storePath());
            QVERIFY(db.open());
            QSqlQuery q(db);
            // This table has no imported mark and no digest, which the DeviceLabel entity has; the
            // upgrade must add them before the entity can be saved further down.
            QVERIFY(q.exec(QStringLiteral(R"(CREATE TABLE "DeviceLabel" (id INTEGER PRIMARY KEY, "logid" TEXT, "label" TEXT, "username" TEXT, "name" TEXT, "createTime" INTEGER))")));
            QVERIFY(q.exec(QStringLiteral(R"(CREATE TABLE "UserLog" (id INTEGER PRIMARY KEY, "username" TEXT, "opttype" INTEGER, "type" INTEGER, "detail" TEXT, "createTime" INTEGER, "loginid" TEXT, "logid" TEXT, "opt" TEXT))")));
            // Only two columns are given; the others stay NULL.
            QVERIFY(q.exec(QStringLiteral(R"(INSERT INTO "UserLog" ("loginid", "detail") VALUES ('run-1', 'kept'))")));
            // Every file of the first schema has its stored readings' and users' tables; later
            // steps extend them, and their triggers read every column of the readings' table.
            QVERIFY(q.exec(QStringLiteral(R"(CREATE TABLE "DeviceLog" (
                id INTEGER PRIMARY KEY,
                "logid" TEXT, "logName" TEXT, "logTime" INTEGER, "startTime" INTEGER,
                "data" BLOB, "config" BLOB, "statistics" BLOB,
                "maxTemp" REAL, "minTemp" REAL, "maxHumi" REAL, "minHumi" REAL,
                "tempUnit" INTEGER, "recordCount" INTEGER, "readCount" INTEGER,
                "alarmState" INTEGER, "signDisabled" INTEGER,
                "comment" TEXT, "cId" TEXT, "sn" TEXT, "deviceType1" TEXT,
                "travelNumber" TEXT, "travelDesc" TEXT, "pdfUrl" TEXT, "pdfFileName" TEXT,
                "createTime" INTEGER, "uploadTime" INTEGER, "startAt" INTEGER, "stopAt" INTEGER,
                "updateTime" INTEGER, "expiredTime" INTEGER,
                "useFlag" INTEGER, "warning" INTEGER, "signed1" INTEGER, "stars" INTEGER,
                "sensor2Available" INTEGER,
                "sensor1Type" TEXT, "sensor2Type" TEXT, "tempUnits" TEXT,
                "maxValue1" REAL, "minValue1" REAL, "maxValue2" REAL, "minValue2" REAL,
                "deviceType" INTEGER, "pid" INTEGER, "vid" INTEGER,
                "excelFileName" TEXT, "excelUrl" TEXT, "txtFileName" TEXT, "txtUrl" TEXT,
                "generalFileName" TEXT, "generalUrl" TEXT,
                "maxValue3" REAL, "minValue3" REAL, "maxValue4" REAL, "minValue4" REAL))")));
            QVERIFY(q.exec(QStringLiteral(R"(CREATE TABLE "SystemUser" (id INTEGER PRIMARY KEY, "username" TEXT))")));
            // Marks the file as version 1, which tells the store where its upgrade has to begin.
            QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 1")));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("first"));
        QVERIFY(LocalStore::shared().open(profile.storePath()));
        const QList<UserLog> rows = LocalStore::shared().findAll<UserLog>().value;
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).detail, QStringLiteral("kept"));
        // Absent, not false: the added column is NULL in old rows, so "not known" remains distinct
        // from "made here".
        QCOMPARE(rows.at(0).imported, std::nullopt);
        // The new column must also be writable and usable in a condition, which an old row with
        // NULL in it could not show.
        DeviceLabel label;
        label.imported = true;
        QVERIFY(LocalStore::shared().save(label));
        QCOMPARE(LocalStore::shared().findFirst<DeviceLabel>(QStringLiteral("imported"), true).value->imported, true);
    }

    // Only a signature made here on the data set makes it signed: not one an imported file
    // brought along (made elsewhere), nor one made on another reading and copied under its
    // id, nor one bound to nothing; an earlier build's row pending under its own id does.
    void signedHereCountsOnlySignaturesMadeHere_data()
    {
        // This list and the next run in parallel: entry i of both describes the i-th signature
        // stored under log-1.
        QTest::addColumn<QList<std::optional<bool>>>("imported"); // one signature each
        QTest::addColumn<QStringList>("bound");                   // what each is bound to
        QTest::addColumn<bool>("signedHere");
        // A single signature explicitly marked as not imported, so in the rows using it the result
        // depends on the binding alone.
        const QList<std::optional<bool>> madeHere{false};
        QTest::newRow("none") << QList<std::optional<bool>>{} << QStringList{} << false;
        QTest::newRow("imported only") << QList<std::optional<bool>>{true, true} << QStringList{"it", "it"} << false;
        QTest::newRow("made here") << madeHere << QStringList{"it"} << true;
        QTest::newRow("older row, unmarked") << QList<std::optional<bool>>{std::nullopt} << QStringList{"it"} << true;
        QTest::newRow("both") << QList<std::optional<bool>>{true, false} << QStringList{"it", "it"} << true;
        QTest::newRow("made on another reading, copied") << madeHere << QStringList{"other"} << false;
        QTest::newRow("made on a reading of identical data, copied") << madeHere << QStringList{"identical"} << false;
        QTest::newRow("its bare digest, as before store step 9") << madeHere << QStringList{"bare"} << false;
        QTest::newRow("bound to nothing") << madeHere << QStringList{"nothing"} << false;
        QTest::newRow("earlier build's, pending under its id") << madeHere << QStringList{"pending"} << true;
        QTest::newRow("earlier build's, copied from another id") << madeHere << QStringList{"pending elsewhere"} << false;
        QTest::newRow("earlier build's, kept apart") << madeHere << QStringList{"apart"} << false;
    }
    // Stores three readings and the row's signatures, then asks in two ways whether log-1 is
    // signed: directly for the one data set, and through the history list. Both must give the same
    // answer.
    void signedHereCountsOnlySignaturesMadeHere()
    {
        QFETCH(QList<std::optional<bool>>, imported);
        QFETCH(QStringList, bound);
        QFETCH(bool, signedHere);
        StoreTestProfile profile;
        // log-1 and log-3 share this digest. Only the id in the binding tells them apart, which
        // the row about identical data depends on.
        const QByteArray itsDigest(32, 'a');
        const QByteArray otherDigest(32, 'b');
        for (const auto &[logid, digest] : {std::pair{QStringLiteral("log-1"), itsDigest},
                                            std::pair{QStringLiteral("log-2"), otherDigest},
                                            std::pair{QStringLiteral("log-3"), itsDigest}}) {
            DeviceLog reading;
            reading.logid = logid;
            reading.data = QByteArrayLiteral("archive");
            reading.digest = digest;
            QVERIFY(LocalStore::shared().save(reading));
        }
        for (qsizetype i = 0; i < imported.size(); ++i) {
            DeviceLabel signature;
            signature.logid = QStringLiteral("log-1");
            signature.username = QStringLiteral("qa1");
            signature.imported = imported.at(i);
            const QString to = bound.at(i);
            // Turns the word from the data row into a digest. "it" binds to log-1's data and id
            // together, while "identical" differs in the id only. A word not listed, such as
            // "nothing", gives a null digest.
            signature.digest = to == u"it"                  ? SignatureBinding::ofReading(itsDigest, QStringLiteral("log-1"))
                               : to == u"other"             ? SignatureBinding::ofReading(otherDigest, QStringLiteral("log-2"))
                               : to == u"identical"         ? SignatureBinding::ofReading(itsDigest, QStringLiteral("log-3"))
                               : to == u"bare"              ? itsDigest
                               : to == u"pending"           ? SignatureBinding::pendingFor(QStringLiteral("log-1"))
                               : to == u"pending elsewhere" ? SignatureBinding::pendingFor(QStringLiteral("log-2"))
                               : to == u"apart"             ? SignatureBinding::keptApart()
                                                            : QByteArray();
            QVERIFY(LocalStore::shared().save(signature));
        }
        DeviceLabel other; // another data set's signature counts for that one alone
        other.logid = QStringLiteral("log-2");
        other.digest = SignatureBinding::ofReading(otherDigest, QStringLiteral("log-2"));
        QVERIFY(LocalStore::shared().save(other));
        const StoreFetch<bool> found = SignedHere::dataSet(LocalStore::shared(), QStringLiteral("log-1"));
        QVERIFY(found);
        QCOMPARE(found.value, signedHere);
        // log-2 carries a valid signature in every row, so an answer of "not signed" for log-1
        // cannot come from a check that finds nothing at all.
        QVERIFY(SignedHere::dataSet(LocalStore::shared(), QStringLiteral("log-2")).value);
        const StoreFetch<QList<DeviceLogSummary>> rows = DeviceLogSummaries::fetchAll(LocalStore::shared());
        QVERIFY(rows);
        // Expected in the list: log-2 is always signed, log-1 as the data row says, and log-3 is
        // not, although its data equals that of log-1.
        for (const DeviceLogSummary &row : rows.value)
            QCOMPARE(row.isSigned, row.log.logid == u"log-2" || (row.log.logid == u"log-1" && signedHere));
    }

    void emptyTextStaysSetAndSurvivesReopen()
    {
        StoreTestProfile profile;
        DeviceLog log;
        log.logid = QStringLiteral("A");
        // Empty but not null, while cId below is left null. The two must still differ after
        // reading.
        log.comment = QStringLiteral("");
        // False and zero are set values that are easily confused with absent ones; readCount is
        // left absent for contrast.
        log.signDisabled = false;
        log.recordCount = 0;
        QVERIFY(LocalStore::shared().save(log));
        // Closing and opening again makes sure the values come from the file and not from anything
        // held in memory.
        LocalStore::shared().close();
        QVERIFY(LocalStore::shared().open(profile.storePath()));

        const std::optional<DeviceLog> back = LocalStore::shared().findFirst<DeviceLog>(QStringLiteral("logid"), QStringLiteral("A")).value;
        QVERIFY(back);
        QVERIFY(!back->comment.isNull() && back->comment.isEmpty());
        QVERIFY(back->cId.isNull());
        QCOMPARE(back->signDisabled, std::optional<bool>(false));
        QCOMPARE(back->recordCount, std::optional<qint32>(0));
        QVERIFY(!back->readCount);
        QVERIFY(back->data.isNull());
    }

    // Every text comes back unit for unit, and a condition on a text finds that text only:
    // surrogates alone or reversed, noncharacters, byte-order marks at the start and the
    // replacement character are kept apart from each other and from the texts they look like.
    void textsComeBackAsGiven()
    {
        // Stores every text under a numbered logid and also as a loginid. The first gives a way to
        // fetch the row without using the odd text; the second lets the text itself serve as the
        // search condition.
        StoreTestProfile profile;
        QList<QString> texts = OddTexts::family();
        // Adds the null text, the empty text and a text with a zero unit in the middle, which must
        // not be cut off there.
        texts << QString() << QStringLiteral("") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        // All rows go into one block, so either every text is stored or the test stops here.
        QVERIFY(LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
            for (qsizetype i = 0; i < texts.size(); ++i) {
                DeviceLog log;
                log.logid = QStringLiteral("log-%1").arg(i);
                log.comment = texts.at(i);
                log.logName = texts.at(i);
                if (!ctx.save(log))
                    return false;
                UserLog entry;
                entry.loginid = texts.at(i);
                entry.detail = texts.at(i);
                if (!ctx.save(entry))
                    return false;
            }
            return true;
        }));
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QString &text = texts.at(i);
            const std::optional<DeviceLog> log =
                LocalStore::shared().findFirst<DeviceLog>(QStringLiteral("logid"), QStringLiteral("log-%1").arg(i)).value;
            QVERIFY(log);
            QCOMPARE(log->comment, text);
            // Qt treats a null and an empty QString as equal, so the comparison above cannot tell
            // them apart and nullness is checked separately.
            QCOMPARE(log->comment.isNull(), text.isNull());
            QCOMPARE(log->logName, text);
            // A null text is asked for as an empty variant, which finds rows where the attribute
            // is absent. Exactly one hit is expected, so the null and the empty text must not find
            // each other, nor two odd texts that look alike.
            const QList<UserLog> found =
                LocalStore::shared().findAll<UserLog>(QStringLiteral("loginid"), text.isNull() ? QVariant() : QVariant(text)).value;
            QCOMPARE(found.size(), 1);
            QCOMPARE(found.first().detail, text);
            QCOMPARE(found.first().loginid.isNull(), text.isNull());
        }
        // The history list reads its own mirror of the data sets.
        const StoreFetch<std::optional<DeviceLogSummary>> row =
            DeviceLogSummaries::fetchOne(LocalStore::shared(), QStringLiteral("log-0"));
        QVERIFY(row && row.value);
        QCOMPARE(row.value->log.logName, texts.first());
    }

    // The same for each UTF-16 unit at the start, inside and at the end of a text, and for
    // code points of every plane: what decides whether a text needs its own form in the store
    // is walked over all of them against what SQLite itself gives back.
    void everyUnitComesBackAsGiven()
    {
        // Checks about two hundred thousand texts twice: first as bare values sent through SQLite
        // and back, then saved as entities. Mismatches are counted and only the first is reported,
        // as a check per text could bury the cause.
        StoreTestProfile profile;
        QList<QString> texts;
        // The counter is wider than 16 bits on purpose: a char16_t is always at most 0xFFFF, so
        // the loop would not end.
        for (char32_t u = 0; u <= 0xFFFF; ++u) {
            const QString unit{QChar(char16_t(u))};
            // The letters matter for surrogates: one followed by a letter, one between letters and
            // one at the very end are different cases for an encoder that expects a pair.
            texts << unit + QStringLiteral("xy") << QStringLiteral("x") + unit + QStringLiteral("A")
                  << QStringLiteral("x") + unit;
        }
        // A step of 1023 changes both halves of the surrogate pair each time, and 1025 steps lead
        // exactly from U+10000 to U+10FFFF, so both ends are included.
        for (char32_t c = 0x10000; c <= 0x10FFFF; c += 0x3FF)
            texts << OddTexts::ofPoint(c) + QStringLiteral("x") << QStringLiteral("x") + OddTexts::ofPoint(c);
        // Texts sent per statement. Each needs a parameter and a result column, and SQLite limits
        // both; by default it allows 2000 columns.
        constexpr qsizetype kPerQuery = 500;
        qsizetype wrong = 0;
        QString firstWrong;
        QVERIFY(LocalStore::shared().read([&](StoreContext &ctx) {
            for (qsizetype from = 0; from < texts.size(); from += kPerQuery) {
                // The last group is usually smaller. The statement is built for its real size, so
                // that no parameter is left unbound.
                const qsizetype count = std::min(kPerQuery, texts.size() - from);
                QSqlQuery q(ctx.database());
                q.setForwardOnly(true);
                // Selects the parameters themselves: the values pass through SQLite's binding and
                // reading without any table.
                QVERIFY(q.prepare(QStringLiteral("SELECT ") + QStringList(count, QStringLiteral("?")).join(u',')));
                for (qsizetype i = 0; i < count; ++i)
                    q.addBindValue(StoreValue::toSql(texts.at(from + i)));
                QVERIFY(q.exec() && q.next());
                for (qsizetype i = 0; i < count; ++i) {
                    QString back;
                    StoreValue::fromSql(q.value(int(i)), back);
                    // The count goes up only on a mismatch, because the second half is evaluated
                    // only then. It was still zero just for the first one, which is the text that
                    // is kept.
                    if (back != texts.at(from + i) && wrong++ == 0)
                        firstWrong = texts.at(from + i);
                }
            }
        }));
        // The text is shown as the hexadecimal bytes of its UTF-16 units, since a lone surrogate
        // or a control character could not be printed recognisably.
        QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 texts changed, the first: %2")
                                            .arg(wrong)
                                            .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(
                                                                                    firstWrong.utf16()),
                                                                                firstWrong.size() * 2)
                                                                         .toHex(' ')))));

        // The same texts saved as entities are, whose texts are bound as UTF-8 made here.
        QVERIFY(LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
            for (const QString &text : std::as_const(texts)) {
                UserLog entry;
                entry.detail = text;
                if (!ctx.save(entry))
                    return false;
            }
            return true;
        }));
        // The entries have no createTime, so all of them are equal in this order. The comparison
        // by position below relies on equal entries coming back in the order they were saved.
        const QList<UserLog> saved = LocalStore::shared().findAll<UserLog>(StoreQuery().orderBy(QStringLiteral("createTime"), true)).value;
        QCOMPARE(saved.size(), texts.size());
        // The count is still zero here, because the check above would have ended the test
        // otherwise, so it now counts the saved texts alone.
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (saved.at(i).detail != texts.at(i) && wrong++ == 0)
                firstWrong = texts.at(i);
        }
        QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 saved texts changed, the first: %2")
                                            .arg(wrong)
                                            .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(
                                                                                    firstWrong.utf16()),
                                                                                firstWrong.size() * 2)
                                                                         .toHex(' ')))));
    }

    // Texts stored by earlier builds are TEXT values in SQLite's UTF-8, whatever they were
    // given: they read as they always did, and a text whose bytes look like the form odd
    // texts are now kept in is still the text it was. (The stored forms are written by raw
    // SQL, as those builds' binding left them.)
    void earlierStoredTextsReadAsBefore_data()
    {
        // The bytes as they lie in the file, and beside them the text a reader is expected to get.
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QByteArray("qa 中文") << QStringLiteral("qa 中文");
        // ED A0 80 is the three-byte form of U+D800, which is not valid UTF-8. All three bytes
        // together read as one replacement character.
        QTest::newRow("a lone surrogate as SQLite wrote it") << QByteArray("x\xED\xA0\x80") << QStringLiteral("x\uFFFD");
        QTest::newRow("U+FFFE as SQLite wrote it") << QByteArray("x\xEF\xBF\xBE") << QStringLiteral("x\uFFFD");
        // U+D800 followed by "A" (0x41), joined as if they were a pair, gives 0x10000 + 0x41 =
        // U+10041, whose UTF-8 is F0 90 81 81. It is valid text and reads as that one character.
        QTest::newRow("a pair made of a surrogate and a letter") << QByteArray("x\xF0\x90\x81\x81")
                                                               << QStringLiteral("x\U00010041");
        // Here the characters U+00ED, U+00A0 and U+0080 have the numbers of a surrogate's bytes,
        // but each is properly encoded. They must stay three characters and not be taken for a
        // surrogate.
        QTest::newRow("Latin-1 letters of a surrogate's bytes") << QByteArray("x\xC3\xAD\xC2\xA0\xC2\x80")
                                                              << QStringLiteral("x\u00ED\u00A0\u0080");
    }
    void earlierStoredTextsReadAsBefore()
    {
        QFETCH(QByteArray, utf8);
        QFETCH(QString, shown);
        StoreTestProfile profile;
        // Goes around the store's own saving, which would put odd texts into their present form
        // and so could not produce these rows.
        QVERIFY(LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
            QSqlQuery q(ctx.database());
            // Bytes bound from a QByteArray are a BLOB; the cast makes them TEXT without changing
            // them. The binding and the execution are joined by a comma because addBindValue
            // returns nothing that could be tested.
            return q.prepare(QStringLiteral(
                       R"(INSERT INTO "UserLog" ("loginid", "detail") VALUES ('earlier', CAST(? AS TEXT)))"))
                   && (q.addBindValue(utf8), q.exec());
        }));
        const QList<UserLog> rows =
            LocalStore::shared().findAll<UserLog>(QStringLiteral("loginid"), QStringLiteral("earlier")).value;
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().detail, shown);
    }

    // Each kind of value is inserted as the store's rules say, bound through SQLite itself or
    // through Qt's binding (where the driver's SQLite is another): the same storage class and
    // the same value either way, so rows an import stores are the rows it always stored.
    void insertedValuesHoldWhatTheRulesSay_data()
    {
        // Each case appears twice, once for each way of binding, with the same expected result.
        QTest::addColumn<bool>("throughQt");
        QTest::addColumn<int>("index");
        const QList<InsertedValue> values = insertedValues();
        for (const bool throughQt : {false, true}) {
            for (int i = 0; i < values.size(); ++i)
                QTest::addRow("%s, %s", values.at(i).name, throughQt ? "through Qt" : "through SQLite") << throughQt << i;
        }
    }
    // Saves the case's entities, then asks SQLite itself for the storage class and the quoted
    // value, so no conversion on the reading side can hide a difference.
    void insertedValuesHoldWhatTheRulesSay()
    {
        QFETCH(bool, throughQt);
        QFETCH(int, index);
        const InsertedValue value = insertedValues().at(index);
        StoreTestProfile profile;
        // This switch holds for the whole process. The guard below sets it back even when a
        // failing check leaves the test early; otherwise later tests would bind through Qt as
        // well.
        StoreContext::insertThroughQtForTests(throughQt);
        const auto throughSqlite = qScopeGuard([] { StoreContext::insertThroughQtForTests(false); });
        DeviceLabel signature;
        DeviceLog log;
        log.logid = QStringLiteral("L");
        SystemUser user;
        user.username = QStringLiteral("u");
        value.set(signature, log, user);
        // All three entities are saved in each case, so every table has exactly one row and the
        // query below needs no condition.
        QVERIFY(LocalStore::shared().saveAndWait(
            [&](StoreContext &ctx) { return ctx.save(signature) && ctx.save(log) && ctx.save(user); }));
        // Both ways of inserting must report the new row's id back to the entity.
        QVERIFY(signature.rowId && log.rowId && user.rowId);
        QString storageClass;
        QString quoted;
        QVERIFY(LocalStore::shared().read([&](StoreContext &ctx) {
            QSqlQuery q(ctx.database());
            // Table and column names cannot be bound as parameters, so they are put into the text
            // of the query; the values come from the fixed list above.
            QVERIFY(q.exec(QStringLiteral(R"(SELECT typeof("%1"), quote("%1") FROM "%2")")
                               .arg(QLatin1String(value.column), QLatin1String(value.table))));
            QVERIFY(q.next());
            storageClass = q.value(0).toString();
            quoted = q.value(1).toString();
            // A second row would mean that the values just read might belong to something else.
            QVERIFY(!q.next());
        }));
        QCOMPARE(storageClass, QLatin1String(value.storageClass));
        QCOMPARE(quoted, value.quoted);
    }

    // Saves one row and waits for it to appear in the main database file while the store is still
    // open.
    void savesReachTheFileItselfWhileIdle()
    {
        // Closing then has nothing left to copy from the write-ahead log, so the program
        // ends promptly after its window closes.
        StoreTestProfile profile;
        DeviceLog log;
        log.logid = QStringLiteral("idle");
        QVERIFY(LocalStore::shared().save(log));
        QTemporaryDir copy;
        // Copies the database file without its write-ahead log and looks for the row there. A row
        // that is still only in the log is therefore not seen. Any failure on the way counts as
        // "not yet", and the caller tries again.
        const auto inFileAlone = [&] {
            const QString path = copy.filePath(QStringLiteral("alone.db"));
            // QFile::copy does not overwrite, so the copy from the previous attempt has to go
            // first.
            QFile::remove(path);
            if (!QFile::copy(profile.storePath(), path))
                return false;
            qint64 rows = -1;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("alone"));
                db.setDatabaseName(path);
                if (db.open()) {
                    QSqlQuery query(db);
                    if (query.exec(QStringLiteral(R"(SELECT count(*) FROM "DeviceLog" WHERE "logid" = 'idle')"))
                        && query.next())
                        rows = query.value(0).toLongLong();
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("alone"));
            return rows == 1;
        };
        // The log is copied at a moment the test cannot know, so the question is repeated until it
        // succeeds or the time runs out.
        QTRY_VERIFY_WITH_TIMEOUT(inFileAlone(), TestSupport::kPatienceMs);
        // Shows that the row arrived while the store was idle and not because something had closed
        // it.
        QVERIFY(LocalStore::shared().isOpen());
    }

    // Copying the log into the file waits until nothing has been asked for a while: started
    // the moment a save ended, it held the save that followed (an import's own audit entry
    // after its hundred thousand entries) until the copy and its sync were done. Two saves in a
    // row, with a wait longer than any run, leave the file as it was: no copy came between.
    void logIsNotCopiedBetweenSavesThatFollowEachOther()
    {
        // Controls the idle wait: none while the empty store settles in its file, an hour around
        // the two saves, then none again so that both arrive.
        StoreTestProfile profile;
        struct Restore
        {
            // Puts the usual wait back however the test ends. It is declared after the profile and
            // so runs before the profile is taken down.
            ~Restore() { LocalStore::shared().setIdleBeforeCheckpoint(LocalStore::kIdleBeforeCheckpoint); }
        } restore;
        LocalStore::shared().setIdleBeforeCheckpoint(std::chrono::hours(1));
        // Counts the audit entries in a copy of the main file without its log. The result stays -1
        // if the file cannot be copied, opened or queried, so 0 means that the table is there and
        // empty.
        const auto rowsInFileAlone = [&] {
            QTemporaryDir copy;
            const QString path = copy.filePath(QStringLiteral("alone.db"));
            qint64 rows = -1;
            if (QFile::copy(profile.storePath(), path)) {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("alone"));
                db.setDatabaseName(path);
                QSqlQuery query(db);
                if (db.open() && query.exec(QStringLiteral(R"(SELECT count(*) FROM "UserLog")")) && query.next())
                    rows = query.value(0).toLongLong();
                // Drops the statement before the connection closes, since it would otherwise still
                // refer to it.
                query = QSqlQuery();
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("alone"));
            return rows;
        };
        // What the opening wrote has reached the file: nothing of the saves below is there yet.
        LocalStore::shared().setIdleBeforeCheckpoint(std::chrono::milliseconds(0));
        // Waits until the work already given to the store is done, so that the idle time can
        // begin.
        LocalStore::shared().flush();
        // Waiting for 0 rather than -1 makes sure that the table itself has reached the file.
        // Without this, the later 0 could not be told from a file that had not been written yet.
        QTRY_COMPARE_WITH_TIMEOUT(rowsInFileAlone(), qint64(0), TestSupport::kPatienceMs);
        LocalStore::shared().setIdleBeforeCheckpoint(std::chrono::hours(1));
        // One block with many rows gives the log something substantial to hold before the next
        // save comes.
        QVERIFY(LocalStore::shared().saveAndWait([](StoreContext &ctx) {
            for (int i = 0; i < 2000; ++i) {
                UserLog entry;
                entry.detail = QStringLiteral("entry %1").arg(i);
                if (!ctx.save(entry))
                    return false;
            }
            return true;
        }));
        UserLog last;
        last.detail = QStringLiteral("the save that follows");
        QVERIFY(LocalStore::shared().save(last));
        // With an hour to wait, no row of either save may have left the log.
        QCOMPARE(rowsInFileAlone(), qint64(0));
        // Once the store has nothing to do, both reach the file.
        LocalStore::shared().setIdleBeforeCheckpoint(std::chrono::milliseconds(0));
        LocalStore::shared().flush();
        // 2000 entries of the block and the single one that followed.
        QTRY_COMPARE_WITH_TIMEOUT(rowsInFileAlone(), qint64(2001), TestSupport::kPatienceMs);
    }

    // Covers the order of results, comparison, containment, absent values and a search without a
    // hit, all on four entries.
    void findsByAttributeInOrder()
    {
        StoreTestProfile profile;
        const QDateTime t0 = QDateTime::currentDateTime();
        QVERIFY(LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
            // Saved out of order, so that the expected order can come only from the query and not
            // from the order of insertion.
            for (int i : {2, 0, 1}) {
                UserLog e = auditEntry(QStringLiteral("run-1"), t0.addSecs(i), QString::number(i));
                ctx.save(e);
            }
            // Has the same time as entry "0" but another loginid, so it must be kept out by the
            // condition on loginid.
            UserLog other = auditEntry(QStringLiteral("run-2"), t0, QStringLiteral("other"));
            return ctx.save(other);
        }));
        LocalStore &store = LocalStore::shared();
        QStringList details;
        for (const UserLog &e : store.findAll<UserLog>(QStringLiteral("loginid"), QStringLiteral("run-1"), QStringLiteral("createTime")).value)
            details.append(e.detail);
        QCOMPARE(details, QStringList({"0", "1", "2"}));
        details.clear();
        for (const UserLog &e : store.findAll<UserLog>(QStringLiteral("loginid"), QStringLiteral("run-1"), QStringLiteral("createTime"), false).value)
            details.append(e.detail);
        QCOMPARE(details, QStringList({"2", "1", "0"}));

        // Strictly greater: the two entries at t0 itself are left out, and "1", a second later, is
        // the earliest that remains.
        std::optional<UserLog> first = store.findFirst<UserLog>(
            StoreQuery().where(QStringLiteral("createTime"), StoreQuery::Op::Greater, t0).orderBy(QStringLiteral("createTime"))).value;
        QVERIFY(first);
        QCOMPARE(first->detail, QStringLiteral("1"));
        // Of the details "0", "1", "2" and "other", only the last contains "th".
        QCOMPARE(store.count<UserLog>(StoreQuery().where(QStringLiteral("detail"), StoreQuery::Op::Contains, QStringLiteral("th"))).value, 1);
        // A null value asks for rows where the attribute is absent. None of the four entries has a
        // logid.
        QCOMPARE(store.count<UserLog>(StoreQuery::byAttribute(QStringLiteral("logid"), QVariant())).value, 4);
        // Finding nothing is a success with an empty value, unlike the failures in the next test.
        QVERIFY(!store.findFirst<UserLog>(QStringLiteral("loginid"), QStringLiteral("run-3")).value);
    }

    // The attribute is called logid; the capital letter makes the name unknown. A misspelt name
    // must show up as an error, since an empty list would look like missing data.
    void unknownAttributeIsAFailureNotAnEmptyResult()
    {
        StoreTestProfile profile;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("没有属性“logId”")));
        const auto rows = LocalStore::shared().findAll<DeviceLog>(QStringLiteral("logId"), QStringLiteral("x"));
        QVERIFY(!rows);
        QVERIFY(rows.error.contains(QStringLiteral("logId")));
        // A failed count or look-up is a failure too, never 0 or "not found".
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("没有属性“logId”")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("没有属性“logId”")));
        QVERIFY(!LocalStore::shared().count<DeviceLog>(StoreQuery::byAttribute(QStringLiteral("logId"), 1)));
        QVERIFY(!LocalStore::shared().findFirst<DeviceLog>(QStringLiteral("logId"), QStringLiteral("x")));
    }

    // Follows one user through insert, update, removal and a save after removal, then removes
    // several rows by a condition inside a block.
    void updatesAndDeletes()
    {
        StoreTestProfile profile;
        LocalStore &store = LocalStore::shared();
        SystemUser user;
        user.username = QStringLiteral("anna");
        user.type = 1;
        QVERIFY(store.save(user));
        // The entity already carries the row id from the first save, and that is what turns the
        // next save into an update.
        user.status = 1;
        QVERIFY(store.save(user)); // update, not a second row
        QCOMPARE(store.count<SystemUser>().value, 1);
        QCOMPARE(store.findFirst<SystemUser>(QStringLiteral("username"), QStringLiteral("anna")).value->status,
                 QVariant(1));

        QVERIFY(store.remove(user));
        QCOMPARE(store.count<SystemUser>().value, 0);
        QVERIFY(store.remove(user)); // already gone: still what was asked
        // Two warnings belong to the one failing save: the missing row, and the failure of the
        // save as a whole.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("已不存在")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("save failed")));
        QVERIFY(!store.save(user)); // saving a deleted user must not look like success

        QVERIFY(store.saveAndWait([](StoreContext &ctx) {
            for (int i = 0; i < 3; ++i) {
                UserSign s;
                // Gives u0, u1 and u0 again, so the removal below must report two rows, and one is
                // left at the end.
                s.username = QStringLiteral("u%1").arg(i % 2);
                ctx.save(s);
            }
            // Runs in the same block as the saves and must already see them. Its count decides the
            // block: any other number gives false and abandons everything.
            return ctx.removeAll<UserSign>(StoreQuery::byAttribute(QStringLiteral("username"), QStringLiteral("u0"))) == 2;
        }));
        QCOMPARE(store.count<UserSign>().value, 1);
    }

    void keysAreUnique_data()
    {
        // The entity type has to be known when compiling, so the data row carries a flag and the
        // test branches on it.
        QTest::addColumn<bool>("deviceLog");
        QTest::newRow("DeviceLog.logid") << true;
        QTest::newRow("SystemUser.username") << false;
    }
    // Saves two new entities with the same key. The second must be refused by SQLite's unique
    // index, and the first row must remain as the only one.
    void keysAreUnique()
    {
        QFETCH(bool, deviceLog);
        StoreTestProfile profile;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("UNIQUE")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("save failed")));
        if (deviceLog) {
            DeviceLog a, b;
            a.logid = b.logid = QStringLiteral("same");
            QVERIFY(LocalStore::shared().save(a));
            QVERIFY(!LocalStore::shared().save(b));
            QCOMPARE(LocalStore::shared().count<DeviceLog>().value, 1);
        } else {
            SystemUser a, b;
            a.username = b.username = QStringLiteral("admin");
            QVERIFY(LocalStore::shared().save(a));
            QVERIFY(!LocalStore::shared().save(b));
            QCOMPARE(LocalStore::shared().count<SystemUser>().value, 1);
        }
    }

    // Covers both ways in which a block fails: a save inside it that goes wrong, and a block that
    // itself returns false.
    void failedBlockSavesNothing()
    {
        StoreTestProfile profile;
        LocalStore &store = LocalStore::shared();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("UNIQUE")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("save failed")));
        // The results of the saves are ignored and the block returns true, yet it must fail: one
        // failed save condemns the whole block.
        const StoreResult clash = store.saveAndWait([](StoreContext &ctx) {
            DeviceLabel signature;
            signature.logid = QStringLiteral("L");
            ctx.save(signature);
            DeviceLog a, b;
            a.logid = b.logid = QStringLiteral("L");
            ctx.save(a);
            ctx.save(b);
            return true;
        });
        QVERIFY(!clash);
        QVERIFY(clash.error.contains(QLatin1String("UNIQUE")));
        // The signature and the first reading were saved without error before the clash, and both
        // must be undone with it.
        QCOMPARE(store.count<DeviceLabel>().value, 0);
        QCOMPARE(store.count<DeviceLog>().value, 0);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("保存已被放弃")));
        // Here the save succeeds and only the returned false abandons it.
        QVERIFY(!store.saveAndWait([](StoreContext &ctx) {
            SignLabel meaning;
            meaning.label = QStringLiteral("审核");
            ctx.save(meaning);
            return false;
        }));
        QCOMPARE(store.count<SignLabel>().value, 0);
    }

    // Success and failure must both be reported, and on the same thread.
    void backgroundSaveReportsOnMainThread_data()
    {
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("success") << true;
        QTest::newRow("failure") << false;
    }
    void backgroundSaveReportsOnMainThread()
    {
        QFETCH(bool, succeeds);
        StoreTestProfile profile;
        std::optional<StoreResult> outcome;
        QThread *completionThread = nullptr;
        if (!succeeds)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("background save failed")));
        // The first function does the saving and the second receives the outcome. The second
        // writes to local variables of this test, so the test has to wait for it before going on.
        LocalStore::shared().saveInBackground(
            [succeeds](StoreContext &ctx) {
                SignLabel meaning;
                meaning.label = QStringLiteral("批准");
                // In the failing case the row is saved first and the block then returns false, so
                // the count at the end also shows that the row was taken back.
                return ctx.save(meaning) && succeeds;
            },
            [&](const StoreResult &r) {
                outcome = r;
                completionThread = QThread::currentThread();
            });
        // Keeps the event loop running while it waits, which a report handed to the main thread
        // needs in order to arrive.
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), TestSupport::kPatienceMs);
        QCOMPARE(completionThread, QCoreApplication::instance()->thread());
        QCOMPARE(outcome->ok, succeeds);
        QCOMPARE(LocalStore::shared().count<SignLabel>().value, succeeds ? 1 : 0);
    }

    // Uses no profile, so the store is not open. The completion must still be called, or a caller
    // waiting for it would wait for good.
    void backgroundSaveOnClosedStoreReportsFailure()
    {
        std::optional<StoreResult> outcome;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not open")));
        LocalStore::shared().saveInBackground([](StoreContext &) { return true; },
                                              [&](const StoreResult &r) { outcome = r; });
        QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), TestSupport::kPatienceMs);
        QVERIFY(!outcome->ok);
    }

    // Closes the store right after queuing twenty saves, without waiting for any of them, then
    // counts in the reopened file: what was accepted must not be lost by closing.
    void closeFinishesQueuedSaves()
    {
        StoreTestProfile profile;
        for (int i = 0; i < 20; ++i) {
            // The number is captured by value because the block may run after the loop has moved
            // on.
            LocalStore::shared().saveInBackground([i](StoreContext &ctx) {
                Setting s;
                s.name = QString::number(i);
                return ctx.save(s);
            });
        }
        LocalStore::shared().close();
        QVERIFY(LocalStore::shared().open(profile.storePath()));
        QCOMPARE(LocalStore::shared().count<Setting>().value, 20);
    }

    // Six threads save and search through the one shared store at the same time, without any
    // locking of their own.
    void anyThreadMaySave()
    {
        StoreTestProfile profile;
        std::vector<std::thread> threads;
        // Failures are counted and checked after the threads end: a QVERIFY inside a thread would
        // leave only that thread's function. The counter is atomic because the threads share it.
        std::atomic<int> failures{0};
        for (int t = 0; t < 6; ++t) {
            // The thread's number is copied, since the loop variable changes while the threads
            // start; the counter is shared by reference and outlives them because of the joins
            // below.
            threads.emplace_back([t, &failures] {
                for (int i = 0; i < 25; ++i) {
                    UserLog e = auditEntry(QString::number(t), QDateTime::currentDateTime(), QString::number(i));
                    if (!LocalStore::shared().save(e))
                        ++failures;
                    // A thread has just saved an entry under its own number, so at least that one
                    // must be found at once.
                    if (!LocalStore::shared().findFirst<UserLog>(QStringLiteral("loginid"), QString::number(t)).value)
                        ++failures;
                }
            });
        }
        // Every thread must be joined before the vector goes, because destroying a running
        // std::thread ends the program.
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(failures.load(), 0);
        // Six threads with 25 entries each give 150; a lower count would mean that a save reported
        // success without leaving a row.
        QCOMPARE(LocalStore::shared().count<UserLog>().value, 150);
    }
};

// The class with Q_OBJECT is declared in this source file, so the code moc generates for it has to
// be included after it.
CORVANE_TEST_GUILESS_MAIN(tst_LocalStore)
#include "tst_localstore.moc"
