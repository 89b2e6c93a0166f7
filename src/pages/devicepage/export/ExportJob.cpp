#include "pages/devicepage/export/ExportJob.h"

#include "foundation/WriteFailure.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/devicepage/export/ExportRecords.h"
#include "reports/files/AcvnFile.h"
#include "reports/files/QVCommonFileCreator.h"
#include "reports/pdf/PDFCreator.h"
#include "reports/xlsx/ExcelCreator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <exception>
#include <filesystem>
#include <system_error>

bool ExportCancel::cancel()
{
    int expected = Running;
    return m_state.compare_exchange_strong(expected, Cancelled) || expected == Cancelled;
}

bool ExportCancel::beginCommit()
{
    int expected = Running;
    return m_state.compare_exchange_strong(expected, Committing) || expected == Committing;
}

namespace ExportJob {

namespace {

constexpr qint64 kSteps = 3;

ExportOutcome failed(const QString &why, bool isCaculate)
{
    return {ExportOutcome::Result::Failed, why, isCaculate};
}

// The writer of the format, writing to `path`.
bool write(const ExportRequest &request, const QString &path, bool isCaculate, const DeviceDataRecordList &list,
           QString *error)
{
    switch (request.format) {
    case ExportFormat::Pdf: {
        PDFCreator creator;
        creator.setFileName(QFileInfo(request.destination).fileName());
        const bool ok = creator.exportPDF(path, isCaculate, *request.device, request.picturePath, list);
        *error = creator.errorString();
        return ok;
    }
    case ExportFormat::Spreadsheet:
        if (request.readings.size() >= 2)
            return ExcelCreator().exportXlsMulti(path, false, request.readings, request.picturePath, request.start,
                                                 request.end, error);
        return ExcelCreator().exportXls(path, false, isCaculate, *request.device, request.picturePath, list, error);
    case ExportFormat::Acvn:
        return AcvnFile::exportAcvn(path, *request.device, list, error);
    case ExportFormat::Csf:
        return QVCommonFileCreator().exportCommonFile(path, *request.device, error);
    }
    return false;
}

// The writer of the format, with whatever a library throws turned into its failure: the
// export runs on a worker, where an escaping exception would end the program.
bool writeGuarded(const ExportRequest &request, const QString &path, bool isCaculate, const DeviceDataRecordList &list,
                  QString *error)
{
    try {
        return write(request, path, isCaculate, list, error);
    } catch (const std::exception &e) {
        *error = WriteFailure::message(path, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        *error = WriteFailure::message(path, QString());
    }
    return false;
}

} // namespace

QString partialPath(const QString &destination)
{
    const QFileInfo info(destination);
    // Short whatever the destination's name, so that every name the file system takes can
    // be exported; the writers pick the file kind by its extension, so the name keeps it.
    const QString name = QStringLiteral(".%1.part.%2").arg(QUuid::createUuid().toString(QUuid::Id128).left(12),
                                                           info.suffix().left(8));
    return info.dir().filePath(name);
}

ExportOutcome run(const ExportRequest &request, ExportCancel &cancel, const Progress &progress)
{
    const auto step = [&progress](qint64 done) {
        if (progress)
            progress(kSteps, done);
    };
    step(0);
    if (!request.device)
        return failed(localizedString(QStringLiteral("没有数据")), false);

    const bool several = request.format == ExportFormat::Spreadsheet && request.readings.size() >= 2;
    DeviceDataRecordList list;
    bool isCaculate = false;
    if (!several) {
        list = ExportRecords::narrow(*request.device, request.start, request.end);
        isCaculate = list.size() != request.device->RecordList.size();
        // The data file carries the whole reading, whose statistics already describe it.
        if (request.format != ExportFormat::Csf) {
            if (list.isEmpty())
                return failed(localizedString(QStringLiteral("没有数据")), isCaculate);
            if (isCaculate)
                ExportRecords::recomputeStatistics(*request.device, list);
        }
    }
    step(1);
    if (cancel.isCancelled())
        return {ExportOutcome::Result::Cancelled, QString(), isCaculate};

    const QString partial = partialPath(request.destination);
    QString error;
    const bool written = writeGuarded(request, partial, isCaculate, list, &error);
    if (!written || !cancel.beginCommit()) {
        QFile::remove(partial);
        if (!written) {
            // The user knows the file by the name they chose, not by the one written first.
            error.replace(QDir::toNativeSeparators(partial), QDir::toNativeSeparators(request.destination));
            error.replace(partial, request.destination);
            return failed(error.isEmpty() ? WriteFailure::message(request.destination, QString()) : error,
                          isCaculate);
        }
        return {ExportOutcome::Result::Cancelled, QString(), isCaculate};
    }
    step(2);

    // rename() replaces the destination in one step: a reader sees the old file or the new.
    std::error_code code;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(partial).toStdString()),
                            std::filesystem::path(QFile::encodeName(request.destination).toStdString()), code);
    if (code) {
        QFile::remove(partial);
        return failed(WriteFailure::message(request.destination, QString::fromLocal8Bit(code.message())),
                      isCaculate);
    }
    step(kSteps);
    return {ExportOutcome::Result::Written, QString(), isCaculate};
}

} // namespace ExportJob
