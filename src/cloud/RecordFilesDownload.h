#pragma once

#include "cloud/ApiPRalFileVo.h"
#include "cloud/CloudError.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

// The files of one cloud record, fetched at the same time into the record's folder (named
// after the record, made one safe path component, as is each file name). Reports once, on the
// main thread, when every file has ended: the folder when all arrived, otherwise the first
// error; a file already in the folder is only replaced by a complete new one. A file has
// arrived only when its body is whole: a 2xx status, no transport error after it (time-out,
// closed connection), as many bytes as announced and no more than the size limit. Anything
// less is not written.
//
// Bodies are received on the main thread and written by a small pool of workers, so that a
// sync of many records never waits for the disk on the main thread.
class RecordFilesDownload : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        QString folder;                  // set when every file arrived
        std::optional<CloudError> error; // why not
        bool cancelled = false;
    };
    using Finished = std::function<void(const Result &)>;

    // The error of an empty file list: the record has nothing to fetch.
    static constexpr int kEmptyListCode = 404;
    // A transfer that receives nothing for this long fails.
    static constexpr int kIdleTimeoutMs = 30000;
    static constexpr qint64 kMaximumFileSize = qint64(256) * 1024 * 1024;
    // Lowers the size a file may have (0: back to kMaximumFileSize), so that tests of the
    // limit need not send 256 MB. Main thread only.
    static void setMaximumFileSize(qint64 bytes);
    static qint64 maximumFileSize();

    RecordFilesDownload(const QList<FileListItem> &files, const QString &folderName, QObject *parent = nullptr);
    ~RecordFilesDownload() override;

    void setFinishedCallback(Finished finished) { m_finished = std::move(finished); }
    // Starts every file; an empty list reports its error from the event loop.
    void start();
    // Stops every running file; reports once, as cancelled. Nothing after the report.
    void cancel();

    // The folder a record's files go to.
    static QString folderFor(const QString &folderName);

private:
    void startFile(qsizetype index);
    void received(qsizetype index, QNetworkReply *reply);
    void fileEnded(const std::optional<CloudError> &error);
    void report(Result result);

    QList<FileListItem> m_files;
    QString m_folder;
    Finished m_finished;
    QList<QNetworkReply *> m_replies;
    QList<QByteArray> m_bodies;
    QList<bool> m_tooLarge;
    qsizetype m_ended = 0;
    std::optional<CloudError> m_firstError;
    bool m_reported = false;
};
