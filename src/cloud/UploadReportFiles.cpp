#include "cloud/QVUploadService.h"

#include "cloud/RecordFolder.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "graph/GraphModel.h"
#include "graph/GraphPicture.h"
#include "graph/GraphRenderer.h"
#include "reports/files/QVCommonFileCreator.h"
#include "reports/pdf/PDFCreator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QUuid>

#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

namespace {

constexpr QSize kUploadPictureSize(900, 460);

// The PDF report and the CSF file of the upload, in the record's folder. The graph picture
// the report shows is drawn here, on the worker, before the report is written, and removed
// afterwards.
std::optional<QStringList> writeUploadFiles(const UploadFileJob &job, QString *error)
{
    if (!QDir().mkpath(job.folder)) {
        *error = localizedFormat(QStringLiteral("无法创建文件夹%@"), {job.folder});
        return std::nullopt;
    }
    const QDir folder(job.folder);
    // The record's name is the user's or the cloud's: one harmless component of its folder.
    const QString name = RecordFolder::safeComponent(job.dataName, QStringLiteral("report"));
    const QString pdfPath = folder.filePath(name + QStringLiteral(".pdf"));
    const QString csfPath = folder.filePath(name + QStringLiteral(".csf"));
    const QString picturePath =
        folder.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg"));

    GraphModel model;
    model.setDevice(job.workingCopy);
    model.setDeviceList({job.workingCopy});
    QString pictureError;
    if (!GraphPicture::saveToFile(GraphScene::fromModel(model), picturePath, kUploadPictureSize, &pictureError))
        qCWarning(lcCloud) << "upload: the graph picture was not drawn:" << pictureError;

    QElapsedTimer clock;
    clock.start();
    PDFCreator pdf;
    const bool pdfWritten = pdf.exportPDF(pdfPath, job.recalculated, *job.workingCopy, picturePath, job.list);
    qCDebug(lcCloud) << "upload: PDF report written in" << clock.restart() << "ms";
    QString csfError;
    const bool csfWritten = pdfWritten && QVCommonFileCreator().exportCommonFile(csfPath, *job.workingCopy, &csfError);
    qCDebug(lcCloud) << "upload: CSF file written in" << clock.elapsed() << "ms";
    QFile::remove(picturePath);
    if (!pdfWritten) {
        *error = localizedFormat(QStringLiteral("无法写入PDF报告%1$@：%2$@"), {pdfPath, pdf.errorString()});
        return std::nullopt;
    }
    if (!csfWritten) {
        *error = localizedFormat(QStringLiteral("无法写入CSF文件%1$@：%2$@"), {csfPath, csfError});
        return std::nullopt;
    }
    return QStringList{pdfPath, csfPath};
}

} // namespace

UploadFileGenerator defaultUploadFileGenerator()
{
    return [](const UploadFileJob &job, QString *error) -> std::optional<QStringList> {
        // The worker's edge: whatever a library throws ends this upload's files, not the program.
        try {
            return writeUploadFiles(job, error);
        } catch (const std::exception &e) {
            *error = localizedFormat(QStringLiteral("无法写入%1$@的报告文件：%2$@"),
                                     {job.dataName, QString::fromLocal8Bit(e.what())});
        } catch (...) {
            *error = localizedFormat(QStringLiteral("无法写入%@的报告文件：未知错误"), {job.dataName});
        }
        return std::nullopt;
    };
}
