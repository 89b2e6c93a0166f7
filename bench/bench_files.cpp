// The data files of a reading of 100,000 records. CSF: encoding a JSON text into a file and
// decoding a file into its JSON text, each against a bare zlib deflate / inflate of the same
// text (the container's own work: zip member, complement, header, CRC; target at most twice
// the bare figure; each pair taking turns, best of several), and the whole export and import
// of the reading beside them. ACVN: the reading written and read back.
#include "BenchSupport.h"

#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "devices/DeviceConfig.h"
#include "devices/statistics/DeviceStatistics.h"
#include "foundation/store/LocalStore.h"
#include "reports/files/AcvnFile.h"
#include "reports/files/QVCommonFileCreator.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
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

void ratio(const char *figure, double value, double baseline)
{
    Bench::figure(figure, value / baseline, "ratio");
    Bench::target(figure, value / baseline, TargetRatio);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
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
    ratio("csf_encode_to_deflate", encodeMs, deflateMs);
    std::printf("zlib_inflate_100k_records_ms %.1f ms\n", inflateMs);
    std::printf("csf_decode_100k_records_ms %.1f ms\n", decodeMs);
    ratio("csf_decode_to_inflate", decodeMs, inflateMs);
    std::printf("csf_export_100k_records_ms %.1f ms\n", exportMs);
    std::printf("csf_import_100k_records_ms %.1f ms\n", importMs);
    std::printf("acvn_write_100k_records_ms %.1f ms\n", acvnWriteMs);
    std::printf("acvn_read_100k_records_ms %.1f ms\n", acvnReadMs);
    std::printf("acvn_file_100k_records_size %.2f MB\n", double(QFileInfo(acvn).size()) / (1024.0 * 1024.0));
    LocalStore::shared().close();
    if (!intact)
        std::fprintf(stderr, "a file did not read back whole\n");
    return intact ? 0 : 1;
}
