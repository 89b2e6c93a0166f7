#include "cloud/RecordFilesDownload.h"

#include "cloud/CloudHttp.h"
#include "cloud/FileDownload.h"
#include "cloud/NetworkErrorText.h"
#include "cloud/RecordFolder.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/i18n/SystemErrorText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <filesystem>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

namespace {

QThreadPool *recordFileWriters()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(2);
        return p;
    }();
    return pool;
}

// Writes beside the destination and renames over it, so that an earlier file is only ever
// replaced by a complete one. Runs on a worker.
std::optional<QString> writeRecordFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    if (!QDir().mkpath(folder))
        return localizedFormat(QStringLiteral("无法创建文件夹%@"), {folder});
    const QString destination = QDir(folder).filePath(name);
    const QString temporary = QDir(folder).filePath(
        QStringLiteral(".%1.part").arg(QUuid::createUuid().toString(QUuid::Id128).left(12)));
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        const QString why = fileErrorText(file);
        file.close();
        QFile::remove(temporary);
        return localizedFormat(QStringLiteral("无法写入%1$@：%2$@"), {destination, why});
    }
    file.close();
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(destination.toStdU16String()), error);
    if (error) {
        QFile::remove(temporary);
        return localizedFormat(QStringLiteral("无法写入%1$@：%2$@"), {destination, systemErrorText(error.value())});
    }
    return std::nullopt;
}

CloudError recordFileError(const QString &message, int code = 0)
{
    return CloudError::make(CloudError::Kind::Transport, code, message);
}

qint64 g_maximumFileSize = RecordFilesDownload::kMaximumFileSize;

} // namespace

void RecordFilesDownload::setMaximumFileSize(qint64 bytes)
{
    g_maximumFileSize = bytes > 0 ? bytes : kMaximumFileSize;
}

qint64 RecordFilesDownload::maximumFileSize()
{
    return g_maximumFileSize;
}

RecordFilesDownload::RecordFilesDownload(const QList<FileListItem> &files, const QString &folderName, QObject *parent)
    : QObject(parent)
    , m_files(files)
    , m_folder(folderFor(folderName))
{
}

RecordFilesDownload::~RecordFilesDownload()
{
    for (QNetworkReply *reply : std::as_const(m_replies)) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
}

QString RecordFilesDownload::folderFor(const QString &folderName)
{
    return RecordFolder::pathFor(folderName);
}

void RecordFilesDownload::start()
{
    if (m_files.isEmpty()) {
        QTimer::singleShot(0, this, [this] {
            Result result;
            result.error = recordFileError(localizedString(QStringLiteral("云端记录中没有文件")), kEmptyListCode);
            result.error->domain = QStringLiteral("localError_Empty");
            report(std::move(result));
        });
        return;
    }
    m_replies.fill(nullptr, m_files.size());
    m_bodies.resize(m_files.size());
    m_tooLarge.fill(false, m_files.size());
    for (qsizetype i = 0; i < m_files.size() && !m_reported; ++i)
        startFile(i);
}

void RecordFilesDownload::startFile(qsizetype index)
{
    const QUrl url(m_files.at(index).fileUrl);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        QTimer::singleShot(0, this, [this, url] {
            fileEnded(recordFileError(QStringLiteral("\"%1\" is not a file address").arg(url.toString(QUrl::RemoveQuery))));
        });
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(cappedCloudTimeLimit(kIdleTimeoutMs));
    QNetworkReply *reply = cloudNetworkAccessManager()->get(request);
    m_replies[index] = reply;
    // Read as it comes: a whole body taken at the end costs the main thread a stall.
    connect(reply, &QNetworkReply::readyRead, this, [this, index, reply] {
        QByteArray &body = m_bodies[index];
        const qint64 limit = maximumFileSize();
        if (body.isEmpty()) {
            const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
            if (announced.isValid() && announced.toLongLong() > limit) {
                m_tooLarge[index] = true;
                reply->abort();
                return;
            }
            if (announced.toLongLong() > 0)
                body.reserve(announced.toLongLong());
        }
        body.append(reply->readAll());
        if (body.size() > limit) {
            m_tooLarge[index] = true;
            body.clear();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, index, reply] { received(index, reply); });
}

void RecordFilesDownload::received(qsizetype index, QNetworkReply *reply)
{
    m_replies[index] = nullptr;
    reply->deleteLater();
    if (m_reported)
        return;
    const QString address = reply->url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QByteArray bytes = std::exchange(m_bodies[index], {});
    if (m_tooLarge.at(index)) {
        fileEnded(recordFileError(localizedFormat(QStringLiteral("%1$@：文件大于允许的%2$@字节"), {address, maximumFileSize()})));
        return;
    }
    if (reply->error() != QNetworkReply::NoError && status == 0) {
        fileEnded(recordFileError(
            QStringLiteral("%1: %2").arg(address, networkErrorText(reply->error(), reply->errorString())),
            reply->error()));
        return;
    }
    if (status < 200 || status > 299) {
        fileEnded(CloudError::make(CloudError::Kind::HttpStatus, status,
                                   localizedFormat(QStringLiteral("%1$@：服务器返回了状态码%2$@"), {address, status})));
        return;
    }
    // The headers came and the body did not all come: a time-out, a closed connection or an
    // abort after the status must never leave a part of a file that looks whole.
    if (reply->error() != QNetworkReply::NoError) {
        fileEnded(recordFileError(localizedFormat(QStringLiteral("%1$@：文件传输未完成就结束了（%2$@）"),
                                                  {address, networkErrorText(reply->error(), reply->errorString())}),
                                  reply->error()));
        return;
    }
    bytes.append(reply->readAll());
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() != bytes.size()) {
        fileEnded(recordFileError(localizedFormat(QStringLiteral("%1$@：只收到了所声明的%3$@字节中的%2$@字节"),
                                                  {address, bytes.size(), announced.toLongLong()})));
        return;
    }
    const FileListItem &item = m_files.at(index);
    const QString name = FileDownload::safeFileName(item.fileName, QStringLiteral("file%1").arg(index));
    QPointer<RecordFilesDownload> self(this);
    const QString folder = m_folder;
    recordFileWriters()->start([self, folder, name, bytes] {
        const std::optional<QString> failure = writeRecordFile(folder, name, bytes);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, failure] {
            if (self)
                self->fileEnded(failure ? std::optional<CloudError>(recordFileError(*failure)) : std::nullopt);
        });
    });
}

void RecordFilesDownload::cancel()
{
    if (m_reported)
        return;
    Result result;
    result.cancelled = true;
    report(std::move(result));
    for (QNetworkReply *&reply : m_replies) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
            reply = nullptr;
        }
    }
}

void RecordFilesDownload::fileEnded(const std::optional<CloudError> &error)
{
    if (m_reported)
        return;
    if (error) {
        qCWarning(lcCloud) << "record file download failed:" << error->message;
        if (!m_firstError)
            m_firstError = error;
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
