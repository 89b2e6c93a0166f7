// The data files of a reading of 100,000 records. CSF: encoding a JSON text into a file and
// decoding a file into its JSON text, each against a bare zlib deflate / inflate of the same
// text (the container's own work: zip member, complement, header, CRC, counting what the
// text holds; target at most twice the bare figure; each pair taking turns, best of
// several), and the whole export and import of the reading beside them. ACVN: the reading
// written and read back. The largest data set's files, naming a reading stored here, imported
// with the comparison that tells them from other files claiming its id (below).
//
// Small CSF files whose documents hold far more than any reading (tens of millions of
// values packed a thousand to one, texts of hundreds of megabytes, records of many members)
// are imported as the history page imports a file, each in a fresh process ("--import
// <file> refuse|accept"), against importing the valid file of 100,000 records the same way:
// refusing one may take at most a tenth of that import's time and a quarter of its peak
// memory. The largest document the bounds still let through (as many records as a data set
// may hold, each with as many values, as long texts and as much whitespace as the bounds
// allow) is imported beside them: at most ten times the valid import's time and memory, for
// five times its records. A file refused only at a bound of the whole document (one record
// too many) is read about as far as that one, and is held to a tenth of its import. The
// costliest files the bounds accept in under a megabyte (100,000 audit entries each in a
// session of its own; records whose numbers lie halfway between two doubles, written with
// every digit the bounds allow; 100,000 signatures and audit entries listed before the
// records) are imported beside the valid one, taking turns: each at most five times its time.
// The largest data set's file in local time with one record moved, naming a reading stored
// here, is imported beside the valid one by the wall clock: at most five times its time per
// record.
//
// Every time is wall time to the work's last effect (an import's is its own audit entry,
// committed after its signatures and entries, which the store's thread writes), the best of
// several runs taking turns with their baseline; the CPU time of the process is printed
// beside the imports' as a second figure.
#include "BenchSupport.h"

#include "devices/DataSetSummary.h"
#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/AuditCodes.h"
#include "foundation/Constants.h"
#include "foundation/dates/RecordingClock.h"
#include "foundation/model/DeviceLabelModel.h"
#include "foundation/store/LocalStore.h"
#include "reports/files/AcvnFile.h"
#include "reports/files/QVCommonFileCreator.h"
#include "reports/files/ReadingFingerprint.h"
#include "support/ZoneScope.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int RecordCount = 100'000;
constexpr int Runs = 5;
constexpr double TargetRatio = 2.0;

std::shared_ptr<Device> makeReading(int recordCount = RecordCount)
{
    std::shared_ptr<Device> device = DeviceClasses::create(QStringLiteral("KQ51H"));
    device->config->Serial = QStringLiteral("EF12345678");
    device->config->Interval = 60;
    device->config->TempAlarmHigh1 = 8.0;
    device->config->TempAlarmLow1 = 2.0;
    device->logid = QStringLiteral("bench");
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
    device->RecordList.reserve(recordCount);
    for (int i = 0; i < recordCount; ++i) {
        DeviceDataRecord record;
        record.date = start.addSecs(60LL * i);
        record.Temperature = 2.0f + float(i % 61) / 10.0f;
        record.Humidity = 40.0f + float(i % 200) / 10.0f;
        record.SignBit = i % 500 == 0 ? 1 : 0;
        record.PauseBit = 0;
        record.StopBit = i == recordCount - 1 ? 1 : 0;
        record.lightSymbolBit = 0;
        record.shakeSymbolBit = 0;
        device->RecordList.append(record);
    }
    device->statistics->StartRecordTime = start;
    device->statistics->StopRecordTime = device->RecordList.constLast().date;
    device->statistics->RecordCount = recordCount;
    return device;
}

// Best wall time of `Runs` runs of `work`, for the figures without a baseline.
double bestMs(const std::function<void()> &work)
{
    return Bench::best(Runs, work).wallMs;
}

bool ratio(const char *figure, double value, double baseline, double limit = TargetRatio)
{
    Bench::figure(figure, value / baseline, "ratio");
    return Bench::target(figure, value / baseline, limit);
}

constexpr int ImportRuns = 3;
constexpr double RefusalTimeRatio = 0.1;
constexpr double RefusalMemoryRatio = 0.25;
constexpr double LargestAcceptedRatio = 10.0;
constexpr double TotalRefusalRatio = 0.1;

// A document of the file's model with `body` for its records, repeated to `bytes` of text.
QByteArray floodText(const QByteArray &head, const QByteArray &piece, const QByteArray &last, const QByteArray &tail,
                     qint64 bytes)
{
    QByteArray text = QByteArrayLiteral(R"({"Device": {"Model": 4116, "SerialNum": "EF12345678"}, )") + head;
    text.reserve(qsizetype(bytes) + head.size() + 128);
    while (text.size() < bytes)
        text += piece;
    return text + last + tail;
}

struct HostileDocument
{
    const char *figure;
    QByteArray text;
    // Refused only at a bound of the whole document (records, values), which takes reading
    // about as much text as the largest document accepted: measured against that one.
    bool atTotal = false;
};

QList<HostileDocument> hostileDocuments()
{
    constexpr qint64 mib = 1024 * 1024;
    const QByteArray records = QByteArrayLiteral(R"("Records": [)");
    const QByteArray smallArrays = records + QByteArray("[0],").repeated(280'000) + "[0]], ";
    QByteArray fifteenMembers = "{";
    for (int i = 0; i < 15; ++i)
        fifteenMembers += (i ? ", \"P" : "\"P") + QByteArray::number(i) + "\": 0";
    fifteenMembers += "}";
    const QByteArray zeros = "[" + QByteArray("0,").repeated(30) + "0]";
    const QByteArray realRecord = R"({"Id": 1, "Time": "2026-03-01T08:00:00", "P1": 5.5, "P2": 40, "Mark": 0})";
    return {
        {"csf_refuse_48mb_of_numbers", floodText(records, "0,", "0", "]}", 48 * mib)},
        {"csf_refuse_48mb_of_empty_records", floodText(records, "{},", "{}", "]}", 48 * mib)},
        {"csf_refuse_48mb_of_empty_arrays", floodText(records, "[],", "[]", "]}", 48 * mib)},
        {"csf_refuse_48mb_of_members", floodText(records + "{", R"("P1": 0, )", R"("P1": 0)", "}]}", 48 * mib)},
        {"csf_refuse_48mb_of_nesting", floodText(R"("Records": )", "[", "", "", 48 * mib)},
        {"csf_refuse_480mb_of_padding", floodText(R"("Records": [])", QByteArray(4096, ' '), "", "}", 480 * mib)},
        // Cheap arrays first, then one text as long as the document may be.
        {"csf_refuse_200mb_text_after_280k_arrays",
         floodText(smallArrays + R"("Parameter": {"TravelDesc": ")", QByteArray(4096, 'x'), "", "\"}}", 200 * mib)},
        {"csf_refuse_100k_entries_of_4500_byte_texts",
         floodText(R"("Parameter": {"Logs": [)", R"({"Details": ")" + QByteArray(4500, 'x') + "\"}, ", "{}",
                   "]}}", 100'000 * 4520)},
        {"csf_refuse_500k_records_of_15_members",
         floodText(records, fifteenMembers + ",", fifteenMembers, "]}", (fifteenMembers.size() + 1) * 500'000), true},
        {"csf_refuse_599k_arrays_of_31_zeros",
         floodText(records, zeros + ",", zeros, "]}", (zeros.size() + 1) * 599'000), true},
        {"csf_refuse_500001_records",
         floodText(records, realRecord + ",", realRecord, "]}", (realRecord.size() + 1) * 500'000), true},
    };
}

// The most the bounds let through: as many records as a data set may hold, each with as many
// values as their share allows (the format's nine members and two more), the texts taking
// their whole share and whitespace filling the text up to its bound.
QByteArray largestAcceptedText()
{
    const CsfLimits limits;
    const qint64 records = limits.maxRecords;
    // Records hold the values; the sections take a few hundred of the allowance.
    const qint64 budget = limits.valueAllowance + limits.valuesPerRecord * records - 1000;
    const qint64 valuesEach = budget / records; // "{", two per member, the comma between
    const qint64 members = (valuesEach - 1) / 2;
    // Texts: the member names and the time, the two added members' values filling the share.
    const qint64 textShare = (limits.maxStringTotal - 4096) / records;
    QByteArray names;
    for (qint64 m = 9; m < members; ++m)
        names += "X" + QByteArray::number(m);
    const qint64 fixedText = 29 + 19 + names.size();
    const qint64 fill = std::max<qint64>(0, (textShare - fixedText) / std::max<qint64>(1, members - 9));
    const qint64 byteShare = (limits.maxDocumentBytes - 4096) / records;

    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
    QByteArray text = QByteArrayLiteral(R"({"Device": {"Model": 4116, "SerialNum": "EF12345678"}, "Records": [)");
    text.reserve(qsizetype(limits.maxDocumentBytes));
    for (qint64 i = 0; i < records; ++i) {
        const qsizetype recordStart = text.size();
        text += i ? ",\n{" : "\n{";
        text += R"("Id": )" + QByteArray::number(i + 1) + R"(, "Time": ")"
                + start.addSecs(60 * i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1()
                + R"(", "P1": 5.5, "P2": 40.5, "Mark": 0, "Pause": 0, "Stop": 0, "Lux": 0, "Acc": 0)";
        for (qint64 m = 9; m < members; ++m)
            text += ", \"X" + QByteArray::number(m) + "\": \"" + QByteArray(fill, 'x') + '"';
        // Whitespace before the closing bracket, within what may stand between two tokens.
        const qsizetype pad = std::clamp<qsizetype>(qsizetype(byteShare) - (text.size() - recordStart) - 1, 0,
                                                     qsizetype(limits.maxGapBytes));
        text += QByteArray(pad, ' ') + "}";
    }
    return text + "]}";
}

// The costliest files the bounds accept in under a megabyte, each beside a valid reading's
// few records: as many audit entries as a file may carry, each in a session of its own; as
// many records as the document's bytes allow, each value a number exactly halfway between two
// doubles written with as many digits as may stand between two tokens (the reader must
// compare every digit to round it); and as many signatures and audit entries as a file may
// carry, listed before the records. Each is held to five times the valid import's time,
// measured beside it.
constexpr double CostliestAcceptedRatio = 5.0;
constexpr int CostliestRuns = 5;

QByteArray someRecords(int count)
{
    QByteArray text = QByteArrayLiteral(R"("Records": [)");
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
    for (int i = 0; i < count; ++i) {
        text += (i ? ",\n" : "\n") + QByteArrayLiteral(R"({"Id": )") + QByteArray::number(i + 1)
                + R"(, "Time": ")" + start.addSecs(60 * i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1()
                + R"(", "P1": 5.5, "P2": 40.5, "Mark": 0})";
    }
    return text + "]";
}

QByteArray auditEntries(qint64 count, bool sessionEach)
{
    QByteArray text = QByteArrayLiteral(R"("Logs": [)");
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
    for (qint64 i = 0; i < count; ++i) {
        text += (i ? ",\n" : "\n") + QByteArrayLiteral(R"({"CreatedAt": ")")
                + start.addSecs(i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1()
                + R"(", "TimeZone": "UTC +01:00", "Details": "entry )" + QByteArray::number(i)
                + R"(", "Username": "qa", "opttype": 18, "type": 1)";
        if (sessionEach)
            text += R"(, "loginid": "session-)" + QByteArray::number(i) + '"';
        text += "}";
    }
    return text + "]";
}

QByteArray signatures(qint64 count)
{
    QByteArray text = QByteArrayLiteral(R"("Signs": [)");
    const QDateTime start(QDate(2026, 3, 2), QTime(8, 0));
    for (qint64 i = 0; i < count; ++i) {
        text += (i ? ",\n" : "\n") + QByteArrayLiteral(R"({"Time": ")")
                + start.addSecs(i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1()
                + R"(", "Meaning": "审核", "Username": "qa)" + QByteArray::number(i % 50)
                + R"(", "Fullname": "QA", "Index": )" + QByteArray::number(i) + "}";
    }
    return text + "]";
}

const QByteArray kCostlyHead = QByteArrayLiteral(R"({"Device": {"Model": 4116, "SerialNum": "EF12345678"}, )");

QByteArray oneEntrySessionsText()
{
    const CsfLimits limits;
    return kCostlyHead + R"("Parameter": {"logid": "costly-sessions", "Interval": 60, )"
           + auditEntries(limits.maxListEntries, true) + "}, " + someRecords(10) + "}";
}

// 5.5 + 2^-51, halfway between 5.5 and the next double, then zeros up to the gap's bound.
QByteArray halfwayNumbersText()
{
    const CsfLimits limits;
    QByteArray number = QByteArrayLiteral("5.5000000000000004440892098500626161694526672363281250");
    number += QByteArray(limits.maxGapBytes - 2 - number.size(), '0');
    QByteArray text = kCostlyHead + R"("Parameter": {"logid": "costly-numbers", "Interval": 60}, "Records": [)";
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
    const qint64 budget = limits.maxDocumentBytes - 4096;
    for (qint64 i = 0; i < limits.maxRecords; ++i) {
        const QByteArray record = (i ? ",\n" : "\n") + QByteArrayLiteral(R"({"Time": ")")
                                  + start.addSecs(60 * i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1()
                                  + R"(", "P1": )" + number + R"(, "P2": )" + number + "}";
        if (text.size() + record.size() > budget)
            break;
        text += record;
    }
    return text + "]}";
}

// As many records as a data set holds, each value halfway between two doubles with the fewest
// digits that make it so: the most such numbers a file may carry.
QByteArray halfwayRecordsText()
{
    const CsfLimits limits;
    const QByteArray number = QByteArrayLiteral("5.500000000000000444089209850062616169452667236328125");
    QByteArray text = kCostlyHead + R"("Parameter": {"logid": "costly-records", "Interval": 60}, "Records": [)";
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
    for (qint64 i = 0; i < limits.maxRecords; ++i) {
        text += (i ? ",\n" : "\n") + QByteArrayLiteral(R"({"Time": ")")
                + start.addSecs(60 * i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + R"(", "P1": )"
                + number + R"(, "P2": )" + number + "}";
    }
    return text + "]}";
}

// As many records as the valid file (the bound of a list's entries), every number of every
// record (the identifier, both values and the five flags) halfway between two doubles, its
// digits padded with zeros as far as the document's bound allows: the reader compares every
// digit of every number to round it.
QByteArray halfwayEveryFieldText()
{
    const CsfLimits limits;
    constexpr int kNumbersPerRecord = 8;
    const qint64 records = limits.maxListEntries;
    // What a record takes besides its numbers: member names, time, punctuation.
    constexpr qint64 kRecordFrame = 140;
    const qint64 each = std::min<qint64>(limits.maxGapBytes - 2,
                                         ((limits.maxDocumentBytes - 8192) / records - kRecordFrame) / kNumbersPerRecord);
    QByteArray number = QByteArrayLiteral("5.500000000000000444089209850062616169452667236328125");
    number += QByteArray(std::max<qsizetype>(0, qsizetype(each) - number.size()), '0');
    QByteArray text = kCostlyHead + R"("Parameter": {"logid": "costly-every-field", "Interval": 60}, "Records": [)";
    text.reserve(qsizetype(records * (kRecordFrame + kNumbersPerRecord * each)));
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
    for (qint64 i = 0; i < records; ++i) {
        text += (i ? ",\n" : "\n") + QByteArrayLiteral(R"({"Id": )") + number + R"(, "Time": ")"
                + start.addSecs(60 * i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + '"';
        for (const char *member : {"P1", "P2", "Mark", "Pause", "Stop", "Lux", "Acc"})
            text += QByteArray(", \"") + member + "\": " + number;
        text += "}";
    }
    return text + "]}";
}

// As many signatures and audit entries as a file may carry, every one of its own: its own
// signer, full name, meaning and second, its own user, detail, zone and second, listed
// before the records; with as many records as the valid file.
QByteArray distinctEntriesBeforeRecordsText()
{
    const CsfLimits limits;
    QByteArray text = kCostlyHead + R"("Parameter": {"logid": "costly-distinct-entries", "Interval": 60, "Signs": [)";
    const QDateTime start(QDate(2026, 3, 2), QTime(8, 0));
    for (qint64 i = 0; i < limits.maxListEntries; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += (i ? ",\n" : "\n") + QByteArrayLiteral(R"({"Time": ")")
                + start.addSecs(i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + R"(", "Meaning": "审核 )"
                + n + R"(", "Username": "signer)" + n + R"(", "Fullname": "Signer )" + n + R"(", "Index": )" + n + "}";
    }
    text += R"(], "Logs": [)";
    for (qint64 i = 0; i < limits.maxListEntries; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += (i ? ",\n" : "\n") + QByteArrayLiteral(R"({"CreatedAt": ")")
                + start.addSecs(-i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + R"(", "TimeZone": "UTC +0)"
                + QByteArray::number(i % 10) + R"(:00", "Details": "entry )" + n + R"(", "Username": "user)" + n
                + R"(", "opttype": 18, "type": 1, "loginid": "session"})";
    }
    return text + "]}, " + someRecords(RecordCount) + "}";
}

QByteArray entriesBeforeRecordsText()
{
    const CsfLimits limits;
    return kCostlyHead + R"("Parameter": {"logid": "costly-entries", "Interval": 60, )"
           + signatures(limits.maxListEntries) + ", " + auditEntries(limits.maxListEntries, false) + "}, "
           + someRecords(10) + "}";
}

// Peak memory above what is resident before `work`, in MiB.
double peakAboveMiB(const std::function<void()> &work)
{
    Bench::resetPeakMemory();
    const double before = Bench::residentMemoryMiB();
    work();
    return Bench::peakMemoryMiB() - before;
}

// One import in this fresh process, as the history page imports a file: read, decoded,
// turned into a reading, its entries and its audit entry stored. Prints "<wall ms> <cpu ms>
// <peak MiB>".
// With `keepIn`, the store is written into that folder and kept there, to compare what two
// builds store.
int importInThisProcess(const QString &path, bool expectRefusal, const QString &keepIn = {})
{
    QTemporaryDir dir;
    const QString store = QDir(keepIn.isEmpty() ? dir.path() : keepIn).filePath(QStringLiteral("database.db"));
    if (!LocalStore::shared().open(store)) {
        std::fprintf(stderr, "cannot open a store\n");
        return 1;
    }
    Bench::Timing timing;
    std::shared_ptr<Device> imported;
    QString error;
    const double peak = peakAboveMiB([&] {
        Bench::time(timing, [&] { imported = QVCommonFileCreator().importFile(path, &error); });
    });
    LocalStore::shared().close();
    if (expectRefusal == bool(imported)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path),
                     expectRefusal ? "was not refused" : qPrintable(QStringLiteral("was refused: ") + error));
        return 1;
    }
    Bench::printRun(timing, peak);
    return 0;
}

bool writeCsf(const QString &path, const QByteArray &text)
{
    const std::optional<QByteArray> file = QVCommonFileCreator::encodeCSFText(text);
    QFile out(path);
    return file && out.open(QIODevice::WriteOnly) && out.write(*file) == file->size() && out.flush();
}

bool importInFreshProcess(Bench::Timing &timing, double &peak, const QString &path, bool expectRefusal)
{
    return Bench::timeInFreshProcess(
        timing, {QStringLiteral("--import"), path, expectRefusal ? QStringLiteral("refuse") : QStringLiteral("accept")},
        &peak);
}

// The hostile files against the valid one, each import in a fresh process, taking turns.
bool refusals(const QString &folder, const QString &validPath)
{
    struct Side
    {
        Side(const char *name, QString file, bool total = false)
            : figure(name)
            , path(std::move(file))
            , fileBytes(QFileInfo(path).size())
            , atTotal(total)
        {
        }
        const char *figure;
        QString path;
        qint64 fileBytes;
        bool atTotal;
        Bench::Timing timing;
        double peak = 0;
    };
    QList<Side> hostile;
    for (const HostileDocument &document : hostileDocuments()) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(document.figure) + QStringLiteral(".csf"));
        if (!writeCsf(path, document.text)) {
            std::fprintf(stderr, "cannot write %s\n", document.figure);
            return false;
        }
        hostile.append(Side(document.figure, path, document.atTotal));
    }
    const QString acceptedPath = QDir(folder).filePath(QStringLiteral("accepted.csf"));
    if (!writeCsf(acceptedPath, largestAcceptedText()))
        return false;
    Side accepted("csf_largest_accepted", acceptedPath);
    Side valid("csf_import_100k_records_fresh", validPath);

    for (int run = 0; run < ImportRuns; ++run) {
        if (!importInFreshProcess(valid.timing, valid.peak, valid.path, false)
            || !importInFreshProcess(accepted.timing, accepted.peak, accepted.path, false))
            return false;
        for (Side &side : hostile) {
            if (!importInFreshProcess(side.timing, side.peak, side.path, true))
                return false;
        }
    }

    bool pass = true;
    Bench::figure("csf_import_100k_records_file_size", double(valid.fileBytes) / 1024.0, "KiB");
    Bench::figure("csf_import_100k_records_fresh", valid.timing.wallMs, "ms");
    Bench::figure("csf_import_100k_records_fresh_cpu", valid.timing.cpuMs, "ms");
    Bench::figure("csf_import_100k_records_fresh_peak_memory", valid.peak, "MiB");
    for (const Side &side : std::as_const(hostile)) {
        const QByteArray name(side.figure);
        Bench::figure((name + "_file_size").constData(), double(side.fileBytes) / 1024.0, "KiB");
        Bench::figure(name.constData(), side.timing.wallMs, "ms");
        Bench::figure((name + "_peak_memory").constData(), side.peak, "MiB");
        const Side &baseline = side.atTotal ? accepted : valid;
        const QByteArray against = side.atTotal ? "_largest_accepted" : "_valid_import";
        const double timeLimit = side.atTotal ? TotalRefusalRatio : RefusalTimeRatio;
        const double memoryLimit = side.atTotal ? TotalRefusalRatio : RefusalMemoryRatio;
        pass = ratio((name + "_to" + against).constData(), side.timing.wallMs, baseline.timing.wallMs, timeLimit)
               && pass;
        pass = ratio((name + "_peak_memory_to" + against).constData(), std::max(side.peak, 0.0), baseline.peak,
                     memoryLimit)
               && pass;
    }
    Bench::figure("csf_largest_accepted_file_size", double(accepted.fileBytes) / 1024.0, "KiB");
    Bench::figure(accepted.figure, accepted.timing.wallMs, "ms");
    Bench::figure("csf_largest_accepted_peak_memory", accepted.peak, "MiB");
    pass = ratio("csf_largest_accepted_to_valid_import", accepted.timing.wallMs, valid.timing.wallMs,
                 LargestAcceptedRatio)
           && pass;
    pass = ratio("csf_largest_accepted_peak_memory_to_valid_import", accepted.peak, valid.peak, LargestAcceptedRatio)
           && pass;
    return pass;
}

// The costliest accepted files, written into `folder`: their figures and paths.
struct Costly
{
    const char *figure;
    QString path;
    Bench::Timing timing;
};

std::optional<QList<Costly>> writeCostliest(const QString &folder, const QString &only = {})
{
    const QList<std::pair<const char *, QByteArray (*)()>> texts{
        {"csf_accepted_100k_one_entry_sessions", oneEntrySessionsText},
        {"csf_accepted_halfway_numbers", halfwayNumbersText},
        {"csf_accepted_500k_halfway_records", halfwayRecordsText},
        {"csf_accepted_entries_before_records", entriesBeforeRecordsText},
        {"csf_accepted_halfway_numbers_in_every_field", halfwayEveryFieldText},
        {"csf_accepted_distinct_entries_before_100k_records", distinctEntriesBeforeRecordsText}};
    QList<Costly> costly;
    for (const auto &[figure, text] : texts) {
        if (!only.isEmpty() && !QString::fromLatin1(figure).contains(only))
            continue;
        costly.append({figure, QDir(folder).filePath(QString::fromLatin1(figure) + QStringLiteral(".csf")), {}});
        if (!writeCsf(costly.last().path, text())) {
            std::fprintf(stderr, "cannot write %s\n", figure);
            return std::nullopt;
        }
    }
    return costly;
}

// The costliest accepted files against the valid one, each import in a fresh process, taking
// turns, best of several, by the wall time to the import's last store write.
bool costliestAccepted(const QString &folder, const QString &validPath, const QString &only = {})
{
    std::optional<QList<Costly>> costly = writeCostliest(folder, only);
    if (!costly)
        return false;
    Bench::Timing valid;
    double validPeak = 0;
    for (int run = 0; run < CostliestRuns; ++run) {
        if (!importInFreshProcess(valid, validPeak, validPath, false))
            return false;
        for (Costly &file : *costly) {
            double peak = 0;
            if (!importInFreshProcess(file.timing, peak, file.path, false))
                return false;
        }
    }
    bool pass = true;
    Bench::figure("csf_import_100k_records_fresh_beside_costliest", valid.wallMs, "ms");
    Bench::figure("csf_import_100k_records_fresh_beside_costliest_cpu", valid.cpuMs, "ms");
    for (const Costly &file : std::as_const(*costly)) {
        const QByteArray name(file.figure);
        Bench::figure((name + "_file_size").constData(), double(QFileInfo(file.path).size()) / 1024.0, "KiB");
        Bench::figure(name.constData(), file.timing.wallMs, "ms");
        Bench::figure((name + "_cpu").constData(), file.timing.cpuMs, "ms");
        pass = ratio((name + "_to_valid_import").constData(), file.timing.wallMs, valid.wallMs, CostliestAcceptedRatio)
               && pass;
    }
    return pass;
}

// The import of the largest data set's files (CSF and ACVN), whose id names a reading
// stored here: such a file is told apart from another file claiming that id by fetching and
// unarchiving the stored reading and comparing the two readings' fingerprints, on the
// importing thread. What that adds to the import (against the same import while the store
// holds nothing under the id) is held to twice what opening the stored reading takes by the
// wall clock (its archive, some 118 MiB, fetched from the store and unarchived): the fetch,
// the unarchiving and two fingerprints, nothing more. The sides take turns, best of three.
constexpr int LargestRecordCount = 500'000;
constexpr double ComparisonToOpeningRatio = 2.0;

bool storedReadingComparison(const QString &folder)
{
    const std::shared_ptr<Device> reading = makeReading(LargestRecordCount);
    reading->logid = QStringLiteral("bench-stored");
    // Signed elsewhere: an ACVN archive names its data set only in its signatures.
    auto signature = std::make_shared<DeviceLabelModel>();
    signature->logid = *reading->logid;
    signature->username = QStringLiteral("qa");
    signature->name = QStringLiteral("QA");
    signature->label = QStringLiteral("批准");
    signature->createTime = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    reading->deviceLabel = QList<std::shared_ptr<DeviceLabelModel>>{signature};
    const QString csf = QDir(folder).filePath(QStringLiteral("largest.csf"));
    const QString acvn = QDir(folder).filePath(QStringLiteral("largest.acvn"));
    if (!QVCommonFileCreator().exportCommonFile(csf, *reading) || !AcvnFile::exportAcvn(acvn, *reading, reading->RecordList)) {
        std::fprintf(stderr, "the largest reading's files were not written\n");
        return false;
    }
    // Without the reading in the store a file naming it takes an id of its own; with it, the
    // file is that reading.
    bool same = true;
    bool stored = false;
    const auto importCsf = [&] {
        const std::shared_ptr<Device> imported =
            QVCommonFileCreator().convertToModelWithDictionary(QVCommonFileCreator::decodeCSFFile(csf), nullptr);
        same = same && imported && (imported->logid == reading->logid) == stored;
    };
    const auto readAcvn = [&] {
        const std::shared_ptr<Device> read = AcvnFile::read(acvn);
        same = same && read && (read->logid == reading->logid) == stored;
    };
    const Bench::Timing csfAlone = Bench::best(3, importCsf);
    const Bench::Timing acvnAlone = Bench::best(3, readAcvn);
    stored = true;

    DeviceLog log;
    log.logid = *reading->logid;
    log.data = Device::archivedData(*reading);
    if (!LocalStore::shared().save(log)) {
        std::fprintf(stderr, "the largest reading was not stored\n");
        return false;
    }
    QByteArray fingerprint;
    const double fingerprintMs = bestMs([&] { fingerprint = ReadingFingerprint::of(*reading); });
    // Reading the stored reading as opening it does: its archive fetched from the store, then
    // unarchived. The comparison cannot do with less where no digest is kept beside it.
    qsizetype archiveBytes = 0;
    const auto openStored = [&] {
        const StoreFetch<std::optional<DeviceLog>> fetched =
            LocalStore::shared().findFirst<DeviceLog>(QStringLiteral("logid"), *reading->logid);
        same = fetched && fetched.value && Device::unarchive(fetched.value->data) && same;
        archiveBytes = fetched && fetched.value ? fetched.value->data.size() : 0;
    };
    Bench::Timing opening, csfCompared, acvnCompared;
    Bench::alternate(3, {{&opening, openStored}, {&csfCompared, importCsf}, {&acvnCompared, readAcvn}});
    if (!same)
        std::fprintf(stderr, "the largest reading's file was not taken for the stored reading, or without it for it\n");

    Bench::figure("reading_fingerprint_500k_records", fingerprintMs, "ms");
    Bench::figure("stored_reading_archive_size", double(archiveBytes) / 1048576.0, "MiB");
    Bench::figure("stored_reading_fetch_and_unarchive_500k_records", opening.wallMs, "ms");
    Bench::figure("csf_import_500k_records", csfAlone.wallMs, "ms");
    Bench::figure("csf_import_500k_records_of_a_stored_reading", csfCompared.wallMs, "ms");
    Bench::figure("acvn_read_500k_records", acvnAlone.wallMs, "ms");
    Bench::figure("acvn_read_500k_records_of_a_stored_reading", acvnCompared.wallMs, "ms");
    bool pass = ratio("csf_comparison_to_opening_stored", csfCompared.wallMs - csfAlone.wallMs, opening.wallMs,
                      ComparisonToOpeningRatio);
    pass = ratio("acvn_comparison_to_opening_stored", acvnCompared.wallMs - acvnAlone.wallMs, opening.wallMs,
                 ComparisonToOpeningRatio)
           && pass;
    return same && pass;
}

// Files of the largest data set written per record in Berlin's local time, across both
// changes of the year, naming a reading stored here (on its logger's clock, or kept in local
// time): one with one record moved an hour near its end (an offset more zones have had than a
// minute's), and one whose every record lies at an offset of its own from the stored instant
// (record i moved i seconds: as many runs of one offset as records). Each is another reading,
// told apart by the comparison of its wall clocks with the stored instants, which asks the
// zone database only about the zones that had the offsets the file shows (and, for a reading
// on its clock, by the digest kept beside it, without reading its archive). An import linear
// in the file's size whatever its offsets: its time per record held to five times the valid
// import's of 100,000 records, both by the wall clock, taking turns, best of three. Beside it
// the same file's import with nothing stored under its id, and the time as it stands against
// the valid import.
constexpr double MovedRecordPerRecordRatio = 5.0;

bool movedRecordsAgainstTheStoredReading(const QString &folder, const QString &validPath)
{
    const ZoneScope berlin("Europe/Berlin");
    const std::shared_ptr<Device> inLocalTime = makeReading(LargestRecordCount);
    inLocalTime->logid = QStringLiteral("bench-berlin");
    const QDateTime first(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);
    for (qsizetype i = 0; i < inLocalTime->RecordList.size(); ++i)
        inLocalTime->RecordList[i].date = first.addSecs(60 * i);
    inLocalTime->statistics->StartRecordTime = inLocalTime->RecordList.constFirst().date;
    inLocalTime->statistics->StopRecordTime = inLocalTime->RecordList.constLast().date;
    const std::shared_ptr<Device> onItsClock = inLocalTime->copy();
    onItsClock->readTimesOn(RecordingClock(3600));

    struct Shape
    {
        const char *figure;
        QString file;
    };
    QList<Shape> shapes;
    {
        const std::shared_ptr<Device> oneMoved = inLocalTime->copy();
        oneMoved->RecordList[oneMoved->RecordList.size() - 100].date =
            oneMoved->RecordList.at(oneMoved->RecordList.size() - 100).date->addSecs(3600);
        // Record i moved i seconds: the order stays, the offsets all differ.
        const std::shared_ptr<Device> everyMoved = inLocalTime->copy();
        for (qsizetype i = 0; i < everyMoved->RecordList.size(); ++i)
            everyMoved->RecordList[i].date = everyMoved->RecordList.at(i).date->addSecs(i);
        everyMoved->statistics->StartRecordTime = everyMoved->RecordList.constFirst().date;
        everyMoved->statistics->StopRecordTime = everyMoved->RecordList.constLast().date;
        QTemporaryDir dir;
        bool written = bool(LocalStore::shared().open(dir.filePath(QStringLiteral("database.db"))));
        for (const auto &[figure, name, reading] :
             {std::tuple{"one_moved_record", QStringLiteral("berlin-moved.csf"), oneMoved},
              std::tuple{"every_record_its_own_offset", QStringLiteral("berlin-every-offset.csf"), everyMoved}}) {
            shapes.append({figure, QDir(folder).filePath(name)});
            written = written && QVCommonFileCreator().exportCommonFile(shapes.last().file, *reading);
        }
        LocalStore::shared().close();
        if (!written) {
            std::fprintf(stderr, "the files in local time were not written\n");
            return false;
        }
    }
    const auto wall = [](const std::function<void()> &work) {
        const double start = Bench::wallMs();
        work();
        return Bench::wallMs() - start;
    };
    bool pass = true;
    for (const Shape &shape : std::as_const(shapes)) {
        const QByteArray base = QByteArray("csf_import_500k_berlin_local_time_") + shape.figure;
        {
            QTemporaryDir dir;
            if (!LocalStore::shared().open(dir.filePath(QStringLiteral("database.db")))) {
                std::fprintf(stderr, "cannot open a store\n");
                return false;
            }
            double alone = 1e300;
            for (int run = 0; run < 3; ++run)
                alone = std::min(alone, wall([&] { QVCommonFileCreator().importFile(shape.file, nullptr); }));
            LocalStore::shared().close();
            Bench::figure((base + "_nothing_stored").constData(), alone, "ms");
        }
        for (const auto &[kept, stored] :
             {std::pair{"on_its_clock", onItsClock}, std::pair{"in_local_time", inLocalTime}}) {
            QTemporaryDir dir;
            if (!LocalStore::shared().open(dir.filePath(QStringLiteral("database.db")))) {
                std::fprintf(stderr, "cannot open a store\n");
                return false;
            }
            // As a reading saved here is stored: with the digest its signatures keep, and the
            // clock its archive names beside it.
            DeviceLog log;
            log.logid = *inLocalTime->logid;
            log.data = Device::archivedData(*stored);
            log.digest = ReadingFingerprint::signedDigest(*stored);
            DataSetSummary::describe(log, *stored);
            if (!LocalStore::shared().save(log)) {
                std::fprintf(stderr, "the reading was not stored\n");
                return false;
            }
            double valid = 1e300;
            double other = 1e300;
            double peak = 0;
            bool told = true;
            for (int run = 0; run < 3; ++run) {
                valid = std::min(valid, wall([&] { QVCommonFileCreator().importFile(validPath, nullptr); }));
                Bench::resetPeakMemory();
                const double before = Bench::residentMemoryMiB();
                other = std::min(other, wall([&] {
                    const std::shared_ptr<Device> imported = QVCommonFileCreator().importFile(shape.file, nullptr);
                    told = told && imported && imported->claimedLogid == inLocalTime->logid;
                }));
                peak = std::max(peak, Bench::peakMemoryMiB() - before);
            }
            LocalStore::shared().close();
            if (!told)
                std::fprintf(stderr, "%s was taken for the stored reading\n", base.constData());
            const QByteArray name = base + "_against_stored_" + kept;
            Bench::figure((base + "_valid_import_beside").constData(), valid, "ms");
            Bench::figure(name.constData(), other, "ms");
            Bench::figure((name + "_peak_memory").constData(), peak, "MiB");
            Bench::figure((name + "_to_valid_import").constData(), other / valid, "ratio");
            const double perRecord = (other / LargestRecordCount) / (valid / RecordCount);
            pass = ratio((name + "_per_record_to_valid_import").constData(), perRecord, 1.0, MovedRecordPerRecordRatio)
                   && told && pass;
        }
    }
    return pass;
}

// The valid import of 100,000 records against what it cannot do without: the file read,
// its container decoded and its text parsed whole (Qt's reader, as the import's slices are),
// and one audit entry committed to the store, as the import writes its own. What the import
// adds (the records turned into a reading, its id settled, its fingerprint, the progress it
// reports) is held to at most as much again: the everyday import is not let grow slower
// unseen. Taking turns, best of several, by the wall clock.
constexpr double ImportToParseAndStoreRatio = 2.0;

bool importAgainstParseAndStore(const QString &validPath)
{
    const QVCommonFileCreator creator;
    bool whole = true;
    Bench::Timing importing, parsing;
    Bench::alternate(Runs, {
        {&importing, [&] { whole = creator.importFile(validPath, nullptr) != nullptr && whole; }},
        {&parsing, [&] {
             whole = QVCommonFileCreator::decodeCSFFile(validPath).has_value() && whole;
             whole = Constants::addLog(AuditOperation::ImportData, AuditCategory::Data, QStringLiteral("bench")) && whole;
         }},
    });
    if (!whole)
        std::fprintf(stderr, "the valid file was not imported, or not parsed and stored\n");
    Bench::figure("csf_import_100k_records_wall", importing.wallMs, "ms");
    Bench::figure("csf_import_100k_records_cpu", importing.cpuMs, "ms");
    Bench::figure("csf_parse_and_store_100k_records_wall", parsing.wallMs, "ms");
    return ratio("csf_import_100k_records_to_parse_and_store", importing.wallMs, parsing.wallMs,
                 ImportToParseAndStoreRatio)
           && whole;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // "--import <file> refuse|accept [<folder>]": one import in this process (the store kept
    // in <folder>, when given).
    if ((args.size() == 4 || args.size() == 5) && args.at(1) == QLatin1StringView("--import"))
        return importInThisProcess(args.at(2), args.at(3) == QLatin1StringView("refuse"), args.value(4));
    // "costliest": only the costliest accepted files beside the valid one. "--write-costliest
    // <folder>": those files and the valid one written there, to be imported by another build.
    // "costliest <part>": only those whose figure holds <part>.
    const bool costliestOnly = (args.size() == 2 || args.size() == 3) && args.at(1) == QLatin1StringView("costliest");
    if ((args.size() == 3 && args.at(1) == QLatin1StringView("--write-costliest")) || costliestOnly) {
        QTemporaryDir scratch;
        const QString folder = costliestOnly ? scratch.path() : args.at(2);
        if (!LocalStore::shared().open(scratch.filePath(QStringLiteral("database.db")))) {
            std::fprintf(stderr, "cannot open a store\n");
            return 1;
        }
        const QString valid = QDir(folder).filePath(QStringLiteral("reading.csf"));
        if (!QVCommonFileCreator().exportCommonFile(valid, *makeReading())) {
            std::fprintf(stderr, "cannot write the valid file\n");
            return 1;
        }
        LocalStore::shared().close();
        if (costliestOnly)
            return costliestAccepted(folder, valid, args.size() == 3 ? args.at(2) : QString()) ? 0 : 1;
        return writeCostliest(folder) ? 0 : 1;
    }
    QTemporaryDir dir;
    if (!LocalStore::shared().open(dir.filePath(QStringLiteral("database.db")))) {
        std::fprintf(stderr, "cannot open a store\n");
        return 1;
    }
    // "comparison": only the largest files compared with the reading stored under their id.
    // "moved": only the files in local time with records moved, against the reading stored
    // under their id.
    if (args.size() == 2 && args.at(1) == QLatin1StringView("comparison"))
        return storedReadingComparison(dir.path()) ? 0 : 1;
    // "import": only the valid import against its parse and store.
    if (args.size() == 2 && args.at(1) == QLatin1StringView("import")) {
        const QString valid = dir.filePath(QStringLiteral("reading.csf"));
        const bool written = QVCommonFileCreator().exportCommonFile(valid, *makeReading());
        const bool passed = written && importAgainstParseAndStore(valid);
        LocalStore::shared().close();
        return passed ? 0 : 1;
    }
    if (args.size() == 2 && args.at(1) == QLatin1StringView("moved")) {
        const QString valid = dir.filePath(QStringLiteral("reading.csf"));
        const bool written = QVCommonFileCreator().exportCommonFile(valid, *makeReading());
        LocalStore::shared().close();
        return written && movedRecordsAgainstTheStoredReading(dir.path(), valid) ? 0 : 1;
    }
    const std::shared_ptr<Device> device = makeReading();
    const QVCommonFileCreator creator;
    const QByteArray text = QJsonDocument(*creator.exportDocument(*device)).toJson(QJsonDocument::Indented);
    bool intact = true;

    // The container against bare zlib: each pair takes turns, best of several.
    QByteArray deflated;
    QByteArray inflated(text.size(), '\0');
    QByteArray file;
    std::optional<QByteArray> decoded;
    const auto deflate = [&] {
        uLongf size = compressBound(uLong(text.size()));
        deflated.resize(qsizetype(size));
        compress2(reinterpret_cast<Bytef *>(deflated.data()), &size, reinterpret_cast<const Bytef *>(text.constData()),
                  uLong(text.size()), Z_DEFAULT_COMPRESSION);
        deflated.resize(qsizetype(size));
    };
    deflate();
    Bench::Timing deflating, encoding, inflating, decoding;
    Bench::alternate(Runs, {
        {&deflating, deflate},
        {&encoding, [&] { file = QVCommonFileCreator::encodeCSFText(text).value_or(QByteArray()); }},
        {&inflating, [&] {
             uLongf size = uLongf(inflated.size());
             uncompress(reinterpret_cast<Bytef *>(inflated.data()), &size,
                        reinterpret_cast<const Bytef *>(deflated.constData()), uLong(deflated.size()));
         }},
        {&decoding, [&] { decoded = QVCommonFileCreator::decodeCSFText(file); }, [&] {
             intact = intact && decoded && *decoded == text;
             decoded.reset();
         }},
    });
    intact = intact && inflated == text;
    bool pass = true;
    const double deflateMs = deflating.wallMs;
    const double encodeMs = encoding.wallMs;
    const double inflateMs = inflating.wallMs;
    const double decodeMs = decoding.wallMs;

    QString path = dir.filePath(QStringLiteral("reading.csf"));
    const double exportMs = bestMs([&] { intact = creator.exportCommonFile(path, *device) && intact; });
    std::shared_ptr<Device> imported;
    const double importMs = bestMs([&] { imported = creator.importFile(path, nullptr); });
    intact = intact && imported && imported->RecordList.size() == RecordCount;
    pass = importAgainstParseAndStore(path) && pass;

    const QString acvn = dir.filePath(QStringLiteral("reading.acvn"));
    const double acvnWriteMs = bestMs([&] { intact = AcvnFile::exportAcvn(acvn, *device, device->RecordList) && intact; });
    std::shared_ptr<Device> read;
    const double acvnReadMs = bestMs([&] { read = AcvnFile::read(acvn); });
    intact = intact && read && read->RecordList.size() == RecordCount;

    std::printf("csf_json_text_100k_records_size %.2f MB\n", double(text.size()) / (1024.0 * 1024.0));
    std::printf("csf_file_100k_records_size %.2f MB\n", double(file.size()) / (1024.0 * 1024.0));
    std::printf("zlib_deflate_100k_records_ms %.1f ms\n", deflateMs);
    std::printf("csf_encode_100k_records_ms %.1f ms\n", encodeMs);
    pass = ratio("csf_encode_to_deflate", encodeMs, deflateMs) && pass;
    std::printf("zlib_inflate_100k_records_ms %.1f ms\n", inflateMs);
    std::printf("csf_decode_100k_records_ms %.1f ms\n", decodeMs);
    pass = ratio("csf_decode_to_inflate", decodeMs, inflateMs) && pass;
    std::printf("csf_export_100k_records_ms %.1f ms\n", exportMs);
    std::printf("csf_import_100k_records_ms %.1f ms\n", importMs);
    std::printf("acvn_write_100k_records_ms %.1f ms\n", acvnWriteMs);
    std::printf("acvn_read_100k_records_ms %.1f ms\n", acvnReadMs);
    std::printf("acvn_file_100k_records_size %.2f MB\n", double(QFileInfo(acvn).size()) / (1024.0 * 1024.0));
    pass = storedReadingComparison(dir.path()) && pass;
    LocalStore::shared().close();
    pass = movedRecordsAgainstTheStoredReading(dir.path(), path) && pass;
    pass = refusals(dir.path(), path) && pass;
    pass = costliestAccepted(dir.path(), path) && pass;
    if (!intact)
        std::fprintf(stderr, "a file did not read back whole\n");
    return intact && pass ? 0 : 1;
}
