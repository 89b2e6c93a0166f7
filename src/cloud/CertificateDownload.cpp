/*
 * Downloads the PDF certificate of a serial number into a folder below the user's downloads.
 * certificateRules settles both the folder and the file name, and certificatePath reads the same
 * rules, so a caller can look for the file exactly where a download puts it.
 */
#include "cloud/DownloadedContent.h"
#include "cloud/FileDownload.h"
#include "cloud/QVNet.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrlQuery>

namespace {

FileDownload::Rules certificateRules(const QString &serialNumber)
{
    FileDownload::Rules rules;
    rules.folder = QVNet::certificateFolder();
    // The serial number becomes part of a path, so it passes through safeFileName first.
    rules.fixedName = FileDownload::safeFileName(serialNumber, QStringLiteral("certificate")) + QStringLiteral(".pdf");
    // The server answers a missing certificate with a web page, at times with status 200.
    rules.checkContent = &DownloadedContent::refusedAsPdf;
    return rules;
}

} // namespace

QString QVNet::certificateFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)).filePath(QStringLiteral("Corvane/cer"));
}

QString QVNet::certificatePath(const QString &serialNumber)
{
    return QDir(certificateFolder()).filePath(certificateRules(serialNumber).fixedName);
}

void QVNet::downloadCertificateWithURL(const QString &baseUrl, const QString &tableName, const QString &serialNumber,
                                       CertificateProgress progress, CertificateCompletion completion)
{
    QString base = baseUrl;
    // The path added next brings its own slash.
    while (base.endsWith(u'/'))
        base.chop(1);
    QUrl url(base + QStringLiteral("/api/DataLog/DownLoadFile"));
    QUrlQuery query;
    // Encoded by hand because QUrlQuery leaves a plus sign as it is, which form decoding reads as
    // a space: A+1 has to travel as A%2B1.
    const auto encoded = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    query.setQueryItems({{QStringLiteral("tableName"), encoded(tableName)},
                         {QStringLiteral("serialNumber"), encoded(serialNumber)}});
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);

    auto *download = new FileDownload(url, certificateRules(serialNumber));
    download->setProgressCallback(std::move(progress));
    // The download is captured so that its own callback can release it, with deleteLater because
    // it is still in use while the callback runs.
    download->setFinishedCallback([download, completion = std::move(completion)](const FileDownload::Result &result) {
        if (completion)
            completion(result.filePath, result.error);
        download->deleteLater();
    });
    download->start();
}
