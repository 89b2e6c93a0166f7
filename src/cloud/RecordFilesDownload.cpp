#include "cloud/RecordFilesDownload.h"

#include "cloud/FileDownload.h"

#include <QLoggingCategory>
#include <QTimer>

#include <numeric>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

namespace {

// Record files are reports and data files of a few megabytes at most; a larger body is not
// one of them.
constexpr qint64 kRecordFileMaximumSize = qint64(256) * 1024 * 1024;

} // namespace

RecordFilesDownload::RecordFilesDownload(QList<FileListItem> items, QString folder, Progress progress, Complete complete,
                                         std::function<bool()> stopRequested, QObject *parent)
    : QObject(parent)
    , m_items(std::move(items))
    , m_folder(std::move(folder))
    , m_progress(std::move(progress))
    , m_complete(std::move(complete))
    , m_stopRequested(std::move(stopRequested))
{
}

RecordFilesDownload::~RecordFilesDownload() = default;

void RecordFilesDownload::start()
{
    if (m_items.isEmpty()) {
        m_firstError = CloudError{CloudError::Kind::HttpStatus, QStringLiteral("localError_Empty"), kEmptyListCode,
                                  QStringLiteral("the cloud record lists no files to download")};
        QTimer::singleShot(0, this, [this] { finish(); });
        return;
    }
    m_fractions = QList<double>(m_items.size(), 0.0);
    m_downloads = QList<FileDownload *>(m_items.size(), nullptr);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const FileListItem &item = m_items.at(i);
        if (m_stopRequested && m_stopRequested()) {
            qCInfo(lcCloud).noquote() << "cancel download:" << item.fileUrl;
            QTimer::singleShot(0, this, [this, i] { fileFinished(i, false, std::nullopt, true); });
            continue;
        }
        FileDownload::Rules rules;
        rules.folder = m_folder;
        rules.fixedName = item.fileName;
        rules.fallbackName = QStringLiteral("record-file.bin");
        rules.maximumSize = kRecordFileMaximumSize;
        auto *download = new FileDownload(QUrl(item.fileUrl), std::move(rules), this);
        m_downloads[i] = download;
        download->setProgressCallback([this, i](double fraction) {
            m_fractions[i] = fraction;
            reportProgress();
        });
        download->setFinishedCallback([this, i](const FileDownload::Result &result) {
            qCDebug(lcCloud).noquote() << "最终路径:" << result.filePath;
            fileFinished(i, result.ok(), result.error, result.cancelled);
        });
        download->start();
    }
}

void RecordFilesDownload::cancel()
{
    for (FileDownload *download : std::as_const(m_downloads)) {
        if (download)
            download->cancel();
    }
}

void RecordFilesDownload::fileFinished(qsizetype index, bool ok, const std::optional<CloudError> &error, bool cancelled)
{
    m_fractions[index] = 1.0;
    if (!ok) {
        if (cancelled)
            m_anyCancelled = true;
        else if (!m_firstError)
            m_firstError = error ? *error
                                 : CloudError::make(CloudError::Kind::Transport, 0,
                                                    QStringLiteral("%1 was not stored").arg(m_items.at(index).fileName));
        if (error)
            qCWarning(lcCloud).noquote() << "record file" << m_items.at(index).fileUrl << "failed:" << error->message;
    }
    ++m_finished;
    reportProgress();
    if (m_finished == m_items.size())
        finish();
}

void RecordFilesDownload::reportProgress()
{
    if (!m_progress || m_fractions.isEmpty())
        return;
    const double sum = std::accumulate(m_fractions.cbegin(), m_fractions.cend(), 0.0);
    m_progress(sum / double(m_fractions.size()));
}

void RecordFilesDownload::finish()
{
    if (m_reported)
        return;
    m_reported = true;
    Result result;
    result.error = m_firstError;
    result.cancelled = !m_firstError && m_anyCancelled;
    if (!m_firstError && !m_anyCancelled)
        result.folder = m_folder;
    if (m_complete)
        m_complete(result);
    deleteLater();
}
