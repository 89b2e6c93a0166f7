#include "HistoryFixtures.h"

#include "foundation/store/DeviceLogSummary.h"
#include "foundation/store/EntityTraits.h"
#include "foundation/store/StoreSchema.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/dates/RecordingClock.h"
#include "pages/history/jobs/HistoryData.h"
#include "pages/history/list/HistoryCells.h"
#include "support/EarlierBuilds.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"
#include "support/ZoneScope.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

class TestHistoryData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // The list comes from the summary columns: an archive that does not even decode
    // costs nothing to list, and the row still says what the saver knew.
    void rowsComeFromSummaryColumnsWithoutTheArchive()
    {
        StoreTestProfile profile;
        const QDateTime at(QDate(2024, 5, 1), QTime(9, 0));
        const QString good = HistoryFixtures::storeUsb(u"ab-100"_s, at);
        DeviceLog broken = *LocalStore::shared().findFirst<DeviceLog>(u"logid"_s, good).value;
        broken.rowId.reset();
        broken.logid = u"broken"_s;
        broken.logTime = at.addSecs(60);
        broken.data = QByteArray("not an archive");
        QVERIFY(LocalStore::shared().save(broken));

        const StoreFetch<QList<HistoryRow>> rows = HistoryData::loadRows(LocalStore::shared());
        QVERIFY(rows);
        QCOMPARE(rows.value.size(), 2);
        QCOMPARE(rows.value.at(0).logid, u"broken"_s); // newest first
        for (const HistoryRow &row : rows.value) {
            QVERIFY(row.hasLocalData);
            QCOMPARE(row.sn, u"ab-100"_s);
            QVERIFY(!row.deviceName.isEmpty());
            QVERIFY(row.hasHumidity);
            QCOMPARE(row.travelDesc, u"trip of ab-100"_s);
            QCOMPARE(row.maxTemp, 29.0f);
        }
        // Opening passes over the data set whose recording does not read.
        const auto opened = HistoryData::openRecordings(LocalStore::shared(), {u"broken"_s, good});
        QVERIFY(opened);
        QCOMPARE(opened.value.devices.size(), 1);
        QCOMPARE(opened.value.devices.first()->logid, good);
        QCOMPARE(opened.value.devices.first()->RecordList.size(), 20);
        // It keeps the name it is stored under, which its exports (file, audit entry) give.
        const QString storedName = LocalStore::shared().findFirst<DeviceLog>(u"logid"_s, good).value->logName;
        QVERIFY(!storedName.isEmpty());
        QCOMPARE(opened.value.devices.first()->logName, std::optional<QString>(storedName));
    }

    // A store written before the summary columns existed opens, and its readings are
    // described once, from their archives, on the first load.
    void olderStoresGainTheirSummaryOnce()
    {
        StoreTestProfile profile;
        const DevicePtr d = HistoryFixtures::reading(u"MirEX8TH"_s, u"OLD-7"_s, 1);
        const QString logid = HistoryFixtures::store(*d, QDateTime::currentDateTime());
        LocalStore::shared().close();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"older"_s);
            db.setDatabaseName(profile.storePath());
            QVERIFY(db.open());
            QSqlQuery q(db);
            // What a file of the previous version holds: neither the summary table nor the
            // new columns exist.
            for (const char *trigger : {"insert", "update", "delete"})
                QVERIFY(q.exec(u"DROP TRIGGER \"DeviceLogSummary_%1\""_s.arg(QLatin1String(trigger))));
            QVERIFY(q.exec(u"DROP TABLE \"DeviceLogSummary\""_s));
            for (const char *column : {"protolVer", "sensorType", "hasHumidity", "summaryVersion", "startClock", "digest"})
                QVERIFY(q.exec(u"ALTER TABLE \"DeviceLog\" DROP COLUMN \"%1\""_s.arg(QLatin1String(column))));
            // Nor the index of signature rows by digest, made when a file opens.
            QVERIFY(q.exec(u"DROP INDEX \"%1\""_s.arg(StoreSchema::signatureDigestIndex())));
            QVERIFY(q.exec(u"ALTER TABLE \"DeviceLabel\" DROP COLUMN \"digest\""_s));
            QVERIFY(q.exec(u"UPDATE \"DeviceLog\" SET \"sn\" = NULL, \"deviceType1\" = NULL, \"travelDesc\" = NULL"_s));
            QVERIFY(q.exec(u"PRAGMA user_version = 4"_s));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(u"older"_s);
        QVERIFY(LocalStore::shared().open(profile.storePath()));

        QCOMPARE(HistoryData::describeOlderDataSets(LocalStore::shared()), 1);
        QCOMPARE(HistoryData::describeOlderDataSets(LocalStore::shared()), 0);
        const auto row = HistoryData::loadRow(LocalStore::shared(), logid);
        QVERIFY(row && row.value);
        QCOMPARE(row.value->sn, u"OLD-7"_s);
        QVERIFY(row.value->hasHumidity);
        QCOMPARE(row.value->tempUnit, qint16(1));
        QCOMPARE(row.value->travelDesc, u"trip of OLD-7"_s);
        // The recording itself is untouched.
        const auto opened = HistoryData::openRecordings(LocalStore::shared(), {logid});
        QCOMPARE(opened.value.devices.first()->RecordList.size(), 20);
    }

    // The list reads a mirror of the summary columns that the store keeps: every value
    // written to a stored data set, and every change of it, shows there.
    void summaryMirrorsEveryAttribute()
    {
        StoreTestProfile profile;
        DeviceLog log;
        int n = 0;
        EntityTraits<DeviceLog>::fields(log, [&](const char *, auto &member) {
            using T = std::decay_t<decltype(member)>;
            ++n;
            if constexpr (std::is_same_v<T, QString>)
                member = u"text %1"_s.arg(n);
            else if constexpr (std::is_same_v<T, QByteArray>)
                member = QByteArray("blob ") + QByteArray::number(n);
            else if constexpr (std::is_same_v<T, std::optional<QDateTime>>)
                member = QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123)).addSecs(n);
            else if constexpr (std::is_same_v<T, std::optional<bool>>)
                member = true;
            else
                member = typename T::value_type(n * 3 + 0.5);
        });
        QVERIFY(LocalStore::shared().save(log));
        auto expected = [&log] {
            DeviceLog copy = log;
            copy.data.clear();
            copy.config.clear();
            copy.statistics.clear();
            return copy;
        };
        auto fetched = DeviceLogSummaries::fetchOne(LocalStore::shared(), log.logid);
        QVERIFY(fetched && fetched.value);
        QVERIFY(fetched.value->log == expected());
        QVERIFY(fetched.value->hasData);

        log.comment = u"changed"_s;
        log.data.clear();
        QVERIFY(LocalStore::shared().save(log));
        fetched = DeviceLogSummaries::fetchOne(LocalStore::shared(), log.logid);
        QCOMPARE(fetched.value->log.comment, u"changed"_s);
        QVERIFY(!fetched.value->hasData);
        QVERIFY(LocalStore::shared().remove(log));
        QVERIFY(!DeviceLogSummaries::fetchOne(LocalStore::shared(), log.logid).value);
    }

    // A deleted data set takes its signatures along, in the same transaction; the
    // signatures of the sets that stay, and those of an id that was not deleted now, stay.
    void deletionIsAllOrNothingAndCountsWhatWasDeleted()
    {
        StoreTestProfile profile;
        const QDateTime now = QDateTime::currentDateTime();
        const QString a = HistoryFixtures::storeUsb(u"A"_s, now);
        const QString b = HistoryFixtures::storeUsb(u"B"_s, now.addSecs(1));
        const QString c = HistoryFixtures::storeUsb(u"C"_s, now.addSecs(2));
        QVERIFY(LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
            bool ok = true;
            for (const QString &logid : {a, a, b, c, u"gone"_s}) {
                DeviceLabel signature;
                signature.logid = logid;
                signature.label = u"批准"_s;
                signature.username = u"qa1"_s;
                signature.createTime = now;
                ok = ok && ctx.save(signature);
            }
            return ok;
        }));
        const StoreFetch<HistoryData::Deletion> deleted =
            HistoryData::deleteDataSets(LocalStore::shared(), {a, u"gone"_s, c});
        QVERIFY(deleted);
        QCOMPARE(deleted.value.dataSets, 2);
        QCOMPARE(deleted.value.signatures, 3);
        QCOMPARE(deleted.value.logids, (QStringList{a, c}));
        const auto left = HistoryData::loadRows(LocalStore::shared());
        QCOMPARE(left.value.size(), 1);
        QCOMPARE(left.value.first().logid, b);
        QStringList signedSets;
        for (const DeviceLabel &signature : LocalStore::shared().findAll<DeviceLabel>().value)
            signedSets.append(signature.logid);
        signedSets.sort();
        QStringList kept{b, u"gone"_s};
        kept.sort();
        QCOMPARE(signedSets, kept);
    }

    void remarksAreStoredWithoutRewritingTheRecording()
    {
        StoreTestProfile profile;
        const QString a = HistoryFixtures::storeUsb(u"A"_s, QDateTime::currentDateTime());
        QCOMPARE(HistoryData::saveRemark(LocalStore::shared(), a, u"checked by QA"_s).value, true);
        QCOMPARE(HistoryData::saveRemark(LocalStore::shared(), u"gone"_s, u"x"_s).value, false);
        QCOMPARE(HistoryData::loadRow(LocalStore::shared(), a).value->comment, u"checked by QA"_s);
    }

    // The list's Start time is the recording's first time as its table and exports show it:
    // for a reading on the logger's one clock, the logger's time, also in the hour skipped
    // when summer time begins; for a reading in local time, the local time. So too for a
    // reading saved before the store kept the start's clock (schema 5, as the build before
    // that saved it: the column added empty by step 6), whose archive names its clock; and
    // wherever the computer has moved since.
    void startTimeOnTheRecordingsClock_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QByteArray>("listedIn");
        QTest::addColumn<QDateTime>("firstInstant");
        QTest::addColumn<std::optional<int>>("clock");
        QTest::addColumn<bool>("savedBeforeItsClockWasKept");
        QTest::addColumn<QString>("shown");
        const QByteArray berlin("Europe/Berlin");
        const QDateTime berlinSkipped(QDate(2024, 3, 31), QTime(1, 15), Qt::UTC);
        const QDateTime newYorkSkipped(QDate(2024, 3, 10), QTime(7, 15), Qt::UTC);
        for (const bool before : {false, true}) {
            const auto row = [before](const char *what) -> QTestData & {
                return QTest::addRow("%s%s", what, before ? ", saved before its clock was kept" : "");
            };
            row("Berlin, one clock from the skipped hour")
                << berlin << berlin << berlinSkipped << std::optional<int>(3600) << before << u"2024-03-31 02:15:00"_s;
            row("New York, one clock from the skipped hour") << QByteArray("America/New_York") << QByteArray("America/New_York")
                                                             << newYorkSkipped << std::optional<int>(-18000) << before
                                                             << u"2024-03-10 02:15:00"_s;
            row("Berlin, one clock before the change")
                << berlin << berlin << berlinSkipped.addSecs(-3600) << std::optional<int>(3600) << before << u"2024-03-31 01:15:00"_s;
            row("Berlin, local time") << berlin << berlin << berlinSkipped << std::optional<int>() << before << u"2024-03-31 03:15:00"_s;
            row("saved in Berlin on one clock, listed at Lord Howe") << berlin << QByteArray("Australia/Lord_Howe")
                                                                     << berlinSkipped << std::optional<int>(3600) << before
                                                                     << u"2024-03-31 02:15:00"_s;
            row("saved in Berlin in local time, listed in Auckland") << berlin << QByteArray("Pacific/Auckland") << berlinSkipped
                                                                     << std::optional<int>() << before << u"2024-03-31 14:15:00"_s;
        }
    }

    void startTimeOnTheRecordingsClock()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QByteArray, listedIn);
        QFETCH(QDateTime, firstInstant);
        QFETCH(std::optional<int>, clock);
        QFETCH(bool, savedBeforeItsClockWasKept);
        QFETCH(QString, shown);
        std::optional<ZoneScope> inZone(std::in_place, zone);
        StoreTestProfile profile;
        const DevicePtr d = HistoryFixtures::reading(u"MirEX8TH"_s, u"DST-1"_s, 0);
        d->statistics->StartTime.reset();
        for (qsizetype i = 0; i < d->RecordList.size(); ++i) {
            const QDateTime instant = firstInstant.addSecs(60 * i);
            d->RecordList[i].date = clock ? RecordingClock(*clock).read(instant) : instant.toLocalTime();
        }
        const QString logid = HistoryFixtures::store(*d, QDateTime::currentDateTime());
        if (savedBeforeItsClockWasKept) {
            LocalStore::shared().close();
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"before"_s);
                db.setDatabaseName(profile.storePath());
                QVERIFY(db.open());
                QSqlQuery q(db);
                QVERIFY(q.exec(u"UPDATE \"DeviceLog\" SET \"startClock\" = NULL"_s));
                // Before step 8: no digests, and triggers that mirror every column but them.
                QStringList triggers;
                QVERIFY(q.exec(u"SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name != 'DeviceLogSummary_delete'"_s));
                while (q.next())
                    triggers << q.value(0).toString().remove(u", \"digest\""_s).remove(u", NEW.\"digest\""_s);
                QCOMPARE(triggers.size(), 2);
                for (const char *trigger : {"insert", "update"})
                    QVERIFY(q.exec(u"DROP TRIGGER \"DeviceLogSummary_%1\""_s.arg(QLatin1String(trigger))));
                QVERIFY(q.exec(u"DROP INDEX \"%1\""_s.arg(StoreSchema::signatureDigestIndex())));
                for (const char *table : {"DeviceLog", "DeviceLogSummary", "DeviceLabel"})
                    QVERIFY(q.exec(u"ALTER TABLE \"%1\" DROP COLUMN \"digest\""_s.arg(QLatin1String(table))));
                for (const QString &trigger : std::as_const(triggers))
                    QVERIFY(q.exec(trigger));
                QVERIFY(q.exec(u"PRAGMA user_version = 6"_s));
                q.finish();
                db.close();
            }
            QSqlDatabase::removeDatabase(u"before"_s);
            QVERIFY(LocalStore::shared().open(profile.storePath()));
        }
        const QByteArray archive = LocalStore::shared().findFirst<DeviceLog>(u"logid"_s, logid).value->data;
        inZone.reset();
        inZone.emplace(listedIn);
        const auto rows = HistoryData::loadRows(LocalStore::shared());
        QVERIFY(rows);
        QCOMPARE(HistoryCells::text(rows.value.constFirst(), u"starttime"_s), shown);
        const auto row = HistoryData::loadRow(LocalStore::shared(), logid);
        QVERIFY(row && row.value);
        QCOMPARE(HistoryCells::text(*row.value, u"starttime"_s), shown);
        // As the opened reading shows its first record.
        const auto opened = HistoryData::openRecordings(LocalStore::shared(), {logid});
        QCOMPARE(format(*opened.value.devices.constFirst()->RecordList.constFirst().date), shown);
        // The reading itself is as it was saved.
        QCOMPARE(LocalStore::shared().findFirst<DeviceLog>(u"logid"_s, logid).value->data, archive);
    }

    // A store that an earlier build wrote (tests/data/earlier-builds) opens with this build:
    // every data set lists with the Start time and opens with the record times that build
    // showed.
    void earlierBuildsStoresShowWhatTheyShowed_data()
    {
        QTest::addColumn<QString>("file");
        const QStringList stores = EarlierBuilds::filesEnding(u".db"_s);
        QVERIFY(!stores.isEmpty());
        for (const QString &store : stores)
            QTest::newRow(qPrintable(store)) << EarlierBuilds::folder() + u'/' + store;
    }

    void earlierBuildsStoresShowWhatTheyShowed()
    {
        QFETCH(QString, file);
        StoreTestProfile profile(false);
        QVERIFY(QFile::copy(file, profile.storePath()));
        QFile::setPermissions(profile.storePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QDir folder = QFileInfo(file).dir();
        std::optional<ZoneScope> inZone;
        const StoreResult opened = LocalStore::shared().open(profile.storePath());
        QVERIFY2(opened, qPrintable(opened.error));
        QHash<QString, QByteArray> archives;
        for (const DeviceLog &log : LocalStore::shared().findAll<DeviceLog>().value)
            archives.insert(log.logid, log.data);
        const auto rows = HistoryData::loadRows(LocalStore::shared());
        QVERIFY(rows);
        // Every reading the store holds is listed (a store may hold none: only the entries
        // of files it imported).
        QCOMPARE(rows.value.size(), archives.size());
        for (const HistoryRow &row : rows.value) {
            const std::optional<EarlierBuilds::Shown> shown = EarlierBuilds::expectedOf(folder.filePath(row.logid + u".acvn"_s));
            QVERIFY2(shown, qPrintable(u"no .shown for the data set "_s + row.logid));
            inZone.reset();
            inZone.emplace(shown->zone);
            QCOMPARE(HistoryCells::text(row, u"starttime"_s), shown->historyStart);
            const auto recordings = HistoryData::openRecordings(LocalStore::shared(), {row.logid});
            QVERIFY(recordings);
            QCOMPARE(recordings.value.devices.size(), 1);
            QStringList times;
            for (const DeviceDataRecord &record : recordings.value.devices.constFirst()->RecordList)
                times << formatGeneralData(*record.date);
            QCOMPARE(times, shown->records);
        }
        // Wherever the computer is now, the Start time is the first record as the opened
        // table shows it, and the readings are as that build stored them.
        for (const QByteArray zone : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Pacific/Auckland"}) {
            inZone.reset();
            inZone.emplace(zone);
            const auto again = HistoryData::loadRows(LocalStore::shared());
            QVERIFY(again);
            for (const HistoryRow &row : again.value) {
                // A row stored without its start (as another writer may leave it) lists none,
                // as the build that wrote it listed none: checked above.
                if (!row.startTime)
                    continue;
                const auto recordings = HistoryData::openRecordings(LocalStore::shared(), {row.logid});
                QVERIFY(recordings);
                QCOMPARE(recordings.value.devices.size(), 1);
                QCOMPARE(HistoryCells::text(row, u"starttime"_s), format(*recordings.value.devices.constFirst()->RecordList.constFirst().date));
            }
        }
        for (const DeviceLog &log : LocalStore::shared().findAll<DeviceLog>().value)
            QCOMPARE(log.data, archives.value(log.logid));
    }
};

CORVANE_TEST_MAIN(TestHistoryData)
#include "tst_historydata.moc"
