#pragma once

#include "cloud/ApiPRalFileVo.h"
#include "cloud/CloudError.h"
#include "cloud/FileDownload.h"
#include "cloud/RecordFilesDownload.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// The files and records the cloud side moves: the report files of cloud records and their
// folders on this computer, the record JSON post and queries, the older record interface,
// the published firmware list and firmware images. Each concern has its own source file.
//
// The firmware list is fetched once per start into "Server.json" in the application data
// folder and read afresh by every decision, so a list that arrives late takes effect at the
// next decision.
class Device;

class QVFileNet
{
public:
    // ---- report upload ------------------------------------------------------------------
    static constexpr int kUploadTimeoutMs = 120000;

    struct UploadResult
    {
        // The record the platform made; nothing when the upload failed.
        std::optional<ApiPRalFileVo> record;
        // What the user is shown, translated: "上传云报告成功", the platform's own message, or
        // why the upload failed.
        QString message;
        // Why, for the log; empty after a success.
        QString detail;
    };
    using UploadDone = std::function<void(const UploadResult &)>;

    // Posts the record's fields and its report files as one multipart request to the
    // platform's record interface, with the session's bearer token. The fields come first in
    // key order; file i of the list is sent as "file[i]" named after the "dataName" field:
    // a ".pdf" path as "<dataName>.pdf" (application/pdf), a ".csf" path as "<dataName>.csf"
    // (application/octet-stream); other paths add no part but use up their index. A listed
    // file that cannot be read fails the upload before anything is sent, so that the platform
    // never gets a record without its files. May be called from any thread; the files are read
    // there, the request is sent from the main thread and `done` runs once on it.
    static void uploadFiles(const QStringList &paths, const QJsonObject &parameters, UploadDone done);

    // The platform's answer to an upload: a success when its "code" is 0 (a number or a
    // numeric text) and it carries "data".
    static UploadResult readUploadReply(const QJsonValue &reply);

    // ---- the platform's older interface -----------------------------------------------
    struct LegacyResult
    {
        // The records of the reply (upload, list); empty after a failure.
        QList<ApiPRalFileVo> records;
        // The list's total over all pages.
        qint64 total = 0;
        // Why the request failed; nothing after a success.
        std::optional<CloudError> error;
        // What the user is shown, translated where the text is ours; the platform's own
        // texts as they came.
        QString message;

        bool ok() const { return !error.has_value(); }
    };
    using LegacyDone = std::function<void(const LegacyResult &)>;

    // Sends the record's fields and, unless pdfPath is empty, the PDF as the part "pdf" named
    // after the field "file[0].pdfFileName", without a token. A PDF that cannot be read
    // fails the upload before anything is sent. Success: "success" true with a non-empty
    // "result", whose records are handed over.
    static void uploadFilesWithPath(const QString &pdfPath, const QJsonObject &parameters, LegacyDone done);
    // One page of the older interface's record list, for the user id of its login.
    static void getFileListPage(qint64 page, qint64 rows, LegacyDone done);
    // Deletes the records of the given local ids (passed on as they are).
    static void deleteFilesBylocalIds(const QString &localIds, LegacyDone done);
    // A record of the older interface's replies: its keys "id", "signed", "tempUnit" and
    // "deviceType" name the identifier, the sign state, the unit text and the model.
    static ApiPRalFileVo recordFromLegacyJson(const QJsonObject &object);

    // ---- record files and folders ------------------------------------------------------
    // Fetches a cloud record's files, all at once, into the record's folder under their own
    // (sanitised) names; see RecordFilesDownload. When stopRequested answers true the batch
    // fetches nothing and reports as cancelled. complete runs once, on the main thread.
    // Returns the running batch, which deletes itself after its report.
    static QPointer<RecordFilesDownload> downloadFilesWithURLs(const QList<FileListItem> &items, const QString &folderName,
                                                               RecordFilesDownload::Finished complete,
                                                               std::function<bool()> stopRequested = {});
    // An unstarted download of one file into the documents folder's "Corvane/pdf", under
    // the name the server suggests; a web page in its place is not kept.
    static std::unique_ptr<FileDownload> downloadFileWithURL(const QString &url, QObject *parent = nullptr);

    // True when a folder is at path or was created there, with its missing parents; false
    // (with the reason in error) for an empty path or when it cannot be made, also when a
    // plain file is in the way.
    static bool createFileDir(const QString &path, QString *error = nullptr);
    // The folder of a record's report files, "Corvane/pdf/<name>" in the documents folder,
    // created on demand. The name (from the user or the cloud) is made one safe path
    // component; an empty name is "default". The path is returned also when the folder
    // cannot be created: writing into it then says why.
    static QString fileFolder(const QString &name = QString());
    // The folder of audit-trail exports, "Corvane/Logs/<name>" in the downloads folder,
    // likewise.
    static QString fileLogFolder(const QString &name = QString());

    // ---- record JSON upload and record queries ----------------------------------------
    // What the platform made of a request: its decoded reply, or why there is none. A reply
    // whose "code" is not 0 is a refusal, with the platform's message.
    using RecordReplyDone = std::function<void(const QJsonValue &reply, const std::optional<CloudError> &error)>;

    // Posts the JSON description of a freshly stored reading to the development server's
    // record interface with the session's bearer token (see RecordJsonBody for the body).
    // logger is the connected logger the reading came from; it is not changed. A record
    // without a name is not sent: done gets the reason. done (optional) runs once, on the
    // main thread.
    static void addRecorderToCloudFromBluetoothWithLog(const ApiPRalFileVo &record, qint64 alarmState, bool signDisabled,
                                                       const QDateTime &createTime, const Device &logger,
                                                       const QString &logID, RecordReplyDone done = {});
    // The origin parameters and the data of a cloud record, by its id; an empty id sends no
    // "recordId". done (optional) runs once, on the main thread.
    static void deviceCloudRecordGetOriginParam(const QString &recordId, RecordReplyDone done = {});
    static void deviceCloudRecordGetData(const QString &recordId, RecordReplyDone done = {});

    // ---- firmware -----------------------------------------------------------------------
    // The address of the list on the object-storage host.
    static QString firmwareListUrl();
    // "Server.json" in the application data folder.
    static QString serverJsonPath();
    // "Corvane/Bin" in the user's documents folder, where images are stored.
    static QString firmwareFolder();

    // Fetches the list without the cloud token and, when it is a JSON array, replaces the
    // stored file atomically; otherwise the stored list stays and the reason is logged.
    // done (optional) gets whether the file was replaced, on the main thread.
    static void getCorvaneLogDeviceUpdateList(std::function<void(bool stored)> done = {});
    // True when the stored list offers the model a firmware other than firmwareVersion
    // (see FirmwareUpdateDecision); false when the list is missing, unreadable or no array.
    static bool readDeviceListJSONFile(const QString &model, const QString &firmwareVersion);
    // The first entry naming the model; empty when none does or the list cannot be read.
    static QVariantMap readDeviceDetailDict(const QString &model);

    // An unstarted download of the image at url (HTTPS only) into firmwareFolder(), under
    // the name the server suggests.
    static std::unique_ptr<FileDownload> downloadFW(const QString &url, QObject *parent = nullptr);
};
