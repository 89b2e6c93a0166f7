/*
 * Runs the audit writer as a separate process and checks from outside what it left in the store.
 * The writer's printed lines are the promise: its loginid picks out the entries of the run, and
 * each number must have a stored entry with the matching text. This process opens the shared store
 * only after the writer has ended.
 */
#include "foundation/store/LocalStore.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

namespace {

struct WriterOutput
{
    QString loginid;
    QList<int> written;
};

// Reads what the writer printed: its run's loginid, then one entry number per line.
WriterOutput parseWriterLine(const QByteArray &output)
{
    WriterOutput parsed;
    // Empty pieces, such as the one after the last line break, are skipped because toInt would
    // turn them into entry 0.
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("loginid "))
            parsed.loginid = QString::fromLatin1(line.mid(8));
        else if (!line.isEmpty())
            parsed.written.append(line.toInt());
    }
    return parsed;
}

} // namespace

class tst_AuditCrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // An entry reported as written survives the process being killed right after.
    void entriesReportedAsWrittenSurviveSigkill()
    {
        StoreTestProfile profile(false);
        QProcess writer;
        writer.start(QStringLiteral(STORE_AUDIT_WRITER), {profile.path(), QStringLiteral("1000000")});
        QVERIFY(writer.waitForStarted());
        QByteArray output;
        // The loginid takes one line, so leaving the loop takes 201 line breaks, which means 200
        // reported entries. A writer that ends early also ends the loop, and the checks below then
        // fail.
        while (output.count('\n') <= 200 && writer.state() == QProcess::Running) {
            writer.waitForReadyRead(5000);
            output += writer.readAllStandardOutput();
        }
        writer.kill(); // SIGKILL: no chance to flush or close anything
        QVERIFY(writer.waitForFinished());
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        // Entries printed between the last read and the kill count as reported too, so they are
        // fetched before parsing.
        output += writer.readAllStandardOutput();

        const WriterOutput reported = parseWriterLine(output);
        QVERIFY2(reported.written.size() >= 200, output.left(300) + writer.readAllStandardError());

        QVERIFY(LocalStore::shared().open(profile.storePath()));
        QSet<QString> stored;
        for (const UserLog &e : LocalStore::shared().findAll<UserLog>(QStringLiteral("loginid"), reported.loginid).value)
            stored.insert(e.detail);
        for (int n : reported.written)
            QVERIFY2(stored.contains(QStringLiteral("entry %1").arg(n)), qPrintable(QString::number(n)));

        QString integrity;
        LocalStore::shared().read([&](StoreContext &ctx) {
            QSqlQuery q(ctx.database());
            q.exec(QStringLiteral("PRAGMA integrity_check"));
            q.next();
            integrity = q.value(0).toString();
        });
        QCOMPARE(integrity, QStringLiteral("ok"));
    }

    void eachRunHasItsOwnLoginid()
    {
        StoreTestProfile profile(false);
        QStringList loginids;
        // Both runs use the same folder, so the second one adds to the store of the first. The
        // count of 3 per loginid shows that neither run's entries were lost or filed under the
        // other's id.
        for (int run = 0; run < 2; ++run) {
            QProcess writer;
            writer.start(QStringLiteral(STORE_AUDIT_WRITER), {profile.path(), QStringLiteral("3")});
            QVERIFY(writer.waitForFinished());
            QCOMPARE(writer.exitCode(), 0);
            loginids.append(parseWriterLine(writer.readAllStandardOutput()).loginid);
        }
        QVERIFY(loginids.at(0) != loginids.at(1));

        QVERIFY(LocalStore::shared().open(profile.storePath()));
        for (const QString &id : loginids)
            QCOMPARE(LocalStore::shared().count<UserLog>(StoreQuery::byAttribute(QStringLiteral("loginid"), id)).value, 3);
    }
};

CORVANE_TEST_GUILESS_MAIN(tst_AuditCrash)
#include "tst_auditcrash.moc"
