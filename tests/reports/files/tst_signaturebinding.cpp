// A signature is listed only beside what it was made on or came with: a signature made here
// beside the stored reading it signed, with that reading's times; one that came in a file
// beside that file's reading alone; none twice. Files whose times this program does not
// write for the stored reading, copies that add or rewrite signatures, signature rows copied
// onto another reading, files' audit entries, and the stores an earlier build wrote.

#include "ReportFixtures.h"
#include "SignatureFiles.h"

#include "foundation/store/DeviceLogSummary.h"
#include "foundation/store/SignatureBinding.h"
#include "reports/files/ClaimedDataSet.h"
#include "reports/xlsx/ExcelCreator.h"
#include "reports/xlsx/XlsxReader.h"
#include "support/EarlierBuilds.h"
#include "support/SuiteMain.h"
#include "support/ZoneScope.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTimeZone>

using namespace SignatureFiles;

namespace {

enum class Taken { AsTheStoredReading, OnAnotherClock, AsAnotherReading };

} // namespace

Q_DECLARE_METATYPE(Taken)

namespace {

// What the import of `file` (a CSF document or an ACVN archive) showed, against the reading
// `stored` under `logid` signed here by `signers`.
void checkTaken(const std::shared_ptr<Device> &imported, Taken expected, const QString &logid, const Device &stored,
                const QStringList &signers)
{
    QVERIFY(imported);
    if (expected == Taken::AsAnotherReading) {
        QVERIFY(imported->logid != logid);
        QCOMPARE(imported->claimedLogid, std::optional<QString>(logid));
        // The file's own signatures, none of the store's.
        for (const QString &line : listed(*imported))
            QVERIFY2(line.endsWith(u"|imported"_s), qPrintable(line));
        return;
    }
    QCOMPARE(imported->logid, std::optional<QString>(logid));
    QVERIFY(!imported->claimedLogid);
    QCOMPARE(imported->fileOnAnotherClock, expected == Taken::OnAnotherClock);
    // The stored reading as the store keeps it, its times too, with the signatures made here.
    QCOMPARE(dataOf(*imported), dataOf(stored));
    QCOMPARE(listed(*imported), signers);
}

// The threshold editor's display copy of `shown`, confirmed: the whole parameter set, the
// same records; with the upper limit moved when `change`.
std::shared_ptr<Device> thresholdEdited(const Device &shown, bool change)
{
    std::shared_ptr<Device> copy = shown.copy();
    *copy->config = *shown.config;
    copy->RecordList = shown.RecordList;
    copy->TagRecordList = shown.TagRecordList;
    if (change)
        copy->config->TempAlarmHigh1 = 9.5;
    return copy;
}

// The meanings of the signatures an archive carries.
QStringList archiveLabels(const QByteArray &archive)
{
    QString why;
    const std::shared_ptr<Device> reading = Device::unarchive(archive, &why);
    QStringList labels;
    if (reading && reading->deviceLabel) {
        for (const std::shared_ptr<DeviceLabelModel> &label : *reading->deviceLabel)
            labels << label->label;
    }
    return labels;
}

// Every cell of a workbook's signature sheet, row by row.
QStringList signatureSheet(const QString &path)
{
    QString error;
    const std::optional<XlsxReader::Workbook> book = XlsxReader::read(path, &error);
    if (!book)
        return {u"no workbook: "_s + error};
    const XlsxReader::Sheet *sheet = book->sheet(u"签名信息"_s);
    if (!sheet)
        return {u"no signature sheet"_s};
    QStringList cells;
    for (auto it = sheet->cells.cbegin(); it != sheet->cells.cend(); ++it)
        cells << it.value().text;
    return cells;
}

// A reading kept in Berlin's local time through the night summer time ends (2024-10-27,
// 00:00 to 04:50 local, ten minutes apart), eight records marked: two before the change, and
// six after it, the first of them later on the wall clock than the mark before.
std::shared_ptr<Device> autumnNight()
{
    std::shared_ptr<Device> device = clockReading(16, 36);
    const QDateTime start(QDate(2024, 10, 26), QTime(22, 0), Qt::UTC);
    device->TagRecordList.clear();
    const QList<qsizetype> marked{4, 9, 20, 23, 26, 29, 32, 35};
    for (qsizetype i = 0; i < device->RecordList.size(); ++i) {
        DeviceDataRecord &r = device->RecordList[i];
        r.date = start.addSecs(600 * i);
        r.SignBit = marked.contains(i) ? 1 : 0;
        if (*r.SignBit)
            device->TagRecordList.append(r);
    }
    device->statistics->StartRecordTime = device->RecordList.constFirst().date;
    device->statistics->StopRecordTime = device->RecordList.constLast().date;
    return device;
}

} // namespace

class tst_SignatureBinding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // Every time of the signed reading's file moved by the same amount, imported where the
    // reading is stored: another reading, unless this program writes those times for it (a
    // reading kept in local time, shown in another zone: the stored reading is shown, with
    // its own times, and the user told). An archive keeps instants: moved, it is another.
    void timesMovedAlike_data()
    {
        QTest::addColumn<bool>("onItsClock"); // else kept in local time
        QTest::addColumn<bool>("archive");    // ACVN, every date but the signatures'
        QTest::addColumn<qint64>("shift");
        QTest::addColumn<Taken>("taken");
        const QList<std::pair<const char *, qint64>> shifts{
            {"1 s", 1},           {"1 min", 60},         {"7 min", 420},       {"15 min", 900},
            {"30 min", 1800},     {"1 h", 3600},         {"5 h", 5 * 3600},    {"13 h", 13 * 3600},
            {"13 h 59 min", 13 * 3600 + 59 * 60},        {"14 h", 14 * 3600},  {"15 h", 15 * 3600},
            {"-1 h", -3600},      {"-12 h", -12 * 3600}, {"-13 h", -13 * 3600}, {"-1 s", -1}};
        for (const bool onItsClock : {true, false}) {
            for (const bool archive : {false, true}) {
                const char *kept = onItsClock ? "on its clock" : "kept in local time";
                const char *route = archive ? "ACVN" : "CSF";
                QTest::addRow("%s, %s, not moved", kept, route) << onItsClock << archive << qint64(0)
                                                                << Taken::AsTheStoredReading;
                for (const auto &[name, shift] : shifts) {
                    // Kept in local time (Berlin's summer, UTC+2), a whole hour more or less is
                    // the local time of zones from UTC-11 to UTC+14: this program writes that
                    // file on a computer there.
                    const qint64 offset = 2 * 3600 + shift;
                    const bool someZones = !onItsClock && !archive && shift % 3600 == 0 && offset >= -11 * 3600
                                           && offset <= 14 * 3600;
                    QTest::addRow("%s, %s, moved %s", kept, route, name)
                        << onItsClock << archive << shift << (someZones ? Taken::OnAnotherClock : Taken::AsAnotherReading);
                }
            }
        }
    }
    void timesMovedAlike()
    {
        QFETCH(bool, onItsClock);
        QFETCH(bool, archive);
        QFETCH(qint64, shift);
        QFETCH(Taken, taken);
        const ZoneScope berlin("Europe/Berlin");
        StoreTestProfile profile;
        const std::shared_ptr<Device> reading = onItsClock ? clockReading(3, 20) : localReading(3, 20);
        const QString logid = storeSigned(*reading, {u"admin01"_s, u"qa02"_s});
        const QStringList signers = listed(*storedReading(logid));
        QCOMPARE(signers.size(), 2);
        std::shared_ptr<Device> imported;
        if (archive)
            imported = readAcvn(acvnWithTimesMoved(acvnOf(*storedReading(logid)), shift));
        else
            imported = importCsf(csfWithTimesMoved(csfOf(*storedReading(logid)), shift));
        checkTaken(imported, taken, logid, *storedReading(logid), signers);
    }

    // The files this program writes of a stored reading on every computer: exported in every
    // zone of the zone database, each is that reading wherever it is imported.
    void everyZonesFileIsTheReading_data()
    {
        QTest::addColumn<bool>("onItsClock");
        QTest::newRow("on its clock") << true;
        QTest::newRow("kept in local time, through Berlin's spring night") << false;
    }
    void everyZonesFileIsTheReading()
    {
        QFETCH(bool, onItsClock);
        std::unique_ptr<StoreTestProfile> profile;
        QString logid;
        {
            const ZoneScope berlin("Europe/Berlin");
            profile = std::make_unique<StoreTestProfile>();
            const std::shared_ptr<Device> reading = onItsClock ? clockReading(4, 30) : localReading(4, 30, true);
            logid = storeSigned(*reading, {u"admin01"_s});
        }
        QList<QJsonObject> files;
        QList<QByteArray> zones;
        for (const QByteArray &zone : QTimeZone::availableTimeZoneIds()) {
            // The zones of the database, as a computer's zone is set (not Qt's own names of
            // offsets, which the C library reads otherwise).
            if (zone.startsWith("UTC") && zone.size() > 3)
                continue;
            const ZoneScope there(zone);
            files.append(csfOf(*storedReading(logid)));
            zones.append(zone);
        }
        // A reading on its clock shows the same file everywhere; one kept in local time is
        // read on the clock of its first record here.
        const QList<QByteArray> importedIn = onItsClock ? QList<QByteArray>{"America/New_York"}
                                                        : QList<QByteArray>{"Europe/Berlin", "Pacific/Kiritimati"};
        for (const QByteArray &zone : importedIn) {
            const ZoneScope here(zone);
            const QJsonObject stored = dataOf(*storedReading(logid));
            int another = 0;
            for (qsizetype i = 0; i < files.size(); ++i) {
                const std::shared_ptr<Device> imported = importCsf(files.at(i));
                if (imported->logid != logid) {
                    qWarning("the file written in %s was another reading", zones.at(i).constData());
                    ++another;
                    continue;
                }
                if (onItsClock)
                    QVERIFY(!imported->fileOnAnotherClock);
                QCOMPARE(dataOf(*imported), stored);
            }
            QCOMPARE(another, 0);
        }
    }

    // The faults of the signature checks, each as it was found.
    void issueCases_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("every time moved by an hour, the reading stored here") << u"moved"_s;
        QTest::newRow("a copy adding a signature, fresh profile, genuine first") << u"added, genuine first"_s;
        QTest::newRow("a copy adding a signature, fresh profile, copy first") << u"added, copy first"_s;
        QTest::newRow("a copy rewriting a signature, fresh profile") << u"rewritten"_s;
        QTest::newRow("92f3f08 store holding a forged copy's signatures under the genuine id") << u"earlier forged"_s;
        QTest::newRow("92f3f08 store holding odd texts, the file imported again") << u"earlier odd texts"_s;
        QTest::newRow("a signature row copied onto another reading") << u"copied row"_s;
        QTest::newRow("an altered file's audit entries") << u"audit entries"_s;
        QTest::newRow("a limit changed on the Device page") << u"limit changed"_s;
        QTest::newRow("the threshold editor confirmed without a change") << u"limit kept"_s;
        QTest::newRow("a filtered export, every format") << u"filtered export"_s;
        QTest::newRow("the same CSF imported under other zones") << u"csf in other zones"_s;
        QTest::newRow("a CSF file an earlier build imported here, imported again") << u"csf imported before"_s;
        QTest::newRow("a signature row copied onto a reading of identical data") << u"copied row, identical data"_s;
        QTest::newRow("rows bound to their reading's bare digest before store step 9") << u"bare digests"_s;
    }
    void issueCases()
    {
        QFETCH(QString, kind);
        const ZoneScope berlin("Europe/Berlin");
        if (kind == u"moved") {
            StoreTestProfile profile;
            const QString logid = storeSigned(*clockReading(5, 20), {u"admin01"_s});
            const QJsonObject moved = csfWithTimesMoved(csfOf(*storedReading(logid)), 3600);
            // Made after the file was written: carried by no file.
            storeSignature(logid, u"later"_s);
            const std::shared_ptr<Device> imported = importCsf(moved);
            QVERIFY(imported->logid != logid);
            QCOMPARE(imported->claimedLogid, std::optional<QString>(logid));
            // Only what the file carries, as the file's, beside its moved times.
            QCOMPARE(listed(*imported), signaturesOfFile(moved));
            QCOMPARE(csfSigners(*imported).size(), signaturesOfFile(moved).size());
            QVERIFY(!csfSigners(*imported).join(u' ').contains(u"later"_s));
            QVERIFY(dataOf(*imported) != dataOf(*storedReading(logid)));
        } else if (kind.startsWith(u"added") || kind == u"rewritten") {
            QJsonObject genuine;
            QString logid;
            {
                StoreTestProfile holding;
                logid = storeSigned(*clockReading(6, 20), {u"admin01"_s, u"qa02"_s});
                genuine = csfOf(*storedReading(logid));
            }
            const QJsonObject copy = kind == u"rewritten"
                                         ? csfWithSignatures(genuine, [](QJsonArray &signs) {
                                               QJsonObject first = signs.at(0).toObject();
                                               first.insert(u"Meaning"_s, u"Released"_s);
                                               signs.replace(0, first);
                                           })
                                         : csfWithSignatures(genuine, [&logid](QJsonArray &signs) {
                                               signs.prepend(csfSignature(logid, u"forger"_s, u"Forger"_s, u"Released"_s,
                                                                          u"2024-05-03T09:00:00"_s));
                                           });
            StoreTestProfile fresh;
            QList<QJsonObject> order{genuine, copy};
            if (kind == u"added, copy first")
                std::swap(order[0], order[1]);
            const std::shared_ptr<Device> first = importCsf(order.at(0));
            const std::shared_ptr<Device> second = importCsf(order.at(1));
            QVERIFY(first->logid != second->logid);
            const std::shared_ptr<Device> ofGenuine = kind == u"added, copy first" ? second : first;
            const std::shared_ptr<Device> ofCopy = kind == u"added, copy first" ? first : second;
            QCOMPARE(listed(*ofGenuine), signaturesOfFile(genuine));
            QCOMPARE(listed(*ofCopy), signaturesOfFile(copy));
            QCOMPARE(csfSigners(*ofGenuine).size(), signaturesOfFile(genuine).size());
            QVERIFY(!csfSigners(*ofGenuine).join(u' ').contains(u"forger"_s));
            QVERIFY(!csfSigners(*ofGenuine).join(u' ').contains(u"Released"_s));
            // Imported again, in either order, nothing changes.
            QCOMPARE(importCsf(genuine)->logid, ofGenuine->logid);
            QCOMPARE(importCsf(copy)->logid, ofCopy->logid);
            QCOMPARE(listed(*ofGenuine), signaturesOfFile(genuine));
        } else if (kind == u"earlier forged") {
            StoreTestProfile profile(false);
            openEarlierStore(profile, u"store-imports.db"_s);
            const std::shared_ptr<Device> genuine = importCsf(earlierCsf(u"genuine.csf"_s));
            QCOMPARE(listed(*genuine), signaturesOfFile(earlierCsf(u"genuine.csf"_s)));
            QVERIFY(!csfSigners(*genuine).join(u' ').contains(u"forger"_s));
            const std::shared_ptr<Device> forged = importCsf(earlierCsf(u"forged.csf"_s));
            QVERIFY(forged->logid != genuine->logid);
            QCOMPARE(listed(*forged), signaturesOfFile(earlierCsf(u"forged.csf"_s)));
        } else if (kind == u"earlier odd texts") {
            StoreTestProfile profile(false);
            openEarlierStore(profile, u"store-imports.db"_s);
            const QJsonObject file = earlierCsf(u"odd-texts.csf"_s);
            for (int time = 0; time < 2; ++time) {
                const std::shared_ptr<Device> imported = importCsf(file);
                QCOMPARE(listed(*imported), signaturesOfFile(file));
                QCOMPARE(listed(*imported).size(), 4);
            }
        } else if (kind == u"copied row") {
            StoreTestProfile profile;
            const QString logid = storeSigned(*clockReading(7, 20), {u"admin01"_s});
            const QString other = storeSigned(*clockReading(8, 20), {});
            copySignatureRow(logid, other);
            const StoreFetch<DataSetEntries::SignatureRows> rows = DataSetEntries::signatureRows(*storedReading(other));
            QVERIFY(rows);
            QVERIFY(rows.value.shown.isEmpty());
            QCOMPARE(rows.value.notItsOwn.size(), 1);
            QVERIFY(!DeviceLogSummaries::fetchOne(LocalStore::shared(), other).value->isSigned);
            QVERIFY(DeviceLogSummaries::fetchOne(LocalStore::shared(), logid).value->isSigned);
            QVERIFY(csfSigners(*storedReading(other)).isEmpty());
        } else if (kind == u"audit entries") {
            QJsonObject genuine;
            QString logid;
            {
                StoreTestProfile holding;
                logid = storeSigned(*clockReading(9, 20), {u"admin01"_s});
                genuine = csfOf(*storedReading(logid));
            }
            QJsonObject altered = csfWithValue(genuine, 4, 9.9);
            altered = csfWithAuditEntry(altered, u"opall1"_s, u"Delete records: records 10–20 removed"_s);
            StoreTestProfile fresh;
            const std::shared_ptr<Device> ofGenuine = importCsf(genuine);
            const std::shared_ptr<Device> ofAltered = importCsf(altered);
            QVERIFY(ofGenuine->logid != ofAltered->logid);
            const QList<UserLog> deletions = LocalStore::shared().findAll<UserLog>(u"username"_s, u"opall1"_s).value;
            QCOMPARE(deletions.size(), 1);
            QCOMPARE(deletions.first().logid, *ofAltered->logid);
            // The genuine reading's reports list no deletion; the altered file's do.
            QVERIFY(!auditDetails(*ofGenuine).join(u' ').contains(u"records 10–20"_s));
            QVERIFY(auditDetails(*ofAltered).join(u' ').contains(u"records 10–20"_s));
        } else if (kind == u"limit changed" || kind == u"limit kept") {
            StoreTestProfile profile;
            const QString logid = storeSigned(*localReading(10, 20), {u"admin01"_s, u"qa02"_s});
            const QStringList signers = listed(*storedReading(logid));
            // The threshold editor's display copy, confirmed.
            const std::shared_ptr<Device> view = thresholdEdited(*storedReading(logid), kind == u"limit changed");
            const StoreFetch<DataSetEntries::SignatureRows> rows = DataSetEntries::signatureRows(*view);
            QVERIFY(rows);
            QCOMPARE(listed(*view), signers);
            QVERIFY(rows.value.notItsOwn.isEmpty());
            QCOMPARE(rows.value.limitsNotSigned, kind == u"limit changed");
            const QStringList notes = DataSetEntries::signedOnNotes(rows.value, *view, nullptr);
            QCOMPARE(notes.isEmpty(), kind == u"limit kept");
            // Every export lists them, and says the limits are not those signed.
            const QStringList exported = csfSigners(*view);
            QCOMPARE(exported.size(), 2);
            for (const QString &signer : exported)
                QCOMPARE(signer.contains(u"显示的阈值不是签名时的阈值"_s), kind == u"limit changed");
            QCOMPARE(archiveLabels(acvnOf(*view)).size(), 2);
            QVERIFY(DeviceLogSummaries::fetchOne(LocalStore::shared(), logid).value->isSigned);
            // Signed again once the page shows the reading as stored.
            storeSignature(logid, u"later"_s);
            QCOMPARE(listed(*thresholdEdited(*storedReading(logid), true)).size(), 3);
        } else if (kind == u"filtered export") {
            StoreTestProfile profile;
            // An excursion above the upper limit before the range: the range's recomputed
            // statistics, and the alarm status the logger section shows, are not the reading's.
            const std::shared_ptr<Device> reading = localReading(11, 20);
            reading->RecordList[1].Temperature = 12.5f;
            reading->parseShadowDataAgain(false);
            const QString logid = storeSigned(*reading, {u"admin01"_s, u"qa02"_s});
            const QStringList signers = listed(*storedReading(logid));
            // Filter data, then export: the records of the range, the statistics recomputed
            // for them on the export's copy.
            const std::shared_ptr<Device> copy = storedReading(logid)->copy();
            const DeviceDataRecordList range = copy->RecordList.mid(4, 8);
            DeviceDataRecordList whole = std::exchange(copy->RecordList, range);
            copy->parseShadowDataAgain(false);
            copy->RecordList = std::move(whole);
            QVERIFY(ReadingFingerprint::signedDigest(*copy) != ReadingFingerprint::signedDigest(*storedReading(logid)));
            QCOMPARE(listed(*copy), signers);
            const StoreFetch<DataSetEntries::SignatureRows> rows = DataSetEntries::signatureRows(*copy);
            QVERIFY(rows && rows.value.notItsOwn.isEmpty() && !rows.value.limitsNotSigned);
            const QStringList notes = DataSetEntries::signedOnNotes(rows.value, *copy, &range);
            QCOMPARE(notes.size(), 1);
            QVERIFY2(notes.first().contains(u"共20条记录"_s), qPrintable(notes.first()));
            // The ACVN's labels and the workbook's sheet name the range; the CSF is the whole.
            QTemporaryDir dir;
            const QString acvn = dir.filePath(u"range.acvn"_s);
            QString error;
            QVERIFY2(AcvnFile::exportAcvn(acvn, *copy, range, &error), qPrintable(error));
            QFile file(acvn);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QStringList labels = archiveLabels(file.readAll());
            QCOMPARE(labels.size(), 2);
            for (const QString &label : labels)
                QVERIFY2(label.contains(notes.first()), qPrintable(label));
            QCOMPARE(csfSigners(*copy).size(), 2);
            const QString book = dir.filePath(u"range.xlsx"_s);
            QVERIFY2(ExcelCreator().exportXls(book, false, true, *copy, QString(), range, &error), qPrintable(error));
            const QStringList sheet = signatureSheet(book);
            QVERIFY2(sheet.join(u'\n').contains(u"admin01"_s) && sheet.join(u'\n').contains(u"qa02"_s),
                     qPrintable(sheet.join(u'\n')));
            QVERIFY2(sheet.join(u'\n').contains(notes.first()), qPrintable(sheet.join(u'\n')));
        } else if (kind == u"csf in other zones") {
            // A file of other data than the reading it names: an id of its own, the same in
            // every zone, its signatures stored once.
            QJsonObject file;
            {
                StoreTestProfile holding;
                const QString logid = storeSigned(*localReading(12, 20), {u"admin01"_s, u"qa02"_s});
                file = csfOf(*storedReading(logid));
            }
            StoreTestProfile fresh;
            QSet<QString> ids;
            for (const char *zone : {"Europe/Berlin", "America/New_York", "Asia/Kathmandu", "Antarctica/Troll",
                                           "Australia/Lord_Howe", "Pacific/Chatham", "UTC"}) {
                const ZoneScope here(zone);
                const std::shared_ptr<Device> imported = importCsf(file);
                ids.insert(imported->logid.value_or(QString()));
                QCOMPARE(listed(*imported).size(), 2);
            }
            QCOMPARE(ids.size(), 1);
            QCOMPARE(LocalStore::shared().findAll<DeviceLabel>().value.size(), 2);
        } else if (kind == u"csf imported before") {
            QJsonObject file;
            {
                StoreTestProfile holding;
                const QString logid = storeSigned(*localReading(17, 20), {u"admin01"_s, u"qa02"_s});
                file = csfOf(*storedReading(logid));
            }
            StoreTestProfile fresh;
            const ZoneScope newYork("America/New_York");
            // As builds before stored it: under the id its signature times gave as instants
            // in this zone, bound to that.
            const std::shared_ptr<Device> now = importCsf(file);
            const QList<DeviceLabel> stored = LocalStore::shared().findAll<DeviceLabel>().value;
            QCOMPARE(stored.size(), 2);
            const QByteArray earlier = ClaimedDataSet::earlierFileBinding(*now, stored);
            QVERIFY(earlier != now->signatureBinding);
            const QString earlierId = ClaimedDataSet::idOfItsOwn(earlier);
            QVERIFY(LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
                QSqlQuery q(ctx.database());
                q.prepare(u"UPDATE \"DeviceLabel\" SET \"logid\" = ?, \"digest\" = ?"_s);
                q.addBindValue(earlierId);
                q.addBindValue(earlier);
                return q.exec();
            }));
            const std::shared_ptr<Device> again = importCsf(file);
            QCOMPARE(again->logid, std::optional<QString>(earlierId));
            QCOMPARE(listed(*again).size(), 2);
            QCOMPARE(LocalStore::shared().findAll<DeviceLabel>().value.size(), 2);
        } else if (kind == u"copied row, identical data") {
            StoreTestProfile profile;
            const QString logid = storeSigned(*clockReading(13, 20), {u"admin01"_s});
            const QString twin = storeSigned(*clockReading(13, 20), {});
            QCOMPARE(DataSetEntries::storedReadingDigest(twin).value, DataSetEntries::storedReadingDigest(logid).value);
            copySignatureRow(logid, twin);
            // The signature tab, the history and the exports agree: not the twin's.
            const StoreFetch<DataSetEntries::SignatureRows> rows = DataSetEntries::signatureRows(*storedReading(twin));
            QVERIFY(rows);
            QVERIFY(rows.value.shown.isEmpty());
            QCOMPARE(rows.value.notItsOwn.size(), 1);
            QVERIFY(!DeviceLogSummaries::fetchOne(LocalStore::shared(), twin).value->isSigned);
            QVERIFY(csfSigners(*storedReading(twin)).isEmpty());
            QCOMPARE(listed(*storedReading(logid)).size(), 1);
            QVERIFY(DeviceLogSummaries::fetchOne(LocalStore::shared(), logid).value->isSigned);
        } else if (kind == u"bare digests") {
            // A store as step 8 left it: rows made here bound to their reading's bare digest,
            // one of them copied onto a reading of identical data, one onto other data.
            StoreTestProfile profile;
            const QString logid = storeSigned(*clockReading(14, 20), {u"admin01"_s, u"qa02"_s});
            const QString other = storeSigned(*clockReading(15, 20), {});
            const QByteArray digest = DataSetEntries::storedReadingDigest(logid).value;
            const StoreResult back = LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
                QSqlQuery q(ctx.database());
                q.prepare(u"UPDATE \"DeviceLabel\" SET \"digest\" = ?"_s);
                q.addBindValue(digest);
                return q.exec();
            });
            QVERIFY(back);
            copySignatureRow(logid, other);
            LocalStore::shared().close();
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"step8"_s);
                db.setDatabaseName(profile.storePath());
                QVERIFY(db.open());
                QVERIFY(QSqlQuery(db).exec(u"PRAGMA user_version = 8"_s));
                db.close();
            }
            QSqlDatabase::removeDatabase(u"step8"_s);
            QVERIFY(LocalStore::shared().open(profile.storePath()));
            QCOMPARE(listed(*storedReading(logid)).size(), 2);
            QVERIFY(DeviceLogSummaries::fetchOne(LocalStore::shared(), logid).value->isSigned);
            QVERIFY(listed(*storedReading(other)).isEmpty());
            QVERIFY(!DeviceLogSummaries::fetchOne(LocalStore::shared(), other).value->isSigned);
            for (const DeviceLabel &row : LocalStore::shared().findAll<DeviceLabel>(u"logid"_s, logid).value)
                QCOMPARE(row.digest, SignatureBinding::ofReading(digest, logid));
        } else {
            QFAIL("no such case");
        }
    }

    // The marks of this program's CSF file of a reading kept in local time across the night
    // summer time ends in Berlin, written in Berlin or in the zone it is read in, read in
    // every zone whose summer time is not one hour (and a few whose is): each mark falls on
    // its record, and the file is the stored reading.
    void marksOnTheClockOfTheirRecords_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QByteArray>("writtenIn");
        QList<QByteArray> zones{"Europe/Berlin", "America/New_York", "Europe/Dublin", "Asia/Kathmandu", "UTC"};
        const QDateTime from(QDate(1990, 1, 1), QTime(0, 0), Qt::UTC);
        const QDateTime to(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC);
        for (const QByteArray &id : QTimeZone::availableTimeZoneIds()) {
            const QTimeZone zone(id);
            for (const QTimeZone::OffsetData &change : zone.transitions(from, to)) {
                if (change.daylightTimeOffset != 0 && change.daylightTimeOffset != 3600) {
                    zones.append(id);
                    break;
                }
            }
        }
        QVERIFY(zones.contains("Antarctica/Troll"));
        QVERIFY(zones.contains("Australia/Lord_Howe"));
        for (const QByteArray &zone : std::as_const(zones)) {
            QTest::addRow("%s, written in Berlin", zone.constData()) << zone << QByteArray("Europe/Berlin");
            QTest::addRow("%s, written there", zone.constData()) << zone << zone;
        }
    }
    void marksOnTheClockOfTheirRecords()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QByteArray, writtenIn);
        StoreTestProfile profile;
        QString logid;
        QJsonObject file;
        {
            const ZoneScope berlin(writtenIn);
            logid = storeSigned(*autumnNight(), {u"admin01"_s});
            file = csfOf(*storedReading(logid));
        }
        const ZoneScope here(zone);
        const std::shared_ptr<Device> imported = importCsf(file);
        for (const DeviceDataRecord &mark : imported->TagRecordList) {
            const bool onARecord = std::any_of(imported->RecordList.cbegin(), imported->RecordList.cend(),
                                               [&mark](const DeviceDataRecord &r) { return r.date == mark.date; });
            QVERIFY2(onARecord, qPrintable(mark.date->toUTC().toString(Qt::ISODate)));
        }
        QCOMPARE(imported->logid, std::optional<QString>(logid));
        QCOMPARE(listed(*imported).size(), 1);
    }

    // The stores 92f3f08 wrote gain what their signatures are bound to: those made here the
    // reading they are stored with, those it took over from files under an id naming no
    // reading stored here kept apart. The history lists the signed reading as signed.
    void earlierStoresBindTheirSignatures()
    {
        const ZoneScope berlin("Europe/Berlin");
        {
            StoreTestProfile profile(false);
            openEarlierStore(profile, u"store-holding.db"_s);
            const QString genuine = u"9a2f3b4c5d6e7f8091a2b3c4d5e6f701"_s;
            const QString other = u"9a2f3b4c5d6e7f8091a2b3c4d5e6f702"_s;
            QVERIFY(DeviceLogSummaries::fetchOne(LocalStore::shared(), genuine).value->isSigned);
            QVERIFY(!DeviceLogSummaries::fetchOne(LocalStore::shared(), other).value->isSigned);
            for (const DeviceLabel &row : LocalStore::shared().findAll<DeviceLabel>().value)
                QCOMPARE(row.digest, SignatureBinding::pendingFor(genuine));
            const QStringList signers{u"admin01|Alice Admin|审核|2024-05-02T11:00:05Z|made here"_s,
                                      u"qa02|Quinn QA|批准|2024-05-02T11:30:09Z|made here"_s};
            QCOMPARE(listed(*storedReading(genuine)), signers);
            // Bound once shown: to the reading as the store keeps it, and to its id.
            const QByteArray digest = DataSetEntries::storedReadingDigest(genuine).value;
            QCOMPARE(digest.size(), 32);
            for (const DeviceLabel &row : LocalStore::shared().findAll<DeviceLabel>().value)
                QCOMPARE(row.digest, SignatureBinding::ofReading(digest, genuine));
            // Its files, as 92f3f08 wrote them, are that reading; the copies are not.
            checkTaken(importCsf(earlierCsf(u"genuine.csf"_s)), Taken::AsTheStoredReading, genuine,
                       *storedReading(genuine), signers);
            checkTaken(readAcvn(earlierFile(u"genuine.acvn"_s)), Taken::AsTheStoredReading, genuine,
                       *storedReading(genuine), signers);
            checkTaken(importCsf(earlierCsf(u"forged.csf"_s)), Taken::AsAnotherReading, genuine,
                       *storedReading(genuine), signers);
            // A row copied onto the other reading after the step is not its signature.
            copySignatureRow(genuine, other);
            QVERIFY(listed(*storedReading(other)).isEmpty());
            QVERIFY(!DeviceLogSummaries::fetchOne(LocalStore::shared(), other).value->isSigned);
        }
        {
            StoreTestProfile profile(false);
            openEarlierStore(profile, u"store-imports.db"_s);
            // Everything 92f3f08 took over from files is kept apart: no reading is stored here.
            const QList<DeviceLabel> rows = LocalStore::shared().findAll<DeviceLabel>().value;
            QCOMPARE(rows.size(), 7);
            for (const DeviceLabel &row : rows)
                QVERIFY(SignatureBinding::isKeptApart(row.digest));
        }
    }
    // The signatures a file carries, as every view and export lists them: those naming the
    // data set or none, each once (twins by signer, full name, meaning and whole second, an
    // absent text as an empty one), oldest first and in the file's order among equals, one
    // without a time last. A seeded walk over lists already in order (kept in place, twins
    // left out) and out of it, with twins next to each other and far apart, against a plain
    // reading of that rule: nothing twice, nothing dropped, nothing moved.
    void carriedSignaturesOnceInOrder()
    {
        const QStringList texts{QString(), u""_s, u"a"_s, u"b"_s, u"审核"_s};
        const QString own = u"own-set"_s;
        QRandomGenerator random(83);
        for (int round = 0; round < 600; ++round) {
            const DevicePtr device = DeviceClasses::create(u"KQ51H"_s);
            if (round % 3)
                device->logid = own;
            QList<std::shared_ptr<DeviceLabelModel>> carried;
            const int count = int(random.bounded(40));
            for (int i = 0; i < count; ++i) {
                auto signature = std::make_shared<DeviceLabelModel>();
                signature->username = texts.at(int(random.bounded(texts.size())));
                signature->name = texts.at(int(random.bounded(texts.size())));
                signature->label = texts.at(int(random.bounded(texts.size())));
                const int logid = int(random.bounded(4));
                signature->logid = logid == 0 ? QString() : logid == 1 ? u"other-set"_s : own;
                if (random.bounded(8))
                    signature->createTime = QDateTime::fromMSecsSinceEpoch(
                        1714550400000 + qint64(random.bounded(4)) * 1000 + random.bounded(1000), QTimeZone::utc());
                carried.append(signature);
            }
            const auto second = [](const std::shared_ptr<DeviceLabelModel> &s) {
                return s->createTime ? std::optional<qint64>(s->createTime->toSecsSinceEpoch()) : std::nullopt;
            };
            const auto earlier = [&second](const auto &a, const auto &b) {
                return second(a) && (!second(b) || *second(a) < *second(b));
            };
            if (round % 2)
                std::stable_sort(carried.begin(), carried.end(), earlier);
            device->deviceLabel = carried;

            QList<std::shared_ptr<DeviceLabelModel>> expected;
            for (const auto &s : std::as_const(carried)) {
                if (device->logid && !s->logid.isEmpty() && s->logid != own)
                    continue;
                expected.append(s);
            }
            std::stable_sort(expected.begin(), expected.end(), earlier);
            QList<std::shared_ptr<DeviceLabelModel>> once;
            for (const auto &s : std::as_const(expected)) {
                const bool twin = std::any_of(once.cbegin(), once.cend(), [&](const auto &o) {
                    return o->username == s->username && o->name == s->name && o->label == s->label
                           && second(o) == second(s);
                });
                if (!twin)
                    once.append(s);
            }

            const QList<DeviceLabel> listed = DataSetEntries::carriedSignatures(*device);
            QCOMPARE(listed.size(), once.size());
            for (qsizetype i = 0; i < listed.size(); ++i) {
                const QByteArray where = QByteArray::number(round) + " row " + QByteArray::number(i);
                QVERIFY2(listed.at(i).username == once.at(i)->username && listed.at(i).name == once.at(i)->name
                             && listed.at(i).label == once.at(i)->label && listed.at(i).createTime == once.at(i)->createTime
                             && listed.at(i).imported == true,
                         where.constData());
                QVERIFY2(listed.at(i).logid == (device->logid ? own : once.at(i)->logid), where.constData());
            }
        }
    }
    // A file's reading lists what it carries, a long list made beside the store's read, and
    // apart the rows under its id bound to something else: the same rows either way, for a
    // list on each side of the length from which it is made beside the read.
    void fileReadingListedWhateverItsLength_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("short") << 300;
        QTest::newRow("long") << 6000;
    }

    void fileReadingListedWhateverItsLength()
    {
        QFETCH(int, count);
        StoreTestProfile profile;
        const QString own = u"file-set"_s;
        const DevicePtr device = DeviceClasses::create(u"KQ51H"_s);
        device->logid = own;
        device->signatureBinding = QByteArray(32, 'f');
        QList<std::shared_ptr<DeviceLabelModel>> carried;
        for (int i = 0; i < count; ++i) {
            auto signature = std::make_shared<DeviceLabelModel>();
            // Every tenth a twin of the one before; every 97th another data set's.
            const int n = i % 10 == 9 ? i - 1 : i;
            signature->username = u"user%1"_s.arg(n);
            signature->name = u"Name %1"_s.arg(n);
            signature->label = u"审核"_s;
            signature->logid = i % 97 == 50 ? u"other-set"_s : own;
            signature->createTime = QDateTime::fromSecsSinceEpoch(1714550400 + n, QTimeZone::utc());
            carried.append(signature);
        }
        device->deviceLabel = carried;
        const StoreResult stored = LocalStore::shared().saveAndWait([&](StoreContext &ctx) {
            QSqlQuery q(ctx.database());
            q.prepare(u"INSERT INTO \"DeviceLabel\" (\"logid\", \"label\", \"username\", \"name\", \"createTime\", "
                      "\"imported\", \"digest\") VALUES (?, 'x', 'copied', 'Copied', 1714550400000, 1, ?)"_s);
            q.addBindValue(own);
            q.addBindValue(QByteArray(32, 'e'));
            return q.exec();
        });
        QVERIFY2(stored, qPrintable(stored.error));

        const StoreFetch<DataSetEntries::SignatureRows> rows = DataSetEntries::signatureRows(*device);
        QVERIFY2(rows, qPrintable(rows.error));
        const QList<DeviceLabel> expected = DataSetEntries::carriedSignatures(*device);
        // One each of the signers named in a signature of its own.
        QSet<int> signers;
        for (int i = 0; i < count; ++i) {
            if (i % 97 != 50)
                signers.insert(i % 10 == 9 ? i - 1 : i);
        }
        QCOMPARE(expected.size(), signers.size());
        QCOMPARE(rows.value.shown, expected);
        QCOMPARE(rows.value.notItsOwn.size(), 1);
        QCOMPARE(rows.value.notItsOwn.at(0).username, u"copied"_s);
    }
};

CORVANE_TEST_MAIN(tst_SignatureBinding)
#include "tst_signaturebinding.moc"
