// Storing a data file's signatures and audit entries: which of them the store already holds,
// how far the storing is, and a cancel that leaves nothing behind.

#include "foundation/store/LocalStore.h"
#include "reports/files/DataSetEntries.h"
#include "support/OddTexts.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QSet>
#include <QTest>

#include <atomic>

namespace {

// Gives a moment in one fixed minute, in UTC so that the machine's time zone cannot shift it.
// Seconds run 0 to 59 and milliseconds 0 to 999, or the QTime is invalid; entriesSecond(0, 250) is
// 09:00:00.250, the same whole second as entriesSecond(0).
QDateTime entriesSecond(int second, int ms = 0)
{
    return QDateTime(QDate(2024, 5, 1), QTime(9, 0, second, ms), Qt::UTC);
}

// The number goes into the user and full name alone; data set, label and time stay the same. Two
// signatures with one number are therefore twins, and two with different numbers are told apart by
// their user only.
DeviceLabel entriesSignature(int user = 0)
{
    DeviceLabel s;
    s.logid = QStringLiteral("set-1");
    s.username = QStringLiteral("qa%1").arg(user);
    s.name = QStringLiteral("QA %1").arg(user);
    s.label = QStringLiteral("审核");
    s.createTime = entriesSecond(0);
    return s;
}

// The number goes into the detail alone, so entries with different numbers share session,
// operation and second. The data set is left unset here; a test that depends on it sets it itself.
UserLog entriesAuditEntry(int n = 0)
{
    UserLog e;
    e.loginid = QStringLiteral("session-1");
    e.username = QStringLiteral("qa");
    e.opttype = 18;
    e.type = 1;
    e.detail = QStringLiteral("entry %1").arg(n);
    e.createTime = entriesSecond(0);
    return e;
}

// Counts the whole table without a filter, so an exact number means something only in a test that
// has its own StoreTestProfile.
qint64 storedSignatures()
{
    return LocalStore::shared().count<DeviceLabel>().value;
}

qint64 storedAuditEntries()
{
    return LocalStore::shared().count<UserLog>().value;
}

} // namespace

// Each test sets up its own StoreTestProfile, saves rows directly or through storeImported(), and
// judges the outcome by row counts, by reading rows back or by the result returned. Qt Test runs a
// function once for each row of the _data slot named after it, so no row may count on what another
// one stored.
class tst_DataSetEntries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // An entry the store holds already is not stored again; what "the same" means: the
    // data set (session), user, meaning (operation and detail) and the whole second, a
    // text that is absent being no empty one. The signer's full name does not count.
    void sameEntryAsStored_data()
    {
        // The text picks a branch of the if chain in the test, and its beginning picks the kind of
        // entry. A text that no branch knows leaves both sides identical, as "signature" and
        // "audit" do on purpose, so a new kind of change needs a branch as well as a row.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("same");
        QTest::newRow("signature: identical") << "signature" << true;
        QTest::newRow("signature: other millisecond of the second") << "signature ms" << true;
        QTest::newRow("signature: next second") << "signature second" << false;
        // QString's own == calls a null and an empty text equal, so this row holds only if the
        // comparison tells them apart by other means.
        QTest::newRow("signature: empty user, stored absent") << "signature empty user" << false;
        QTest::newRow("signature: both without time") << "signature no time" << true;
        QTest::newRow("signature: other data set") << "signature data set" << false;
        QTest::newRow("signature: other full name") << "signature full name" << true;
        QTest::newRow("audit: identical") << "audit" << true;
        QTest::newRow("audit: other millisecond of the second") << "audit ms" << true;
        // The operation is optional, and 0 is a value of its own: it must not stand for "none".
        QTest::newRow("audit: operation 0, stored absent") << "audit operation" << false;
        QTest::newRow("audit: other session") << "audit session" << false;
        QTest::newRow("audit: other detail") << "audit detail" << false;
        QTest::newRow("audit: empty detail, stored absent") << "audit empty detail" << false;
    }
    void sameEntryAsStored()
    {
        QFETCH(QString, change);
        QFETCH(bool, same);
        StoreTestProfile profile;
        DeviceLabel storedSignature = entriesSignature();
        DeviceLabel fileSignature = entriesSignature();
        UserLog storedEntry = entriesAuditEntry();
        UserLog fileEntry = entriesAuditEntry();
        // Each branch moves one field away from the common starting point, on the stored side, the
        // file's side or both, so the outcome can be laid to that field alone.
        if (change == u"signature ms")
            storedSignature.createTime = entriesSecond(0, 250);
        else if (change == u"signature second")
            fileSignature.createTime = entriesSecond(1);
        else if (change == u"signature empty user")
            storedSignature.username = QString(), fileSignature.username = QStringLiteral("");
        else if (change == u"signature no time")
            storedSignature.createTime.reset(), fileSignature.createTime.reset();
        else if (change == u"signature data set")
            fileSignature.logid = QStringLiteral("set-2");
        else if (change == u"signature full name")
            fileSignature.name = QStringLiteral("Somebody Else");
        else if (change == u"audit ms")
            storedEntry.createTime = entriesSecond(0, 999);
        else if (change == u"audit operation")
            storedEntry.opttype.reset(), fileEntry.opttype = 0;
        else if (change == u"audit session")
            fileEntry.loginid = QStringLiteral("session-2");
        else if (change == u"audit detail")
            fileEntry.detail = QStringLiteral("another");
        else if (change == u"audit empty detail")
            storedEntry.detail = QString(), fileEntry.detail = QStringLiteral("");
        const bool signature = change.startsWith(u"signature");
        QVERIFY(signature ? bool(LocalStore::shared().save(storedSignature))
                          : bool(LocalStore::shared().save(storedEntry)));
        // Unrelated rows of the same data set and session, in the same second.
        QList<DeviceLabel> others{entriesSignature(1), entriesSignature(2)};
        // These differ from the tested entry in user or detail only. A comparison that left that
        // field out would take one of them for the file's entry.
        QList<UserLog> otherEntries{entriesAuditEntry(1), entriesAuditEntry(2)};
        for (DeviceLabel &s : others)
            QVERIFY(LocalStore::shared().save(s));
        for (UserLog &e : otherEntries)
            QVERIFY(LocalStore::shared().save(e));
        // Taken after the unrelated rows are in, so that only the import can change the numbers. A
        // signature row starts from 3 signatures and 2 audit entries; "signature second" must end
        // at 4 and 2, "signature ms" at 3 and 2.
        const qint64 signatures = storedSignatures(), entries = storedAuditEntries();

        const DataSetEntries::ImportStored stored =
            signature ? DataSetEntries::storeImported({fileSignature}, {})
                      : DataSetEntries::storeImported({}, {fileEntry});
        // Finding an entry already held is a success too, as is an empty list for the other kind.
        QVERIFY2(stored, qPrintable(stored.error));
        // Both tables are compared in every row, so an entry that landed among the other kind
        // would show.
        QCOMPARE(storedSignatures(), signatures + (signature && !same ? 1 : 0));
        QCOMPARE(storedAuditEntries(), entries + (!signature && !same ? 1 : 0));
    }

    // Imported twice, a file adds nothing the second time, and twins within it count once,
    // whatever their texts (what a hand-made file may carry among them).
    void importedTwiceAddsNothing_data()
    {
        QTest::addColumn<QString>("text");
        const QString qa = QStringLiteral("qa");
        QTest::newRow("plain") << qa;
        // A null text: twins whose user, detail or session is absent must still be recognised as
        // twins.
        QTest::newRow("absent") << QString();
        // Half of a surrogate pair has no UTF-8 form. If a conversion replaced it on the way into
        // the store, the second import could miss the row it had stored itself.
        QTest::newRow("lone surrogate") << QString(QChar(0xd800)) + qa;
        QTest::newRow("high surrogate last") << qa + QChar(0xd800);
        QTest::newRow("low surrogate alone") << QString(QChar(0xdc00));
        // A decoder may take this character at the start of a text for an encoding mark and drop
        // it, which would make the text equal to plain "qa".
        QTest::newRow("byte-order mark first") << QString(QChar(0xfeff)) + qa;
        QTest::newRow("swapped byte-order mark first") << QString(QChar(0xfffe)) + qa;
        QTest::newRow("not a character") << qa + QChar(0xffff);
        // A complete surrogate pair, the valid counterpart to the halves above.
        QTest::newRow("emoji") << QStringLiteral("qa\U0001F600");
    }
    void importedTwiceAddsNothing()
    {
        QFETCH(QString, text);
        StoreTestProfile profile;
        // The first and third are twins and the second stands apart by its number, so three in the
        // list make two in the store.
        QList<DeviceLabel> signatures{entriesSignature(), entriesSignature(1), entriesSignature()};
        QList<UserLog> entries{entriesAuditEntry(), entriesAuditEntry(1), entriesAuditEntry()};
        signatures[0].username = signatures[2].username = text;
        entries[0].detail = entries[2].detail = text;
        // All three entries get the odd session, so it is matched as well; the second stays apart
        // by its detail, "entry 1".
        entries[0].loginid = entries[1].loginid = entries[2].loginid = text;
        // The first round must store two of three and the second none, so the same counts hold
        // after both.
        for (int round = 0; round < 2; ++round) {
            const DataSetEntries::ImportStored stored = DataSetEntries::storeImported(signatures, entries);
            QVERIFY2(stored, qPrintable(stored.error));
            QCOMPARE(storedSignatures(), 2);
            QCOMPARE(storedAuditEntries(), 2);
        }
        // The lists never set this mark, so it must come from storeImported(); earlierImportOf()
        // depends on it to tell imported signatures from those made here.
        for (const DeviceLabel &s : LocalStore::shared().findAll<DeviceLabel>().value)
            QCOMPARE(s.imported, true);
    }

    // Entries are the same only when their texts are: each text of the family is an entry of
    // its own, stored as it was written ("x" with a surrogate alone, with U+FFFD, U+FFFE or
    // U+FFFF are four; "\uFEFFx" is not "x"; "x\uD800A" is not "x\U00010041"), and a second
    // import finds every one of them.
    void differentTextsAreDifferentEntries()
    {
        StoreTestProfile profile;
        const QList<QString> texts = OddTexts::family();
        QList<DeviceLabel> signatures;
        QList<UserLog> entries;
        for (const QString &text : texts) {
            // Data set and second stay the same throughout, so the text is all that separates one
            // signature from the next.
            DeviceLabel signature = entriesSignature();
            signature.username = text;
            signature.label = text;
            signatures.append(signature);
            UserLog entry = entriesAuditEntry();
            entry.detail = text;
            entries.append(entry);
        }
        // Too few rows would mean that two texts were taken for one, too many after the second
        // round that a stored text was not found again.
        for (int round = 0; round < 2; ++round) {
            const DataSetEntries::ImportStored stored = DataSetEntries::storeImported(signatures, entries);
            QVERIFY2(stored, qPrintable(stored.error));
            QCOMPARE(storedSignatures(), texts.size());
            QCOMPARE(storedAuditEntries(), texts.size());
        }
        // The counts would still be right if texts were altered but stayed distinct, so the texts
        // themselves are read back. They are compared by position, which also expects the rows in
        // the order they were stored.
        QStringList storedUsers;
        for (const DeviceLabel &s : LocalStore::shared().findAll<DeviceLabel>().value) {
            // Only the users are compared with the family below; this carries the result over to
            // the labels.
            QCOMPARE(s.label, s.username);
            storedUsers.append(s.username);
        }
        QStringList storedDetails;
        for (const UserLog &e : LocalStore::shared().findAll<UserLog>().value)
            storedDetails.append(e.detail);
        QCOMPARE(storedUsers, QStringList(texts));
        QCOMPARE(storedDetails, QStringList(texts));
    }

    // A file that names no data set (session) is the one an earlier import of it stored all
    // its signatures (entries) under, as imported; told by the fields storeImported() uses.
    void earlierImportFound_data()
    {
        // The words of this text steer the test: beginning with "audit" selects the session
        // search, "many" anywhere adds the 5,000 others, "first" at the end saves those before the
        // full set, and "cancelled" at the end sets the cancel. A new row has to be named with
        // that in mind.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("found"); // empty: none
        QTest::newRow("signatures: all held under one") << "signatures" << "set-1";
        QTest::newRow("signatures: one of them not held") << "signatures partly" << "";
        QTest::newRow("signatures: held, but made here") << "signatures made here" << "";
        // Both sides lack the time and everything is held, yet nothing is found, although
        // storeImported() takes two absent times as the same.
        QTest::newRow("signatures: without a time") << "signatures untimed" << "";
        // "set-0" holds the first signature only and is saved earlier, so holding one of them must
        // not be enough.
        QTest::newRow("signatures: one set holds all, another one") << "signatures two sets" << "set-1";
        QTest::newRow("audit: all held in one session") << "audit" << "session-1";
        QTest::newRow("audit: held under another data set") << "audit other data set" << "";
        // More sessions than the search reads at a time hold the first entry, one of them
        // both: found whatever the pages.
        QTest::newRow("audit: 5,000 sessions hold the first entry") << "audit many sessions" << "session-1";
        QTest::newRow("signatures: 5,000 sets hold the first") << "signatures many sets" << "set-1";
        // The one that holds them all saved after them: found on a later page.
        QTest::newRow("audit: found after 5,000 that hold the first") << "audit many sessions first" << "session-1";
        QTest::newRow("signatures: found after 5,000 that hold the first") << "signatures many sets first"
                                                                           << "set-1";
        // "session-1" lacks the second entry as well here, so 5,001 sessions are candidates and
        // each has to be ruled out.
        QTest::newRow("audit: 5,000 hold the first, none the other") << "audit many sessions partly" << "";
        QTest::newRow("audit: held in a session named with a lone surrogate")
            << "audit odd session" << QStringLiteral("session-") + QChar(0xd800);
        QTest::newRow("audit: cancelled") << "audit cancelled" << "";
    }
    void earlierImportFound()
    {
        QFETCH(QString, stored);
        QFETCH(QString, found);
        StoreTestProfile profile;
        QList<DeviceLabel> signatures{entriesSignature(1), entriesSignature(2)};
        QList<UserLog> entries{entriesAuditEntry(1), entriesAuditEntry(2)};
        for (UserLog &e : entries)
            e.logid = QStringLiteral("set-1");
        if (stored == u"signatures untimed")
            for (DeviceLabel &s : signatures)
                s.createTime.reset();
        // Changes made before these copies affect both the file and the store; those after them
        // affect only what the store holds.
        QList<DeviceLabel> held = signatures;
        QList<UserLog> heldEntries = entries;
        if (stored == u"signatures partly")
            held.removeLast();
        if (stored == u"audit many sessions partly")
            heldEntries.removeLast();
        if (stored == u"audit odd session") {
            for (UserLog &e : heldEntries)
                e.loginid = QStringLiteral("session-") + QChar(0xd800);
        }
        if (stored == u"signatures two sets") {
            DeviceLabel other = signatures.first();
            other.logid = QStringLiteral("set-0");
            held.prepend(other);
        }
        if (stored == u"audit other data set")
            for (UserLog &e : heldEntries)
                e.logid = QStringLiteral("set-2");
        // Reads the lists by reference when called, so it can run before or after the 5,000
        // others; that order decides how late the search meets the full set.
        const auto saveHeld = [&] {
            for (DeviceLabel &s : held) {
                s.imported = stored != u"signatures made here";
                QVERIFY(LocalStore::shared().save(s));
            }
            for (UserLog &e : heldEntries) {
                e.imported = true;
                QVERIFY(LocalStore::shared().save(e));
            }
        };
        const bool manyFirst = stored.endsWith(u"first");
        if (!manyFirst)
            saveHeld();
        if (stored.contains(u"many")) {
            QVERIFY(LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
                for (int i = 0; i < 5000; ++i) {
                    // A copy of the first entry under another session, data set included, so it
                    // matches on everything the search compares. The second entry is never added,
                    // which keeps each of these sessions incomplete.
                    UserLog e = entries.first();
                    e.loginid = QStringLiteral("session-x%1").arg(i);
                    e.imported = true;
                    DeviceLabel s = signatures.first();
                    s.logid = QStringLiteral("set-x%1").arg(i);
                    s.imported = true;
                    if (!ctx.save(e) || !ctx.save(s))
                        return false;
                }
                return true;
            }));
        }
        if (manyFirst)
            saveHeld();
        // The file names neither.
        for (DeviceLabel &s : signatures)
            s.logid = QString();
        // Only the session is cleared; the entries keep the data set "set-1", on which the row
        // with another data set turns.
        for (UserLog &e : entries)
            e.loginid = QString();
        // Set before the search starts. The entries of that row are all held, so without the
        // cancel "session-1" would be found.
        const std::atomic<bool> cancel{stored.endsWith(u"cancelled")};
        const DataSetEntries::EarlierImport earlier = stored.startsWith(u"audit")
                                                          ? DataSetEntries::earlierSessionOf(entries, &cancel)
                                                          : DataSetEntries::earlierImportOf(signatures, &cancel);
        QCOMPARE(earlier.cancelled, cancel.load());
        // Finding nothing is a success without a value, not an error; only a cancelled search may
        // come back false here.
        QVERIFY2(earlier || earlier.cancelled, qPrintable(earlier.error));
        // No value becomes a null text, which compares equal to the empty one the rows use for
        // "none".
        QCOMPARE(earlier.value.value_or(QString()), found);
    }

    // The progress counts every entry, moves at least every batch and reaches the end only
    // once all are stored, texts that no keyboard types among them; a cancel seen at any
    // batch, or before the commit, leaves the store as it was.
    void progressAndCancel_data()
    {
        QTest::addColumn<bool>("oddTexts"); // each entry with a lone surrogate in a text
        QTest::addColumn<qint64>("cancelAt"); // work done when the cancel comes; -1 never
        QTest::newRow("not cancelled") << false << qint64(-1);
        QTest::newRow("before the first signature") << false << qint64(0);
        // The 2,000 signatures are worked through first, so 2000 is the point where the audit
        // entries begin and the signatures already handled must be undone.
        QTest::newRow("at the first batch of audit entries") << false << qint64(2000);
        QTest::newRow("at the last batch") << false << qint64(3000);
        QTest::newRow("odd texts, not cancelled") << true << qint64(-1);
        QTest::newRow("odd texts, cancelled at the second batch") << true << qint64(1000);
    }
    void progressAndCancel()
    {
        QFETCH(bool, oddTexts);
        QFETCH(qint64, cancelAt);
        StoreTestProfile profile;
        QList<DeviceLabel> signatures;
        QList<UserLog> entries;
        // Every number is used once for each kind, so no entry is a twin and none is skipped:
        // 4,000 to store.
        for (int i = 0; i < 2000; ++i) {
            signatures.append(entriesSignature(i));
            entries.append(entriesAuditEntry(i));
            if (oddTexts) {
                signatures.last().username += QChar(0xD800);
                entries.last().detail += QChar(0xD800);
            }
        }
        const qint64 total = 4000;
        // Its detail, "entry -1", matches nothing in the import. It has to outlive a cancel, which
        // shows that only the import's own rows are taken back.
        UserLog before = entriesAuditEntry(-1);
        QVERIFY(LocalStore::shared().save(before));

        std::atomic<bool> cancel{false};
        QList<QPair<qint64, qint64>> reports;
        // No count can be -1, so this value remains only if the end was never reported.
        qint64 storedAtTheEnd = -1;
        DataSetEntries::ImportControl control;
        // The control holds a pointer, so the flag has to live until storeImported() returns.
        control.cancel = &cancel;
        control.progress = [&](qint64 done, qint64 total) {
            reports.append({done, total});
            // The cancel is raised from inside the report, at the first one to reach the mark:
            // with 1000, a report of 1000 sets it, and it is never cleared again.
            if (cancelAt >= 0 && done >= cancelAt)
                cancel = true;
            // Reported on the calling thread once committed: the store can be asked.
            if (done == total)
                storedAtTheEnd = storedSignatures() + storedAuditEntries();
        };
        const DataSetEntries::ImportStored stored = DataSetEntries::storeImported(signatures, entries, control);

        QVERIFY(!reports.isEmpty());
        for (qsizetype i = 0; i < reports.size(); ++i) {
            // This is the outer total, 4000, against the one each report carried; the callback's
            // parameter hides the outer name.
            QCOMPARE(reports.at(i).second, total);
            if (i > 0) {
                // Strictly rising, so no amount is reported twice, and at most 1,000 apart; only
                // the last report may equal the total.
                QVERIFY(reports.at(i).first > reports.at(i - 1).first);
                QVERIFY(reports.at(i).first - reports.at(i - 1).first <= 1000);
            }
            if (i + 1 < reports.size())
                QVERIFY(reports.at(i).first < reports.at(i).second);
        }
        if (cancelAt < 0) {
            QVERIFY2(stored, qPrintable(stored.error));
            QVERIFY(!stored.cancelled);
            QVERIFY(reports.at(reports.size() - 2).first >= total - 1000);
            QCOMPARE(reports.last(), (QPair<qint64, qint64>(total, total)));
            // 2,000 signatures, 2,000 audit entries and the one saved beforehand, counted from
            // within the last report.
            QCOMPARE(storedAtTheEnd, qint64(4001));
        } else {
            // A cancel is neither success nor failure: the result is false, but marked as
            // cancelled and without an error text.
            QVERIFY(!stored);
            QVERIFY(stored.cancelled);
            QVERIFY(stored.error.isEmpty());
            QVERIFY(reports.last().first < total);
            QCOMPARE(storedSignatures(), 0);
            // Just the entry saved before the import.
            QCOMPARE(storedAuditEntries(), 1);
        }
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the .moc include has to stay below it;
// without that include its meta-object code would be missing from the build.
CORVANE_TEST_MAIN(tst_DataSetEntries)
#include "tst_datasetentries.moc"
