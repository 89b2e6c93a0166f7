/*
 * Checks that a reading exported as an ACVN archive comes back as the same reading, and how export
 * and reading fail. Most tests take the fixture's reading, send it through writtenAndRead() or
 * writtenArchive() and compare; two walk the written bytes with libplist, so that a second
 * implementation judges the layout. The store takes part on both sides: it supplies signatures and
 * audit entries to an export and settles which id a reading keeps. A test that exports therefore
 * sets up a StoreTestProfile first, and calls storedHere() where an id has to survive.
 */
#include "ReadingFixture.h"

#include "foundation/store/SignatureBinding.h"
#include "foundation/Constants.h"
#include "foundation/dates/RecordingClock.h"
#include "foundation/model/DeviceLabelModel.h"
#include "foundation/model/UserLogModel.h"
#include "foundation/store/LocalStore.h"
#include "reports/files/AcvnFile.h"
#include "reports/files/ReadingFingerprint.h"
#include "support/InterfaceLanguage.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <plist/plist.h>

using namespace Qt::StringLiterals;
using ReadingFixture::local;

namespace {

// Gives the object one audit entry and one signature of its own, replacing what it had. An export
// falls back on these only where the store has none, so a test can tell by the words "carried"
// where an entry came from.
void addEntries(Device &device)
{
    auto entry = std::make_shared<UserLogModel>();
    entry->createTime = local(5, 1, 9, 30);
    entry->detail = QStringLiteral("carried entry");
    entry->opttype = 17;
    entry->type = 1;
    entry->username = QStringLiteral("qa");
    device.userLog = QList<std::shared_ptr<UserLogModel>>{entry};
    auto signature = std::make_shared<DeviceLabelModel>();
    // The id the fixture's reading has, so reading the archive back leads to the same one.
    signature->logid = QStringLiteral("log-golden");
    signature->label = QStringLiteral("审核");
    signature->username = QStringLiteral("qa");
    signature->name = QStringLiteral("carried signature");
    signature->createTime = local(5, 1, 9, 40);
    device.deviceLabel = QList<std::shared_ptr<DeviceLabelModel>>{signature};
}

// The reading stored here under `logid`, as the history keeps one read from a logger: an
// archive naming that id is then this reading, and keeps the id.
void storedHere(const Device &device, const QString &logid)
{
    DeviceLog log;
    log.logid = logid;
    // A snapshot: what a test changes on the object afterwards does not reach the store, so
    // entries that belong to the stored reading have to be added before this call.
    log.data = Device::archivedData(device);
    if (!LocalStore::shared().save(log))
        qFatal("reading not stored");
}

// Export and import in one step, with the store consulted both times. Failures end in qFatal
// because QVERIFY returns without a value, which a function with a result cannot do. The folder
// goes away on return, so the file is read before that.
std::shared_ptr<Device> writtenAndRead(Device &device, const DeviceDataRecordList &records,
                                       const QString &name = QStringLiteral("reading.acvn"))
{
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QString error;
    if (!AcvnFile::exportAcvn(path, device, records, &error))
        qFatal("export failed: %s", qPrintable(error));
    const std::shared_ptr<Device> read = AcvnFile::read(path, &error);
    if (!read)
        qFatal("read failed: %s", qPrintable(error));
    return read;
}

// What an export wrote, as the archive holds it: read as it stands, not settled against the
// store (where a file of the stored reading gives that reading as the store keeps it).
std::shared_ptr<Device> writtenArchive(Device &device, const DeviceDataRecordList &records)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("written.acvn"));
    QString error;
    if (!AcvnFile::exportAcvn(path, device, records, &error))
        qFatal("export failed: %s", qPrintable(error));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("not written");
    // Goes from the bytes straight to the object, past AcvnFile::read and its look into the store,
    // so the lists compared are those the export chose.
    const std::shared_ptr<Device> read = Device::unarchive(file.readAll(), &error);
    if (!read)
        qFatal("read failed: %s", qPrintable(error));
    return read;
}

// The session decides whether an entry counts as this run's: the export compares it with the
// current login id.
UserLog acvnAuditEntry(const QString &session, const QDateTime &when, const QString &detail, bool imported = false)
{
    UserLog e;
    e.loginid = session;
    e.createTime = when;
    e.detail = detail;
    e.opttype = 25;
    e.type = 1;
    // Left unset, not set to false, for an entry made here.
    if (imported)
        e.imported = true;
    return e;
}

// Leaves the digest empty; a signature that should count as made on a stored reading needs it
// filled in before it is saved.
DeviceLabel acvnSignature(const QString &logid, const QString &name, const QDateTime &when)
{
    DeviceLabel s;
    s.logid = logid;
    s.name = name;
    s.label = QStringLiteral("审核");
    s.createTime = when;
    return s;
}

using PlistPtr = std::unique_ptr<void, decltype(&plist_free)>;

// libplist hands out a copy that the caller has to free. For a node that is no string the pointer
// stays null and the result is empty, so a comparison fails where a crash would hide the cause.
QString plistString(plist_t node)
{
    char *text = nullptr;
    plist_get_string_val(node, &text);
    const QString result = QString::fromUtf8(text);
    free(text);
    return result;
}

// A keyed archive keeps its objects in one flat array and refers to them by UID, the index into
// that array: UID 1 is the second object. A node that is no UID leaves the index at 0, which is
// the "$null" entry, so callers check the type of what they get. The node returned belongs to the
// tree and must not be freed.
plist_t objectAt(plist_t objects, plist_t uidNode)
{
    uint64_t uid = 0;
    plist_get_uid_val(uidNode, &uid);
    return plist_array_get_item(objects, uint32_t(uid));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name, whose body then runs once per row. Tests that need the store create their
// profile inside the body, so rows do not build on what an earlier one saved.
class tst_AcvnFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    void everyModelReadsBackEqual_data()
    {
        // The rows come from the list of models itself, so a model added there is covered without
        // a change here.
        QTest::addColumn<QString>("className");
        for (const QString &name : DeviceClasses::modelClassNames())
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyModelReadsBackEqual()
    {
        QFETCH(QString, className);
        StoreTestProfile profile;
        const std::shared_ptr<Device> source = ReadingFixture::reading(className);
        // The fixture leaves these two unset; giving them values makes the comparison cover them
        // as well.
        source->config->mode = 0xD009;
        source->config->comProtolVer = 1;
        addEntries(*source);
        // After addEntries(), so the stored archive holds the entries too, and under the reading's
        // own id, without which reading back would give it another one and the comparison below
        // would fail.
        storedHere(*source, *source->logid);
        const std::shared_ptr<Device> read = writtenAndRead(*source, source->RecordList);
        QCOMPARE(read->className(), className);
        // Compares the complete encoded form of both objects, so a field that encode() writes is
        // covered without being named here.
        QCOMPARE(*read->encode(), *source->encode());
        QCOMPARE(read->userLog->first()->detail, QStringLiteral("carried entry"));
    }

    // The platform's keyed-archive layout, read with libplist: the model class at the root
    // with its chain of classes up to Device.
    void archiveLayout_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QStringList>("classes");
        // One model for each way of deriving from Device. The chain runs from the model outwards;
        // the bridged model passes through two classes before Device, the others through one.
        QTest::newRow("USB") << "KQ5" << QStringList{"KQ5", "UsbDevice", "Device", "NSObject"};
        QTest::newRow("serial") << "KQ4" << QStringList{"KQ4", "ComDevice", "Device", "NSObject"};
        QTest::newRow("bridged") << "HDQ6GPro"
                                 << QStringList{"HDQ6GPro", "ComToUsbDevice", "UsbDevice", "Device", "NSObject"};
    }
    void archiveLayout()
    {
        QFETCH(QString, className);
        QFETCH(QStringList, classes);
        StoreTestProfile profile;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("reading.acvn"));
        const std::shared_ptr<Device> device = ReadingFixture::reading(className);
        QString error;
        QVERIFY2(AcvnFile::exportAcvn(path, *device, device->RecordList, &error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The signature and version with which a binary property list begins.
        QVERIFY(bytes.startsWith("bplist00"));

        plist_t top = nullptr;
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &top);
        // Owns the whole tree, and with it every node fetched below. It is set up before the first
        // check because a failing QVERIFY leaves the function at once.
        const PlistPtr guard(top, &plist_free);
        QVERIFY(top);
        QCOMPARE(plistString(plist_dict_get_item(top, "$archiver")), QStringLiteral("NSKeyedArchiver"));
        uint64_t version = 0;
        plist_get_uint_val(plist_dict_get_item(top, "$version"), &version);
        // The fixed version number that Apple's keyed archiver writes.
        QCOMPARE(version, uint64_t(100000));
        plist_t objects = plist_dict_get_item(top, "$objects");
        // Entry 0 is what a reference to nothing points at, so real objects start at index 1.
        QCOMPARE(plistString(plist_array_get_item(objects, 0)), QStringLiteral("$null"));
        plist_t root = objectAt(objects, plist_dict_get_item(plist_dict_get_item(top, "$top"), "root"));
        // The type check matters as much as the pointer: a missing root reference would come back
        // from objectAt() as the "$null" string, not as null.
        QVERIFY(root && plist_get_node_type(root) == PLIST_DICT);
        plist_t cls = objectAt(objects, plist_dict_get_item(root, "$class"));
        QCOMPARE(plistString(plist_dict_get_item(cls, "$classname")), className);
        plist_t chain = plist_dict_get_item(cls, "$classes");
        QStringList names;
        for (uint32_t i = 0; i < plist_array_get_size(chain); ++i)
            names.append(plistString(plist_array_get_item(chain, i)));
        QCOMPARE(names, classes);
        uint64_t archiveVersion = 0;
        // Numbers too are kept in the object array, with only a reference under the key, hence the
        // detour through objectAt().
        plist_get_uint_val(objectAt(objects, plist_dict_get_item(root, "version")), &archiveVersion);
        QCOMPARE(archiveVersion, uint64_t(1));
        // Only the presence of the keys counts. This reading carries no signatures and no audit
        // entries, yet "label" and "log" have to be there.
        for (const char *key : {"config", "statistics", "RecordList", "TagRecordList", "label", "log"})
            QVERIFY2(plist_dict_get_item(root, key), key);
    }

    // A reading on one clock keeps the clock's offset under a root key of its own, which
    // libplist, reading as any other program would, finds beside every key it knew; the
    // reading reads back on that clock. A reading in local time is archived with a key
    // saying so instead.
    void clockKeptBesideTheInstants_data()
    {
        QTest::addColumn<std::optional<int>>("offset");
        QTest::newRow("one clock") << std::optional<int>(7200);
        // Offsets are in seconds, so 7200 is two hours east of UTC and -18000 five hours west.
        // Zero is a clock like any other and must not be taken for a missing offset.
        QTest::newRow("one clock at offset 0") << std::optional<int>(0);
        QTest::newRow("negative offset") << std::optional<int>(-18000);
        QTest::newRow("local time") << std::optional<int>();
    }
    void clockKeptBesideTheInstants()
    {
        QFETCH(std::optional<int>, offset);
        StoreTestProfile profile;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("reading.acvn"));
        const std::shared_ptr<Device> device = ReadingFixture::reading();
        if (offset) {
            // Each time is handed out by reference, so the assignment changes the reading itself.
            // Times that are absent stay absent.
            device->forEachRecordingTime([&offset](std::optional<QDateTime> &time) {
                if (time)
                    time = RecordingClock(*offset).read(*time);
            });
        }
        QString error;
        QVERIFY2(AcvnFile::exportAcvn(path, *device, device->RecordList, &error), qPrintable(error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();

        plist_t top = nullptr;
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &top);
        const PlistPtr guard(top, &plist_free);
        QVERIFY(top);
        plist_t objects = plist_dict_get_item(top, "$objects");
        plist_t root = objectAt(objects, plist_dict_get_item(plist_dict_get_item(top, "$top"), "root"));
        QVERIFY(root && plist_get_node_type(root) == PLIST_DICT);
        // The last two are expected although the fixture sets neither.
        for (const char *key : {"config", "statistics", "RecordList", "version", "TagRecordList", "label", "log",
                                "mode", "comProtolVer"})
            QVERIFY2(plist_dict_get_item(root, key), key);
        plist_t kept = plist_dict_get_item(root, "corvaneClockOffset");
        // Exactly one of the two keys is present: the offset for a reading on one clock, the flag
        // for one in local time.
        QCOMPARE(kept != nullptr, offset.has_value());
        // A reading in local time says so instead: an archive that says neither is read by
        // its instants.
        plist_t localTime = plist_dict_get_item(root, "corvaneLocalTime");
        QCOMPARE(localTime != nullptr, !offset.has_value());
        if (localTime) {
            plist_t value = objectAt(objects, localTime);
            QCOMPARE(plist_get_node_type(value), PLIST_BOOLEAN);
            // Starts at 0, so a value that could not be read fails the check below.
            uint8_t flag = 0;
            plist_get_bool_val(value, &flag);
            QVERIFY(flag);
        }
        if (offset) {
            plist_t value = objectAt(objects, kept);
            QCOMPARE(plist_get_node_type(value), PLIST_UINT);
            // libplist hands any integer out as 64 unsigned bits; a negative one is its
            // two's complement.
            uint64_t bits = 0;
            plist_get_uint_val(value, &bits);
            // For -18000 the unsigned value is 18446744073709533616; the cast to a signed type
            // turns it back.
            QCOMPARE(qint64(bits), qint64(*offset));
        }

        const std::shared_ptr<Device> read = AcvnFile::read(path, &error);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(read->recordingClock(), offset ? std::optional(RecordingClock(*offset)) : std::nullopt);
        // Has to hold before the loop, which uses the same index on both lists.
        QCOMPARE(read->RecordList.size(), device->RecordList.size());
        for (qsizetype i = 0; i < read->RecordList.size(); ++i) {
            const QDateTime written = *device->RecordList.at(i).date;
            const QDateTime back = *read->RecordList.at(i).date;
            QCOMPARE(back.toMSecsSinceEpoch(), written.toMSecsSinceEpoch());
            // Equal instants are not enough: 08:00 at two hours east and 06:00 at UTC are the same
            // moment but read differently to a user. So the instant, the wall clock and the
            // presence of a clock are compared one by one.
            QCOMPARE(RecordingClock::wallClockOf(back), RecordingClock::wallClockOf(written));
            QCOMPARE(RecordingClock::carriesClock(back), offset.has_value());
        }
    }

    // Only the records handed in, every mark, and the object handed back as it came.
    void filteredExport()
    {
        StoreTestProfile profile;
        const std::shared_ptr<Device> device = ReadingFixture::reading();
        // A second mark whose record is not among those exported below, to show that choosing
        // records does not thin out the marks.
        device->TagRecordList.append(device->RecordList.at(2));
        // An odd value on the object: the archive has to say 1 whatever stands here.
        device->version = 7;
        addEntries(*device);
        // These copies hold the same shared pointers, so the comparison at the end asks for the
        // very same entry objects and not merely for equal ones.
        const auto userLog = device->userLog;
        const auto deviceLabel = device->deviceLabel;
        const std::shared_ptr<Device> read = writtenAndRead(*device, {device->RecordList.at(1)});
        QCOMPARE(read->RecordList.size(), 1);
        QCOMPARE(read->RecordList.at(0).date, local(5, 1, 8, 10));
        QCOMPARE(read->TagRecordList.size(), 2);
        QCOMPARE(read->version, 1);
        // The export was given one record, yet the object must still have its three.
        QCOMPARE(device->RecordList.size(), 3);
        QCOMPARE(device->userLog, userLog);
        QCOMPARE(device->deviceLabel, deviceLabel);
    }

    // From the store: this run's own audit entries and the data set's signatures, newest
    // first; what the object carries only when the store has none, as every export does.
    void entriesFromTheStore()
    {
        StoreTestProfile profile;
        const QString run = Constants::getInstance()->loginid();
        // Only the first two qualify. The third belongs to another session and the fourth is
        // marked as imported; both are later than the others, so if either slipped through it
        // would head the list.
        QList<UserLog> entries{acvnAuditEntry(run, local(5, 1, 10, 0), QStringLiteral("older")),
                               acvnAuditEntry(run, local(5, 1, 11, 0), QStringLiteral("newer")),
                               acvnAuditEntry(QStringLiteral("earlier-run"), local(5, 1, 12, 0), QStringLiteral("earlier")),
                               acvnAuditEntry(run, local(5, 1, 13, 0), QStringLiteral("imported"), true)};
        QList<DeviceLabel> labels{acvnSignature(QStringLiteral("log-golden"), QStringLiteral("first"), local(5, 1, 10, 0)),
                                  acvnSignature(QStringLiteral("log-golden"), QStringLiteral("second"), local(5, 1, 11, 0)),
                                  acvnSignature(QStringLiteral("log-other"), QStringLiteral("other"), local(5, 1, 12, 0))};
        // Made here on the reading stored under its id.
        for (DeviceLabel &s : labels)
            s.digest = SignatureBinding::ofReading(ReadingFingerprint::signedDigest(*ReadingFixture::reading()), s.logid);
        for (UserLog &e : entries)
            QVERIFY(LocalStore::shared().save(e));
        for (DeviceLabel &s : labels)
            QVERIFY(LocalStore::shared().save(s));

        const std::shared_ptr<Device> device = ReadingFixture::reading();
        storedHere(*device, QStringLiteral("log-golden"));
        addEntries(*device);
        // Without a signature of its own the object can only list the store's two. The audit entry
        // it carries stays, and has to give way to the two from the store.
        device->deviceLabel.reset();
        const std::shared_ptr<Device> read = writtenArchive(*device, device->RecordList);
        QCOMPARE(read->userLog->size(), 2);
        QCOMPARE(read->userLog->at(0)->detail, QStringLiteral("newer"));
        // The older entry, recognised by its time, which shows that the time survives as well.
        QCOMPARE(read->userLog->at(1)->createTime, local(5, 1, 10, 0));
        QCOMPARE(read->deviceLabel->size(), 2);
        QCOMPARE(read->deviceLabel->at(0)->name, QStringLiteral("second"));
        QCOMPARE(read->deviceLabel->at(1)->name, QStringLiteral("first"));

        // A data set from a file lists the store's signatures of its id as well; those it
        // carries only when the store holds none, each then naming the data set.
        const std::shared_ptr<Device> fromFile = ReadingFixture::reading();
        // This time the carried signature stays in place and the store's two still win over it.
        addEntries(*fromFile);
        const std::shared_ptr<Device> readFromFile = writtenArchive(*fromFile, fromFile->RecordList);
        QCOMPARE(readFromFile->deviceLabel->size(), 2);
        QCOMPARE(readFromFile->deviceLabel->at(0)->name, QStringLiteral("second"));
        // No signature in the store has this id, so the carried one is used. Its own id is emptied
        // next, which leaves it to the export to name the data set.
        fromFile->logid = QStringLiteral("log-carried");
        fromFile->deviceLabel->at(0)->logid = QString();
        // (Nothing is stored under that id: the reading takes one of its own.)
        const std::shared_ptr<Device> readCarried = writtenAndRead(*fromFile, fromFile->RecordList);
        QCOMPARE(readCarried->deviceLabel->size(), 1);
        QCOMPARE(readCarried->deviceLabel->at(0)->name, QStringLiteral("carried signature"));
        // Thirty-two characters is the length of a UUID written without braces or dashes. The
        // signature has to follow the reading to the new id, or it would name a data set that is
        // not this one.
        QVERIFY(readCarried->logid && readCarried->logid->size() == 32);
        QCOMPARE(readCarried->deviceLabel->at(0)->logid, *readCarried->logid);

        // A data set the store has no signatures of, with none of its own: no list at all.
        const std::shared_ptr<Device> unsigned_ = ReadingFixture::reading();
        unsigned_->logid = QStringLiteral("log-unsigned");
        const std::shared_ptr<Device> readUnsigned = writtenAndRead(*unsigned_, unsigned_->RecordList, QStringLiteral("u.ACVN"));
        // Unset, which is not the same as a list with nothing in it.
        QVERIFY(!readUnsigned->deviceLabel);
        // Audit entries go by session and not by data set, so this reading gets the run's two
        // although it carries none.
        QCOMPARE(readUnsigned->userLog->size(), 2);
    }

    // The archive keeps no id of the data set, but each signature names it: read back, the
    // reading takes the one its signatures name (a reading stored here), and none when they
    // name none or several.
    void idFromTheSignatures_data()
    {
        QTest::addColumn<QStringList>("named"); // the data set each carried signature names
        QTest::addColumn<QString>("id");        // empty: none
        QTest::newRow("all name one") << QStringList{u"log-a"_s, u"log-a"_s} << u"log-a"_s;
        // A signature without an id does not speak against the others; only two different ids
        // leave the question open.
        QTest::newRow("one names none") << QStringList{u"log-a"_s, QString()} << u"log-a"_s;
        QTest::newRow("two data sets") << QStringList{u"log-a"_s, u"log-b"_s} << QString();
        QTest::newRow("none named") << QStringList{QString()} << QString();
        QTest::newRow("no signatures") << QStringList{} << QString();
    }
    void idFromTheSignatures()
    {
        QFETCH(QStringList, named);
        QFETCH(QString, id);
        StoreTestProfile profile;
        const std::shared_ptr<Device> device = ReadingFixture::reading();
        // The fixture's id is removed so that the signatures are the only place an id can come
        // from.
        device->logid.reset();
        QList<std::shared_ptr<DeviceLabelModel>> carried;
        int minute = 0;
        for (const QString &logid : std::as_const(named)) {
            auto signature = std::make_shared<DeviceLabelModel>();
            signature->logid = logid;
            signature->label = u"审核"_s;
            // Signer, name and time differ for each signature, so the count at the end is one of
            // distinct signatures. The minute moves on only in the last use, which keeps the three
            // in step.
            signature->username = u"qa%1"_s.arg(minute);
            signature->name = u"signer %1"_s.arg(minute);
            signature->createTime = local(5, 1, 9, minute++);
            carried.append(signature);
        }
        // A reading without signatures keeps the list unset, as one that never had any.
        if (!carried.isEmpty())
            device->deviceLabel = carried;
        // Stored only where an id is expected, and after the signatures are attached, since the
        // store takes the object as it is now.
        if (!id.isEmpty())
            storedHere(*device, id);
        const std::shared_ptr<Device> read = writtenAndRead(*device, device->RecordList);
        // No id and an empty id count as the same here, as the table writes both as an empty
        // string.
        QCOMPARE(read->logid.value_or(QString()), id);
        // All signatures come back even where they do not agree on an id.
        QCOMPARE(read->deviceLabel.value_or(QList<std::shared_ptr<DeviceLabelModel>>()).size(), named.size());
    }

    void failedWritesLeaveNoFile()
    {
        StoreTestProfile profile;
        QTemporaryDir dir;
        const std::shared_ptr<Device> device = ReadingFixture::reading();
        QString error;
        // The target is an existing folder, which cannot be opened as a file. The message has to
        // name the path.
        QVERIFY(!AcvnFile::exportAcvn(dir.path(), *device, device->RecordList, &error));
        QVERIFY2(error.contains(QStringLiteral("无法写入文件")) && error.contains(dir.path()), qPrintable(error));
        // The parent folder does not exist, and the export must neither create it nor report
        // success.
        const QString missing = dir.filePath(QStringLiteral("missing/reading.acvn"));
        QVERIFY(!AcvnFile::exportAcvn(missing, *device, device->RecordList, &error));
        QVERIFY(!QFile::exists(missing));

        const QString path = dir.filePath(QStringLiteral("reading.acvn"));
        QVERIFY(AcvnFile::exportAcvn(path, *device, device->RecordList, &error));
        const QFileInfo before(path);
        // With the store closed, signatures and audit entries cannot be read, and the export has
        // to fail over that instead of writing an archive without them.
        LocalStore::shared().close();
        QVERIFY(!AcvnFile::exportAcvn(path, *device, {}, &error));
        QVERIFY2(error.contains(QStringLiteral("读取签名和审计记录失败")), qPrintable(error));
        QCOMPARE(QFileInfo(path).size(), before.size());
        // Hidden files are listed too, so a temporary file left behind by one of the failed
        // exports would show up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("reading.acvn")});
        // The failed export was given an empty list; the object must have its own records back all
        // the same.
        QCOMPARE(device->RecordList.size(), 3);
    }

    void readAcceptsTheExtensionInAnyCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("lower") << "a.acvn" << true;
        QTest::newRow("upper") << "a.ACVN" << true;
        QTest::newRow("mixed") << "a.AcVn" << true;
        QTest::newRow("CSF") << "a.csf" << false;
        // Ends in the right letters but lacks the dot; the row after it has the extension, only
        // not at the end.
        QTest::newRow("no dot") << "aacvn" << false;
        QTest::newRow("backup") << "a.acvn.bak" << false;
    }
    void readAcceptsTheExtensionInAnyCase()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        StoreTestProfile profile;
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const std::shared_ptr<Device> device = ReadingFixture::reading();
        // The export does not look at the name, so every row has a proper archive on disk and a
        // refusal below can only come from the extension.
        QVERIFY(AcvnFile::exportAcvn(path, *device, device->RecordList));
        QCOMPARE(AcvnFile::hasAcvnExtension(path), accepted);
        QString error;
        QCOMPARE(bool(AcvnFile::read(path, &error)), accepted);
        // The message is filled exactly when the file is refused.
        QCOMPARE(error.isEmpty(), accepted);
    }

    void readRefusesWhatIsNoReading()
    {
        // Neither file gets as far as being a reading, so no store is set up here.
        QTemporaryDir dir;
        const QString garbage = dir.filePath(QStringLiteral("garbage.acvn"));
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Begins like a binary property list, so a look at the first eight bytes would let it
        // pass; the rest has to be parsed to find out.
        file.write("bplist00 but nothing else");
        file.close();
        QString error;
        QVERIFY(!AcvnFile::read(garbage, &error));
        QVERIFY2(error.contains(QStringLiteral("ACVN文件无法读取")) && error.contains(garbage), qPrintable(error));
        // A file that cannot be opened gets a message of its own, different from the one for
        // content that is no archive.
        QVERIFY(!AcvnFile::read(dir.filePath(QStringLiteral("missing.acvn")), &error));
        QVERIFY2(error.contains(QStringLiteral("文件读取失败")), qPrintable(error));
    }

    // A file that is no recording is refused in the window's language, cause included.
    void readRefusalSpeaksTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("es not a property list")
            << u"es-ES"_s << QByteArray("just some text") << u"No se puede leer el archivo ACVN: %1 (no es una lista de propiedades binaria)"_s;
        // Eight bytes of header and 40 zero bytes: long enough to hold the 32-byte trailer of a
        // binary property list, but with integer widths of 0 in it, which no valid list has.
        QTest::newRow("pt trailer")
            << u"pt-BR"_s << QByteArray("bplist00") + QByteArray(40, '\0')
            << u"Não é possível ler o arquivo ACVN: %1 (o final da lista de propriedades tem larguras de inteiro inválidas)"_s;
        // Empty content means that the file is not created at all, so the cause comes from opening
        // it.
        QTest::newRow("en missing") << u"en-US"_s << QByteArray() << u"The file could not be read: %1 (No such file or directory)"_s;
        QTest::newRow("es missing") << u"es-ES"_s << QByteArray() << u"No se pudo leer el archivo: %1 (No existe el archivo o la carpeta)"_s;
    }

    void readRefusalSpeaksTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        // Lives until the test body ends, so the language still holds when read() puts its message
        // together.
        std::optional<ScopedInterfaceLanguage> interface;
        useInterfaceLanguage(interface, language);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"trip.acvn"_s);
        // The file object ends with this block, which closes it and gets the content to disk
        // before it is read.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QString error;
        QVERIFY(!AcvnFile::read(path, &error));
        // The whole sentence is compared, cause included, with the path filled in for %1.
        QCOMPARE(error, expected.arg(path));
    }
};

// The class is defined in a source file, so its moc output has to be included here, below the
// definition, for the suite to link.
CORVANE_TEST_GUILESS_MAIN(tst_AcvnFile)
#include "tst_acvnfile.moc"
