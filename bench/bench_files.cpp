// The data files of a reading of 100,000 records. CSF: encoding a JSON text into a file and
// decoding a file into its JSON text, each against a bare zlib deflate / inflate of the same
// text (the container's own work: zip member, complement, header, CRC, counting what the
// text holds; target at most twice the bare figure; each pair taking turns, best of
// several), and the whole export and import of the reading beside them. ACVN: the reading
// written and read back.
//
// Small CSF files whose documents hold far more than any reading (tens of millions of
// values packed a thousand to one) are imported as the history page imports a file, each
// in a fresh process ("--import <file> refuse|accept"), against importing the valid file of
// 100,000 records the same way: refusing one may take at most a tenth of that import's time
// and a quarter of its peak memory. The largest document the bounds still let through (as
// many empty records as a data set may hold) is shown beside them.
#include "BenchSupport.h"

#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/store/LocalStore.h"
#include "reports/files/AcvnFile.h"
#include "reports/files/QVCommonFileCreator.h"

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
#include <utility>
#include <vector>

namespace {

constexpr int RecordCount = 100'000;
constexpr int Runs = 5;
constexpr double TargetRatio = 2.0;

std::shared_ptr<Device> makeReading()
{
    std::shared_ptr<Device> device = DeviceClasses::create(QStringLiteral("KQ51H"));
    device->config->Serial = QStringLiteral("EF12345678");
    device->config->Interval = 60;
    device->config->TempAlarmHigh1 = 8.0;
    device->config->TempAlarmLow1 = 2.0;
    device->logid = QStringLiteral("bench");
    const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
    device->RecordList.reserve(RecordCount);
    for (int i = 0; i < RecordCount; ++i) {
        DeviceDataRecord record;
        record.date = start.addSecs(60LL * i);
        record.Temperature = 2.0f + float(i % 61) / 10.0f;
        record.Humidity = 40.0f + float(i % 200) / 10.0f;
        record.SignBit = i % 500 == 0 ? 1 : 0;
        record.PauseBit = 0;
        record.StopBit = i == RecordCount - 1 ? 1 : 0;
        record.lightSymbolBit = 0;
        record.shakeSymbolBit = 0;
        device->RecordList.append(record);
    }
    device->statistics->StartRecordTime = start;
    device->statistics->StopRecordTime = device->RecordList.constLast().date;
    device->statistics->RecordCount = RecordCount;
    return device;
}

// Best CPU time of `Runs` runs of `work`, for the figures without a baseline.
double bestMs(const std::function<void()> &work)
{
    return Bench::best(Runs, work).cpuMs;
}

bool ratio(const char *figure, double value, double baseline, double limit = TargetRatio)
{
    Bench::figure(figure, value / baseline, "ratio");
    return Bench::target(figure, value / baseline, limit);
}

constexpr int ImportRuns = 3;
constexpr double RefusalTimeRatio = 0.1;
constexpr double RefusalMemoryRatio = 0.25;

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
};

QList<HostileDocument> hostileDocuments()
{
    constexpr qint64 mib = 1024 * 1024;
    const QByteArray records = QByteArrayLiteral(R"("Records": [)");
    return {
        {"csf_refuse_48mb_of_numbers", floodText(records, "0,", "0", "]}", 48 * mib)},
        {"csf_refuse_48mb_of_empty_records", floodText(records, "{},", "{}", "]}", 48 * mib)},
        {"csf_refuse_48mb_of_empty_arrays", floodText(records, "[],", "[]", "]}", 48 * mib)},
        {"csf_refuse_48mb_of_members", floodText(records + "{", R"("P1": 0, )", R"("P1": 0)", "}]}", 48 * mib)},
        {"csf_refuse_48mb_of_nesting", floodText(R"("Records": )", "[", "", "", 48 * mib)},
        {"csf_refuse_480mb_of_padding", floodText(R"("Records": [])", QByteArray(4096, ' '), "", "}", 480 * mib)},
    };
}

// As many empty records as a data set may hold: the most the bounds let through.
QByteArray largestAcceptedText()
{
    const qint64 records = CsfLimits().maxRecords;
    return floodText(QByteArrayLiteral(R"("Records": [)"), "{},", "{}", "]}", 3 * (records - 1));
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
// turned into a reading. Prints "<cpu ms> <wall ms> <peak MiB>".
int importInThisProcess(const QString &path, bool expectRefusal)
{
    QTemporaryDir dir;
    if (!LocalStore::shared().open(dir.filePath(QStringLiteral("database.db")))) {
        std::fprintf(stderr, "cannot open a store\n");
        return 1;
    }
    Bench::Timing timing;
    std::shared_ptr<Device> imported;
    QString error;
    const double peak = peakAboveMiB([&] {
        Bench::time(timing, [&] {
            const std::optional<QJsonValue> document = QVCommonFileCreator::decodeCSFFile(path, &error);
            if (document)
                imported = QVCommonFileCreator().convertToModelWithDictionary(document, &error);
        });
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
        Side(const char *name, QString file)
            : figure(name)
            , path(std::move(file))
            , fileBytes(QFileInfo(path).size())
        {
        }
        const char *figure;
        QString path;
        qint64 fileBytes;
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
        hostile.append(Side(document.figure, path));
    }
    const QString acceptedPath = QDir(folder).filePath(QStringLiteral("accepted.csf"));
    if (!writeCsf(acceptedPath, largestAcceptedText()))
        return false;
    Side accepted("csf_largest_accepted_empty_records", acceptedPath);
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
    Bench::figure("csf_import_100k_records_fresh", valid.timing.cpuMs, "ms");
    Bench::figure("csf_import_100k_records_fresh_peak_memory", valid.peak, "MiB");
    for (const Side &side : std::as_const(hostile)) {
        const QByteArray name(side.figure);
        Bench::figure((name + "_file_size").constData(), double(side.fileBytes) / 1024.0, "KiB");
        Bench::figure(name.constData(), side.timing.cpuMs, "ms");
        Bench::figure((name + "_peak_memory").constData(), side.peak, "MiB");
        pass = ratio((name + "_to_valid_import").constData(), side.timing.cpuMs, valid.timing.cpuMs, RefusalTimeRatio)
               && pass;
        pass = ratio((name + "_peak_memory_to_valid_import").constData(), std::max(side.peak, 0.0), valid.peak,
                     RefusalMemoryRatio)
               && pass;
    }
    Bench::figure("csf_largest_accepted_empty_records_file_size", double(accepted.fileBytes) / 1024.0, "KiB");
    Bench::figure(accepted.figure, accepted.timing.cpuMs, "ms");
    Bench::figure("csf_largest_accepted_empty_records_peak_memory", accepted.peak, "MiB");
    return pass;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1StringView("--import"))
        return importInThisProcess(args.at(2), args.at(3) == QLatin1StringView("refuse"));
    QTemporaryDir dir;
    if (!LocalStore::shared().open(dir.filePath(QStringLiteral("database.db")))) {
        std::fprintf(stderr, "cannot open a store\n");
        return 1;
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
    const double deflateMs = deflating.cpuMs;
    const double encodeMs = encoding.cpuMs;
    const double inflateMs = inflating.cpuMs;
    const double decodeMs = decoding.cpuMs;

    QString path = dir.filePath(QStringLiteral("reading.csf"));
    const double exportMs = bestMs([&] { intact = creator.exportCommonFile(path, *device) && intact; });
    std::shared_ptr<Device> imported;
    const double importMs = bestMs([&] {
        imported = creator.convertToModelWithDictionary(QVCommonFileCreator::decodeCSFFile(path), nullptr);
    });
    intact = intact && imported && imported->RecordList.size() == RecordCount;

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
    LocalStore::shared().close();
    pass = refusals(dir.path(), path) && pass;
    if (!intact)
        std::fprintf(stderr, "a file did not read back whole\n");
    return intact && pass ? 0 : 1;
}
