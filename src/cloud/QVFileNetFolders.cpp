/*
 * Turns record names into folders on disk and sets up downloads of report files. The folder
 * functions build a path, try to create it through createFileDir and return it whatever the
 * outcome. A batch download looks after its own lifetime, so its caller holds only a guarded
 * pointer that turns null once the batch is gone. A single download is instead owned by the
 * caller, who also has to start it.
 */
#include "cloud/QVFileNet.h"

#include "cloud/DownloadedContent.h"
#include "cloud/RecordFolder.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

namespace {

QString folderBelow(QStandardPaths::StandardLocation location, const QString &subPath)
{
    return QDir(QStandardPaths::writableLocation(location)).filePath(subPath);
}

} // namespace

// The error text is written on failure and left untouched on success, so callers must go by the
// return value and not by an empty text.
bool QVFileNet::createFileDir(const QString &path, QString *error)
{
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (path.isEmpty()) {
        qCWarning(lcCloud).noquote() << QStringLiteral("❌ 目录路径为空！");
        return refuse(localizedString(QStringLiteral("没有指定文件夹")));
    }
    const QFileInfo info(path);
    if (info.isDir()) {
        qCDebug(lcCloud).noquote() << QStringLiteral("✅ 目录已存在: %1").arg(path);
        return true;
    }
    // Folders have already returned above, so whatever exists here is something else, such as a
    // plain file, and mkpath is not tried.
    if (info.exists() || !QDir().mkpath(path)) {
        const QString why = info.exists() ? localizedString(QStringLiteral("已有同名文件"))
                                          : localizedString(QStringLiteral("无法创建"));
        qCWarning(lcCloud).noquote() << QStringLiteral("❌ 目录创建失败: %1, 错误信息: %2").arg(path, why);
        return refuse(localizedFormat(QStringLiteral("无法创建文件夹%1$@：%2$@"), {QDir::toNativeSeparators(path), why}));
    }
    qCDebug(lcCloud).noquote() << QStringLiteral("📂 目录创建成功: %1").arg(path);
    return true;
}

QString QVFileNet::fileFolder(const QString &name)
{
    const QString path = RecordFolder::pathFor(name);
    createFileDir(path);
    return path;
}

QString QVFileNet::fileLogFolder(const QString &name)
{
    // The name passes through safeComponent before it is joined, which keeps the result one level
    // below "Corvane/Logs".
    const QString path =
        folderBelow(QStandardPaths::DownloadLocation, QStringLiteral("Corvane/Logs/") + RecordFolder::safeComponent(name));
    createFileDir(path);
    return path;
}

QPointer<RecordFilesDownload> QVFileNet::downloadFilesWithURLs(const QList<FileListItem> &items, const QString &folderName,
                                                               RecordFilesDownload::Finished complete,
                                                               std::function<bool()> stopRequested)
{
    auto *batch = new RecordFilesDownload(items, folderName);
    // The completion runs first, while the batch still exists. Deletion is put off with
    // deleteLater because this callback is called by the batch, which must outlive the call.
    batch->setFinishedCallback([batch, complete = std::move(complete)](const RecordFilesDownload::Result &result) {
        if (complete)
            complete(result);
        batch->deleteLater();
    });
    // The question is asked once, before the start; a stop wanted later has to go through the
    // returned batch.
    if (stopRequested && stopRequested()) {
        for (const FileListItem &item : items)
            qCInfo(lcCloud).noquote() << "cancel download:" << QUrl(item.fileUrl).toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        // Cancelling from the event loop gives the caller the pointer before complete can run.
        // With the batch as context, the timer does nothing if the batch is deleted first.
        QTimer::singleShot(0, batch, [batch] { batch->cancel(); });
        return batch;
    }
    batch->start();
    return batch;
}

std::unique_ptr<FileDownload> QVFileNet::downloadFileWithURL(const QString &url, QObject *parent)
{
    FileDownload::Rules rules;
    rules.folder = folderBelow(QStandardPaths::DocumentsLocation, QStringLiteral("Corvane/pdf"));
    rules.fallbackName = QStringLiteral("download.pdf");
    // A gateway's page answered with 200 is never kept as the file.
    rules.checkContent = &DownloadedContent::refusedAsFile;
    return std::make_unique<FileDownload>(QUrl(url), std::move(rules), parent);
}
