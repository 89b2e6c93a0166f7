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
#include <vector>

class QNetworkReply;

// The files of one cloud record, fetched at the same time into the record's folder (named
// after the record, made one safe path component, as is each file name). Reports once, on the
// main thread, when every file has ended: the folder when all arrived, otherwise the first
// error; a file already in the folder is only replaced by a complete new one. A file has
// arrived only when its body is whole and is what the record lists: a 2xx status, no
// transport error after it (time-out, closed connection), as many bytes as announced, no
// more than the size limit, a PDF where the name says ".pdf", and never a web page (the
// answer of a gateway). Anything else is not kept. A file whose connection closed before any
// byte of its reply is asked for again (EarlyCloseResend).
//
// Bodies are received on the main thread and go to disk as they arrive, written by a small
// pool of workers (RecordFileSink), so that neither a large file is held in memory nor a sync
// of many records waits for the disk on the main thread.
class RecordFilesDownload : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        QString folder;                  // set when every file arrived
        std::optional<CloudError> error; // why not
        bool cancelled = false;
        // The failure was one of no answer at all: the request never left (its connections
        // closed before it), or nothing of a reply came within the idle time-out.
        bool unanswered = false;
    };
    using Finished = std::function<void(const Result &)>;

    // The error of an empty file list: the record has nothing to fetch.
    static constexpr int kEmptyListCode = 404;
    // A transfer that receives nothing for this long fails.
    static constexpr int kIdleTimeoutMs = 30000;
    static constexpr qint64 kMaximumFileSize = qint64(256) * 1024 * 1024;
    // What one file may hold in memory on its way to disk: in the reply, and handed to the
    // writers and not yet written (reading pauses above it).
    static constexpr qint64 kReplyBufferBytes = qint64(1) * 1024 * 1024;
    static constexpr qint64 kMaximumBacklogBytes = qint64(4) * 1024 * 1024;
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
    struct Transfer;

    void startFile(qsizetype index);
    // Sends the GET of a started file once a connection to its server is free for it
    // (whenCloudConnectionFree).
    void requestFile(qsizetype index);
    // Sends the GET of a started file.
    void sendRequest(qsizetype index);
    // The first bytes of the file, kept to tell what it is: peeked before they are read.
    static void noteHead(Transfer &transfer, QNetworkReply &reply, qint64 available);
    void readFrom(qsizetype index);
    void received(qsizetype index);
    void fileEnded(const std::optional<CloudError> &error, bool unanswered = false);
    void report(Result result);
    void stopAll();

    QList<FileListItem> m_files;
    QString m_folder;
    Finished m_finished;
    std::vector<std::unique_ptr<Transfer>> m_transfers;
    qsizetype m_ended = 0;
    std::optional<CloudError> m_firstError;
    bool m_firstErrorUnanswered = false;
    bool m_reported = false;
};
