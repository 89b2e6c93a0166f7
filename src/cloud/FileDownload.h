#pragma once

#include "cloud/CloudError.h"
#include "cloud/CloudHttp.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QSaveFile;

// One GET whose body goes into a file. The body is written to a temporary file beside the
// destination and renamed over it only when the whole body arrived with a 2xx status and
// passed the caller's content check; anything else removes the temporary file, so a file
// already at the destination is never replaced by a partial or wrong one. A download whose
// connection closed before any byte of its reply is asked for again (EarlyCloseResend).
//
// Created unstarted; the owner starts it and may cancel it. Progress and the one final
// result arrive on the main thread.
class FileDownload : public QObject
{
    Q_OBJECT
public:
    struct Result
    {
        QString filePath;                // the stored file; empty unless the download succeeded
        std::optional<CloudError> error; // why nothing was stored
        bool cancelled = false;

        bool ok() const { return !filePath.isEmpty(); }
    };

    struct Rules
    {
        // Refuses any address that is not HTTPS before a byte is sent.
        bool httpsOnly = false;
        // The folder the file is stored in (created when missing).
        QString folder;
        // The file name from the address's last path component or the reply's
        // Content-Disposition name; the caller's fixed name when set. Made safe either way.
        QString fixedName;
        QString fallbackName = QStringLiteral("download.bin");
        // Given the body's first bytes and the media type; answers why the body is not what
        // was asked for, or nothing when it is.
        std::function<std::optional<QString>(const QByteArray &head, const QByteArray &contentType)> checkContent;
        // A download that receives nothing for this long fails.
        int idleTimeoutMs = 30000;
        qint64 maximumSize = qint64(64) * 1024 * 1024;
    };

    using Progress = std::function<void(double fraction)>;
    using Finished = std::function<void(const Result &result)>;

    FileDownload(const QUrl &url, Rules rules, QObject *parent = nullptr);
    ~FileDownload() override;

    void setProgressCallback(Progress progress) { m_progress = std::move(progress); }
    void setFinishedCallback(Finished finished) { m_finished = std::move(finished); }

    const QUrl &url() const { return m_url; }
    void start();
    // Ends a running download without storing anything; the result says cancelled. A
    // finished or never started download is left alone.
    void cancel();
    bool isRunning() const { return m_reply != nullptr || m_pausedBeforeResend || m_waitingForConnection; }
    bool isFinished() const { return m_result.has_value(); }
    const std::optional<Result> &result() const { return m_result; }

    // A file name that stays inside its folder: control characters and the characters that
    // steer display show as their code (PlainText::shown), path separators and characters the
    // common file systems refuse become "_", and leading dots are dropped.
    static QString safeFileName(const QString &name, const QString &fallback);

private:
    // Sends the GET once a connection to the server is free for it (whenCloudConnectionFree).
    void sendRequest();
    void issueRequest();
    void onMetaData();
    void onReadyRead();
    void onFinished();
    bool openTarget();
    void finish(Result result);
    QString chosenName() const;

    QUrl m_url;
    // Where the GET goes now: m_url, or where the server sent it (followed here, a hop at a
    // time: RedirectRefusal::nextHop).
    QUrl m_target;
    int m_redirectsLeft = kCloudMaxRedirects;
    Rules m_rules;
    Progress m_progress;
    Finished m_finished;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QSaveFile> m_file;
    QByteArray m_head;
    QByteArray m_contentType;
    int m_status = 0;
    qint64 m_received = 0;
    std::optional<CloudError> m_failure;
    bool m_started = false;
    bool m_cancelled = false;
    // Sent again after its connection closed before any reply; one that cannot leave fails
    // after a few tries in a row (EarlyCloseResend::kMostSilentTries), or once that has gone
    // on for the idle time-out.
    EarlyCloseResend m_resend;
    bool m_pausedBeforeResend = false; // waiting to send again (pauseMs); no reply meanwhile
    bool m_waitingForConnection = false; // waiting for a connection of its own; no reply meanwhile
    std::optional<Result> m_result;
};
