/*
 * Drives the export of device readings end to end and checks the files, the alerts and the audit
 * entries it leaves. Page-level tests put readings into ShownReadings and call its action, while
 * ExportWindows answers the progress window, the alerts and the save dialog and notes them in an
 * ExportRecorder. Job-level tests skip the windows and call ExportJob::run() with a request and an
 * ExportCancel. The worker may outlive the progress window, so tests wait for the thread pool
 * before they look for partial files.
 */
#include "PdfInspection.h"
#include "XlsxReader.h"

#include "devices/DeviceConfig.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/QVUserManager.h"
#include "foundation/store/LocalStore.h"
#include "frame/progress/QVProgressWndController.h"
#include "pages/devicepage/DevicePageFixture.h"
#include "pages/devicepage/export/DeviceExportAction.h"
#include "pages/devicepage/export/ExportJob.h"
#include "pages/devicepage/export/ExportRecords.h"
#include "pages/devicepage/graph/QVDeviceInfoDataBoardViewController.h"
#include "reports/files/QVCommonFileCreator.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "support/FullDisk.h"
#include "support/StoreTestProfile.h"
#include "support/SuiteMain.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QSignalSpy>
#include <QThreadPool>

#include <plist/plist.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using DevicePageFixture::at;
using DevicePageFixture::recording;
using DevicePageFixture::wave;

namespace {

// What one export showed and asked: the alerts in order, and whether the destination was
// asked for.
struct ExportRecorder
{
    // Texts in the order shown, so a comparison with a one-element list also proves that no second
    // alert followed.
    QStringList alerts;
    int pathsAsked = 0;
    // Set by the test before the export starts, unlike the two fields above, which are results.
    bool cancelProgress = false;
};

// Runs the export's windows without nested loops: the progress window until the worker
// closes it (or cancels it at once), alerts answered with their confirm button.
class ExportWindows
{
public:
    // The lambdas hold the recorder by reference, so it must be declared before this object and
    // outlive it. Both the window runner and the path chooser are replaced for as long as this
    // object lives.
    ExportWindows(ExportRecorder &recorder, const QString &destination)
        : m_runner([&recorder](QVBaseWindowController &window) {
            // The window is opened without blocking; qWaitFor() then keeps events running so that
            // the worker can report and close it. After 120 seconds the wait ends whatever the
            // state.
            if (auto *progress = qobject_cast<QVProgressWndController *>(&window)) {
                progress->open();
                if (recorder.cancelProgress)
                    QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
                else
                    (void)QTest::qWaitFor([progress] { return !progress->isVisible(); }, 120000);
                return progress->result();
            }
            if (auto *alert = qobject_cast<QVAlertWndController *>(&window)) {
                // The text is taken before the click, while the alert is still up.
                recorder.alerts << alert->infoView()->text();
                alert->open();
                QTest::mouseClick(alert->defineButton(), Qt::LeftButton);
                return alert->result();
            }
            // A window that is neither progress nor alert is not opened; -1 is returned as its
            // result.
            return -1;
        })
    {
        // The chooser is static, shared by every DeviceExportAction. An empty destination plays
        // the user dismissing the save dialog; the proposed name and the format are ignored.
        DeviceExportAction::setSavePathChooser(
            [&recorder, destination](QWidget *, const QString &, ExportFormat) -> std::optional<QString> {
                // Counted before the answer, so a dismissed dialog counts as asked too.
                ++recorder.pathsAsked;
                if (destination.isEmpty())
                    return std::nullopt;
                return destination;
            });
    }
    // Without this reset the static chooser would keep a reference to a recorder that is gone when
    // the next test runs.
    ~ExportWindows() { DeviceExportAction::setSavePathChooser({}); }

private:
    ScopedModalRunner m_runner;
};

// The graph tab holding what a page shows: the reading(s) and the filter.
struct ShownReadings
{
    // Must be declared before the action, which is given its address: members are built in this
    // order and destroyed in reverse.
    QVDeviceInfoDataBoardViewController graph;
    DeviceExportAction action{&graph};

    // The list must not be empty, because its first reading becomes the graph's device. A filtered
    // page shows at(10) to at(29).
    ShownReadings(const QList<DevicePtr> &readings, bool filtered)
    {
        graph.resize(900, 500);
        graph.setDevice(readings.constFirst());
        graph.setDeviceList(readings);
        if (filtered)
            graph.filterData(at(10), at(29));
    }
};

// The audit entries stored under operation type 25, the ones the export tests look at. A lookup
// that fails gives an empty list.
QList<UserLog> exportEntries()
{
    const auto entries = LocalStore::shared().findAll<UserLog>(u"opttype"_s, 25);
    return entries ? entries.value : QList<UserLog>();
}

// Names containing ".part." mark files still being written. Hidden ones are listed too, since a
// partial file may start with a dot.
QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(u".part."_s);
}

// The number of records of an ACVN file, read with libplist from the keyed archive.
qsizetype acvnRecordCount(const QString &path)
{
    // Returns -1 when the file cannot be opened, is no binary property list or has no record
    // array, so a failure never looks like an empty list.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    plist_t top = nullptr;
    // On failure the output stays null, which is the check used here instead of the return code.
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &top);
    if (!top)
        return -1;
    // Frees the whole tree on return. The nodes fetched below belong to it and must not be freed
    // on their own.
    std::unique_ptr<void, decltype(&plist_free)> owner(top, &plist_free);
    plist_t objects = plist_dict_get_item(top, "$objects");
    // In a keyed archive objects do not nest: a reference is a UID, which is the index of the
    // target in the "$objects" array.
    const auto objectAt = [objects](plist_t uidNode) {
        uint64_t uid = 0;
        plist_get_uid_val(uidNode, &uid);
        return plist_array_get_item(objects, uint32_t(uid));
    };
    // The path is "$top" → "root" → "RecordList" → "NS.objects", with a UID to resolve at the
    // first two stops. The size of the last array is the number of records.
    plist_t root = objectAt(plist_dict_get_item(plist_dict_get_item(top, "$top"), "root"));
    plist_t list = objectAt(plist_dict_get_item(root, "RecordList"));
    plist_t items = list ? plist_dict_get_item(list, "NS.objects") : nullptr;
    return items ? qsizetype(plist_array_get_size(items)) : -1;
}

// Makes a folder read-only, or writable again. The superuser writes into any folder whatever
// its permissions, so it is made immutable then.
bool setWritable(const QString &folder, bool writable)
{
    // Reading and entering stay allowed in both states, so the folder can still be listed while it
    // is locked.
    const QFile::Permissions permissions =
        QFile::ReadOwner | QFile::ExeOwner | (writable ? QFile::WriteOwner : QFile::Permissions());
    // The immutable flag has to go first: while it is set, the permissions cannot be changed even
    // by the superuser.
    if (geteuid() == 0 && writable && QProcess::execute(u"chattr"_s, {u"-i"_s, folder}) != 0)
        return false;
    if (!QFile::setPermissions(folder, permissions))
        return false;
    // The flag is set last for the same reason. An ordinary user, or a call that unlocks, is done
    // at this point and chattr is not run.
    return geteuid() != 0 || writable || QProcess::execute(u"chattr"_s, {u"+i"_s, folder}) == 0;
}

} // namespace

// Tests that read audit entries first create a StoreTestProfile, then reload the user manager and
// switch FDA mode on; the order matters because the setting is made after the reload. Tests that
// call ExportJob::run() directly create just the profile.
class TestDeviceExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initTestApplication(); }

    // Both bounds are inclusive, the first record after the end ends the list, and on the
    // pause-capable model the placeholders of paused intervals stay out (the marker stays).
    void narrowing_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QList<int>>("placeholders");
        QTest::addColumn<std::optional<QDateTime>>("start");
        QTest::addColumn<std::optional<QDateTime>>("end");
        QTest::addColumn<QList<int>>("kept");
        const std::optional<QDateTime> none;
        QTest::newRow("no filter") << QString() << QList<int>{} << none << none << QList<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("bounds inclusive") << QString() << QList<int>{} << std::optional(at(1)) << std::optional(at(4))
                                          << QList<int>{1, 2, 3, 4};
        // The range starts one second after record 1 and ends 59 seconds after record 3, so
        // records 2 and 3 remain.
        QTest::newRow("between records") << QString() << QList<int>{} << std::optional(at(1).addSecs(1))
                                         << std::optional(at(3).addSecs(59)) << QList<int>{2, 3};
        // Record 2 drops out as a placeholder and record 3 stays as the marker. The next row has
        // the same flags on another model and keeps all six.
        QTest::newRow("placeholders, pause model") << u"ZI4DadUsb"_s << QList<int>{2, 3} << none << none
                                                   << QList<int>{0, 1, 3, 4, 5};
        QTest::newRow("placeholders, other model") << u"KQ5"_s << QList<int>{2, 3} << none << none
                                                   << QList<int>{0, 1, 2, 3, 4, 5};
    }
    void narrowing()
    {
        QFETCH(QString, className);
        QFETCH(QList<int>, placeholders);
        QFETCH(std::optional<QDateTime>, start);
        QFETCH(std::optional<QDateTime>, end);
        QFETCH(QList<int>, kept);
        // The temperatures 1 to 6 serve as labels: record i holds i + 1, so a kept record can be
        // recognised by its value.
        const DevicePtr d = recording(u"N"_s, {1, 2, 3, 4, 5, 6}, {}, className);
        // Records 2 and 3 are paused: 2 a placeholder, 3 the marker that counts the pause.
        for (int i : placeholders)
            d->RecordList[i].PauseFlagBit = 1;
        // The last index given becomes the marker; the ones before it remain plain placeholders.
        if (placeholders.size() > 1)
            d->RecordList[placeholders.last()].numberOfPauseBit = 1;
        const DeviceDataRecordList list = ExportRecords::narrow(*d, start, end);
        QList<int> got;
        // Turns a temperature back into its record index: 4.0 gives index 3.
        for (const DeviceDataRecord &r : list)
            got << int(std::lround(*r.Temperature)) - 1;
        QCOMPARE(got, kept);
        // The count is obtained by a separate call and has to agree with the list for the same
        // bounds.
        QCOMPARE(ExportRecords::narrowedCount(*d, start, end), kept.size());
    }

    // A narrowed export describes the records it lists: the copy's figures are recomputed
    // over them, the copy keeps its whole list, and the page's reading is left alone.
    void recomputedStatistics()
    {
        // at(1) to at(3) covers 9, 4 and 5, so the copy's extremes become 9 and 4. The values
        // outside, 1 and 30, would show up if the whole list were used.
        const DevicePtr page = recording(u"R"_s, {1, 9, 4, 5, 30});
        page->parseShadowDataAgain(false);
        const DevicePtr copy = ExportRecords::workingCopy(*page);
        ExportRecords::recomputeStatistics(*copy, ExportRecords::narrow(*page, at(1), at(3)));
        QCOMPARE(copy->statistics->MaxTemp, std::optional<float>(9.0f));
        QCOMPARE(copy->statistics->MinTemp, std::optional<float>(4.0f));
        // Still five records: narrowing affects the figures, not the copy's own list.
        QCOMPARE(copy->RecordList.size(), 5);
        QCOMPARE(page->statistics->MaxTemp, std::optional<float>(30.0f));
    }

    // Every format, filtered and not, for one reading and (the spreadsheet only) several,
    // read back with readers that share nothing with the writers.
    void exportTable_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<int>("readings");
        // 0 is PDF, 1 the spreadsheet, 2 ACVN and 3 CSF. Four formats, whole and filtered, give
        // eight rows; the spreadsheet adds two with three readings.
        for (int format : {0, 1, 2, 3}) {
            for (bool filtered : {false, true}) {
                const QString type = ExportFormats::typeText(ExportFormat(format));
                QTest::addRow("%s %s", qPrintable(type), filtered ? "filtered" : "whole") << format << filtered << 1;
                if (format == 1)
                    QTest::addRow("%s %s, several", qPrintable(type), filtered ? "filtered" : "whole")
                        << format << filtered << 3;
            }
        }
    }
    void exportTable()
    {
        QFETCH(int, format);
        QFETCH(bool, filtered);
        QFETCH(int, readings);
        StoreTestProfile profile;
        QVUserManager::shareInstance()->reload();
        QVERIFY(QVUserManager::shareInstance()->setFdaEnable(true));
        QList<DevicePtr> shown;
        for (int i = 0; i < readings; ++i) {
            // Sixty records for each reading, with distinct serials, so that several readings can
            // be told apart in one workbook.
            DevicePtr d = wave(u"E%1"_s.arg(i), 60, i);
            d->logName = u"reading-%1"_s.arg(i);
            d->config->TravelNum = u"T1"_s;
            d->parseShadowDataAgain(false);
            shown << d;
        }
        // The archive of the first reading before the export. Comparing it again afterwards shows
        // that the export worked on a copy and did not change what the page holds.
        const QByteArray before = Device::archivedData(*shown.first());
        QTemporaryDir dir;
        const QString ext = ExportFormats::extension(ExportFormat(format));
        const QString path = dir.filePath(u"out."_s + ext);

        ExportRecorder recorder;
        ExportWindows windows(recorder, path);
        ShownReadings page(shown, filtered);
        page.action.exportData(quint64(format));

        QCOMPARE(recorder.alerts, QStringList{u"保存成功"_s});
        QVERIFY(QFile::exists(path));
        // The progress window can close before the worker has returned, so the pool is drained
        // before the folder is searched.
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(leftovers(dir.path()), QStringList());
        QCOMPARE(Device::archivedData(*shown.first()), before);

        // Both bounds count, so 10 to 29 makes 29 - 10 + 1 = 20 records.
        const int expected = filtered ? 20 : 60; // minutes 10 to 29
        switch (format) {
        case 0: {
            const QString text = PdfInspection::text(path);
            QVERIFY2(text.contains(u"SN-E0"_s), qPrintable(text.left(400)));
            // The heading for recalculated statistics appears only in a narrowed report.
            QCOMPARE(text.contains(u"统计信息(重新计算)"_s), filtered);
            // The record pages give each record's time of day.
            const auto timeOf = [](const QDateTime &t) { return t.toLocalTime().toString(u"HH:mm:ss"_s); };
            // at(29) is the last record inside the filter and at(9) the last one before it. The
            // first must be present either way, the second only without a filter.
            QVERIFY(text.contains(timeOf(at(29))));
            QCOMPARE(text.contains(timeOf(at(9))), !filtered);
            break;
        }
        case 1: {
            QString error;
            const std::optional<XlsxReader::Workbook> book = XlsxReader::read(path, &error);
            QVERIFY2(book, qPrintable(error));
            if (readings == 1) {
                QVERIFY(!book->sheets.isEmpty());
                const XlsxReader::Sheet &data = book->sheets.first();
                QStringList texts;
                for (const XlsxReader::Cell &cell : data.cells)
                    texts << cell.text;
                // The leading colons are needed: the local variable format hides the date function
                // of the same name.
                QCOMPARE(texts.contains(::format(at(9))), !filtered);
                QVERIFY(texts.contains(::format(at(29))));
            } else {
                // How several readings are spread over sheets is left open, so the cells of the
                // whole workbook are searched together. The line break after each cell keeps a
                // match from running across two cells.
                QVERIFY2(book->sheets.size() >= 1, qPrintable(book->sheetNames().join(u',')));
                QString all;
                for (const XlsxReader::Sheet &sheet : book->sheets)
                    for (const XlsxReader::Cell &cell : sheet.cells)
                        all += cell.text + u'\n';
                for (const DevicePtr &d : shown)
                    QVERIFY2(all.contains(*d->config->Serial), qPrintable(*d->config->Serial));
                QCOMPARE(all.contains(::format(at(9))), !filtered);
            }
            break;
        }
        case 2:
            // ACVN holds just the records in range: 20 when filtered, 60 otherwise.
            QCOMPARE(acvnRecordCount(path), qsizetype(expected));
            break;
        case 3: {
            QString error;
            const std::optional<QJsonValue> doc = QVCommonFileCreator::decodeCSFFile(path, &error);
            QVERIFY2(doc, qPrintable(error));
            // The data file always carries the whole reading.
            QCOMPARE(doc->toObject().value(u"Records"_s).toArray().size(), 60);
            break;
        }
        }

        const QList<UserLog> audit = exportEntries();
        // One export makes one entry, even with three readings, and the entry then names the first
        // of them.
        QCOMPARE(audit.size(), 1);
        QCOMPARE(audit.first().detail,
                 u"导出数据成功,导出格式%1,数据名称reading-0"_s.arg(ExportFormats::typeText(ExportFormat(format))));
        QCOMPARE(audit.first().type, std::optional<qint16>(1));
    }

    // What the export refuses before asking for a file, and what it does after a failure.
    void refusals_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("readings");
        QTest::addColumn<bool>("emptyRange");
        QTest::addColumn<QString>("message");
        QTest::newRow("several, PDF") << 0 << 2 << false << u"只允许一台设备数据导出 PDF"_s;
        QTest::newRow("several, CSF") << 3 << 2 << false << u"只允许一台设备数据导出 CSF"_s;
        QTest::newRow("empty range, ACVN") << 2 << 1 << true << u"没有数据"_s;
        // The spreadsheet takes several readings, so here the empty range is the only ground for
        // refusing.
        QTest::newRow("empty range, several") << 1 << 2 << true << u"没有数据"_s;
    }
    void refusals()
    {
        QFETCH(int, format);
        QFETCH(int, readings);
        QFETCH(bool, emptyRange);
        QFETCH(QString, message);
        StoreTestProfile profile;
        QVUserManager::shareInstance()->reload();
        QVERIFY(QVUserManager::shareInstance()->setFdaEnable(true));
        QList<DevicePtr> shown;
        for (int i = 0; i < readings; ++i)
            shown << wave(u"F%1"_s.arg(i), 10);
        QTemporaryDir dir;
        ExportRecorder recorder;
        ExportWindows windows(recorder, dir.filePath(u"out"_s));
        ShownReadings page(shown, false);
        // The readings have ten records, and this range starts long after them, so nothing is left
        // to export.
        if (emptyRange)
            page.graph.filterData(at(100), at(200));
        page.action.exportData(quint64(format));
        QCOMPARE(recorder.alerts, QStringList{message});
        // Refused before the save dialog: the user is not asked for a file that would never be
        // written, the folder stays empty and nothing is audited.
        QCOMPARE(recorder.pathsAsked, 0);
        QVERIFY(QDir(dir.path()).isEmpty());
        QVERIFY(exportEntries().isEmpty());
    }

    // Uses exportAction(), the step before a format is picked, where a reading without records
    // already ends in the alert.
    void withoutRecordsNoChooser()
    {
        ExportRecorder recorder;
        ExportWindows windows(recorder, QString());
        ShownReadings page({recording(u"X"_s, {})}, false);
        page.action.exportAction();
        QCOMPARE(recorder.alerts, QStringList{u"没有数据"_s});
    }

    // Cancelling the save dialog writes nothing and audits nothing.
    void saveDialogCancelled()
    {
        StoreTestProfile profile;
        QVUserManager::shareInstance()->reload();
        QVERIFY(QVUserManager::shareInstance()->setFdaEnable(true));
        ExportRecorder recorder;
        ExportWindows windows(recorder, QString());
        ShownReadings page({wave(u"C"_s, 10)}, false);
        page.action.exportData(0);
        // The dialog was reached once, so the missing alert and audit entry come from dismissing
        // it and not from an earlier refusal.
        QCOMPARE(recorder.pathsAsked, 1);
        QCOMPARE(recorder.alerts, QStringList());
        QVERIFY(exportEntries().isEmpty());
    }

    // A destination the user may not write: "保存失败" with the reason, audited as failed,
    // and the earlier file there as it was.
    void readOnlyDestination()
    {
        StoreTestProfile profile;
        QVUserManager::shareInstance()->reload();
        QVERIFY(QVUserManager::shareInstance()->setFdaEnable(true));
        QTemporaryDir dir;
        const QString path = dir.filePath(u"kept.acvn"_s);
        {
            // The inner scope closes the file, which flushes its content before the folder is
            // locked.
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        // Locks the folder rather than the file, because creating a partial file or renaming one
        // into place needs write access to the folder.
        QVERIFY(setWritable(dir.path(), false));
        ExportRecorder recorder;
        ExportWindows windows(recorder, path);
        const DevicePtr d = wave(u"RO"_s, 10);
        d->logName = u"ro"_s;
        ShownReadings page({d}, false);
        page.action.exportData(2);
        // Unlocked before the checks: a failing check leaves the function at once, and the
        // temporary folder could then not be removed.
        QVERIFY(setWritable(dir.path(), true));
        QCOMPARE(recorder.alerts.size(), 1);
        // Only the beginning is fixed; the reason after it comes from the system and differs
        // between an ordinary user and the superuser.
        QVERIFY2(recorder.alerts.first().startsWith(u"保存失败"_s), qPrintable(recorder.alerts.first()));
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("earlier"));
        const QList<UserLog> audit = exportEntries();
        QCOMPARE(audit.size(), 1);
        QCOMPARE(audit.first().detail, u"导出数据失败,导出格式ACVN,数据名称ro"_s);
    }

    // A cancel that comes before the file is complete leaves no file and no partial one,
    // and keeps an earlier file; once the file is being moved into place it is too late.
    void cancelSettlesOnce()
    {
        StoreTestProfile profile;
        QTemporaryDir dir;
        const QString path = dir.filePath(u"c.csf"_s);
        ExportRequest request;
        request.format = ExportFormat::Csf;
        request.destination = path;
        request.device = ExportRecords::workingCopy(*wave(u"K"_s, 10));
        ExportCancel cancel;
        // Cancelling and committing exclude each other and the first call wins. Here the cancel
        // comes first, so beginCommit() is refused and the job ends as Cancelled.
        QVERIFY(cancel.cancel());
        QVERIFY(!cancel.beginCommit());
        QCOMPARE(ExportJob::run(request, cancel).result, ExportOutcome::Result::Cancelled);
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

        ExportCancel committed;
        QVERIFY(committed.beginCommit());
        QVERIFY(!committed.cancel());
        // The commit was claimed before the run, and the job must still write the file. The same
        // request is used again, so the cancelled run must have left it usable.
        QCOMPARE(ExportJob::run(request, committed).result, ExportOutcome::Result::Written);
        QVERIFY(QFile::exists(path));
    }

    // Cancelling the progress window of a long export: no message, no audit entry, and once
    // the worker has finished, no file.
    void progressCancelled()
    {
        StoreTestProfile profile;
        QVUserManager::shareInstance()->reload();
        QVERIFY(QVUserManager::shareInstance()->setFdaEnable(true));
        QTemporaryDir dir;
        const QString path = dir.filePath(u"long.pdf"_s);
        ExportRecorder recorder;
        // Must be set before exportData(), as the progress window is handled inside that call.
        recorder.cancelProgress = true;
        ExportWindows windows(recorder, path);
        // 40000 records keep the worker busy long enough for the click on cancel to come before
        // the report is complete.
        ShownReadings page({wave(u"L"_s, 40000)}, false);
        QSignalSpy finished(&page.action, &DeviceExportAction::exportFinished);
        page.action.exportData(0);
        // The signal has been emitted once by the time exportData() returns, although the export
        // was cancelled.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(recorder.alerts, QStringList());
        // The cancelled worker may still be running and cleaning up, so the folder is checked only
        // after it has ended.
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(exportEntries().isEmpty());
    }

    // A disk that fills up under a writer: the export fails naming the user's file and the
    // system's reason, leaves nothing of its own, keeps an earlier file, and the program
    // goes on (the PDF library reports its failures by exception, on the export's worker).
    void fullDisk_data()
    {
        QTest::addColumn<int>("format");
        for (int format : {0, 1, 2, 3})
            QTest::newRow(qPrintable(ExportFormats::typeText(ExportFormat(format)))) << format;
    }
    void fullDisk()
    {
        QFETCH(int, format);
        StoreTestProfile profile;
        FullDisk disk;
        QVERIFY(disk.isValid());
        const QString path = disk.filePath(u"冷库 7."_s + ExportFormats::extension(ExportFormat(format)));
        {
            // Written while there is still room; after fill() this content could no longer be
            // stored.
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        disk.fill();
        ExportRequest request;
        request.format = ExportFormat(format);
        request.destination = path;
        request.device = ExportRecords::workingCopy(*wave(u"D"_s, 2000));
        ExportCancel cancel;
        ExportOutcome outcome;
        {
            // Limited to the run, so that the checks below execute outside the scope.
            FullDisk::Scope full(disk);
            outcome = ExportJob::run(request, cancel);
        }
        QCOMPARE(outcome.result, ExportOutcome::Result::Failed);
        // The message must carry the path the user chose and not the partial name, which would
        // mean nothing to them.
        QVERIFY2(outcome.error.contains(path), qPrintable(outcome.error));
        QVERIFY2(!outcome.error.contains(u".part"_s), qPrintable(outcome.error));
        // Letter case is ignored because writers may word the system's reason with different
        // capitals.
        QVERIFY2(outcome.error.contains(disk.reason(), Qt::CaseInsensitive), qPrintable(outcome.error + u" / "_s + disk.reason()));
        QCOMPARE(leftovers(disk.path()), QStringList());
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("earlier"));
    }

    // The report prints the name the user chose, not the one it was written under first.
    void footerNamesTheDestination()
    {
        StoreTestProfile profile;
        QTemporaryDir dir;
        // The job writes under a partial name first, so the footer must take its text from the
        // destination. The blank and the Chinese characters have to come through unchanged.
        const QString path = dir.filePath(u"Trip-12 冷链.pdf"_s);
        ExportRequest request;
        request.format = ExportFormat::Pdf;
        request.destination = path;
        request.device = ExportRecords::workingCopy(*wave(u"N"_s, 30));
        ExportCancel cancel;
        QCOMPARE(ExportJob::run(request, cancel).result, ExportOutcome::Result::Written);
        const QString text = PdfInspection::text(path);
        QVERIFY2(text.contains(u"文件名:Trip-12 冷链.pdf"_s), qPrintable(text.right(300)));
        QVERIFY2(!text.contains(u".part"_s), qPrintable(text.right(300)));
    }

    // Every name the file system takes is exported under it, up to 255 bytes.
    void longestNames_data()
    {
        QTest::addColumn<int>("format");
        for (int format : {0, 1, 2, 3})
            QTest::newRow(qPrintable(ExportFormats::typeText(ExportFormat(format)))) << format;
    }
    void longestNames()
    {
        QFETCH(int, format);
        StoreTestProfile profile;
        QTemporaryDir dir;
        const QString ext = ExportFormats::extension(ExportFormat(format));
        // 255 bytes in UTF-8: three-byte characters and ASCII.
        QString name = QString(60, QChar(0x51B7)) + u"."_s + ext;
        // Sixty characters of three bytes make 180; with a point and a three-letter extension that
        // is 184, so 71 letters are added. An ASCII letter adds one byte, which is why 255 is met
        // exactly.
        while (name.toUtf8().size() < 255)
            name.prepend(u'a');
        QCOMPARE(name.toUtf8().size(), 255);
        const QString path = dir.filePath(name);
        ExportRequest request;
        request.format = ExportFormat(format);
        request.destination = path;
        request.device = ExportRecords::workingCopy(*wave(u"L"_s, 30));
        ExportCancel cancel;
        // The name already fills the limit, so a partial name made by just lengthening it would be
        // refused by the file system.
        const ExportOutcome outcome = ExportJob::run(request, cancel);
        QVERIFY2(outcome.result == ExportOutcome::Result::Written, qPrintable(outcome.error));
        QVERIFY(QFile::exists(path));
        QCOMPARE(leftovers(dir.path()), QStringList());
    }

    // The proposed name is one path component whatever the logger says: it stays in the
    // folder it is proposed in.
    void proposedNameStaysInItsFolder_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("trip");
        QTest::addColumn<QString>("logName");
        QTest::newRow("climbing trip") << u"SN1"_s << u"../../etc"_s << QString();
        QTest::newRow("climbing serial") << u"../.."_s << u"7"_s << QString();
        QTest::newRow("slash in the data set's name") << u"SN1"_s << u"7"_s << u"a/../../b"_s;
        // Neither field offers anything but dots and the trip is empty, yet the name must not come
        // out empty.
        QTest::newRow("dots alone") << u".."_s << QString() << u".."_s;
        QTest::newRow("climbing serial and trip") << u"../../A1B2"_s << u"../../trip"_s << QString();
        QTest::newRow("hidden data set name") << u"SN1"_s << u"7"_s << u".profile"_s;
    }
    void proposedNameStaysInItsFolder()
    {
        QFETCH(QString, serial);
        QFETCH(QString, trip);
        QFETCH(QString, logName);
        const DevicePtr d = recording(u"P"_s, {1});
        d->config->Serial = serial;
        d->config->TravelNum = trip;
        // Left alone when the column is empty, so those rows build the name from serial and trip
        // instead.
        if (!logName.isEmpty())
            d->logName = logName;
        const QString name = DeviceExportAction::proposedName(*d);
        QVERIFY2(!name.isEmpty(), qPrintable(name));
        QVERIFY2(!name.contains(u'/'), qPrintable(name));
        // A name starting with a dot is hidden from the user who saved it.
        QVERIFY2(!name.startsWith(u'.'), qPrintable(name));
        // Stricter than the folder check needs: two dots in a row are refused even inside a longer
        // name.
        QVERIFY2(!name.contains(u".."_s), qPrintable(name));
        const QString folder = u"/home/u/Documents"_s;
        // cleanPath() resolves ".." in the text alone, so the folder need not exist. If the name
        // could climb, the parent of the result would be another folder.
        QCOMPARE(QFileInfo(QDir::cleanPath(QDir(folder).filePath(name + u".pdf"_s))).absolutePath(), folder);
    }

    // The name is the serial and the trip number joined by an underscore, "SN-P" and "42" giving
    // "SN-P_42". Once the data set has a name of its own, that name is used alone.
    void proposedName()
    {
        const DevicePtr d = recording(u"P"_s, {1});
        d->config->TravelNum = u"42"_s;
        QCOMPARE(DeviceExportAction::proposedName(*d), u"SN-P_42"_s);
        d->logName = u"trip"_s;
        QCOMPARE(DeviceExportAction::proposedName(*d), u"trip"_s);
    }
};

// The moc output follows here because the class with Q_OBJECT is defined in this source file and
// not in a header.
CORVANE_TEST_MAIN(TestDeviceExport)
#include "tst_deviceexport.moc"
