#include "cloud/RecordFilesDownload.h"

#include "cloud/FileDownload.h"
#include "cloud/RecordFolder.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

RecordFilesDownload::RecordFilesDownload(const QList<FileListItem> &files, const QString &folderName, QObject *parent)
    : QObject(parent)
    , m_files(files)
    , m_folder(folderFor(folderName))
{
}

RecordFilesDownload::~RecordFilesDownload() = default;

QString RecordFilesDownload::folderFor(const QString &folderName)
{
    return RecordFolder::pathFor(folderName);
}

void RecordFilesDownload::start()
{
    if (m_files.isEmpty()) {
        QTimer::singleShot(0, this, [this] {
            Result result;
            result.error = CloudError::make(CloudError::Kind::Transport, kEmptyListCode,
                                            QStringLiteral("the cloud record lists no files"));
            result.error->domain = QStringLiteral("localError_Empty");
            report(std::move(result));
        });
        return;
    }
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        const FileListItem &item = m_files.at(i);
        FileDownload::Rules rules;
        rules.folder = m_folder;
        // Always the listed name (made safe), never one the server suggests: two files of a
        // record must not end up under one name.
        rules.fixedName = FileDownload::safeFileName(item.fileName, QStringLiteral("file%1").arg(i));
        auto *download = new FileDownload(QUrl(item.fileUrl), std::move(rules), this);
        download->setFinishedCallback([this, i](const FileDownload::Result &) { fileEnded(i); });
        m_downloads.append(download);
    }
    // Started after all are made, so that one failing at once cannot report before the rest exist.
    const QList<FileDownload *> downloads = m_downloads;
    for (FileDownload *download : downloads) {
        if (m_reported)
            break;
        download->start();
    }
}

void RecordFilesDownload::cancel()
{
    if (m_reported)
        return;
    Result result;
    result.cancelled = true;
    report(std::move(result));
    for (FileDownload *download : std::as_const(m_downloads)) {
        download->setFinishedCallback({});
        download->cancel();
    }
}

void RecordFilesDownload::fileEnded(qsizetype index)
{
    FileDownload *download = m_downloads.value(index);
    if (!download || m_reported)
        return;
    const std::optional<FileDownload::Result> &outcome = download->result();
    if (outcome && !outcome->ok()) {
        qCWarning(lcCloud) << "record file download failed:" << download->url().toString(QUrl::RemoveQuery)
                           << (outcome->error ? outcome->error->message : QStringLiteral("cancelled"));
        if (!m_firstError)
            m_firstError = outcome->error ? *outcome->error
                                          : CloudError::make(CloudError::Kind::Transport, 0,
                                                             QStringLiteral("the file download was stopped"));
    }
    if (++m_ended < m_files.size())
        return;
    Result result;
    if (m_firstError)
        result.error = m_firstError;
    else
        result.folder = m_folder;
    report(std::move(result));
}

void RecordFilesDownload::report(Result result)
{
    if (m_reported)
        return;
    m_reported = true;
    if (m_finished) {
        // The callback may delete this object.
        Finished finished = std::move(m_finished);
        finished(result);
    }
}
