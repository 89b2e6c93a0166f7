#pragma once

#include "cloud/ApiPRalFileVo.h"
#include "cloud/FileDownload.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// The files the cloud side moves: the report files of cloud records, the published firmware
// list and firmware images.
//
// The firmware list is fetched once per start into "Server.json" in the application data
// folder and read afresh by every decision, so a list that arrives late takes effect at the
// next decision.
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
    // True when the stored list offers the model a firmware newer than firmwareVersion
    // (see FirmwareUpdateDecision); false when the list is missing, unreadable or no array.
    static bool readDeviceListJSONFile(const QString &model, const QString &firmwareVersion);
    // The first entry naming the model; empty when none does or the list cannot be read.
    static QVariantMap readDeviceDetailDict(const QString &model);

    // An unstarted download of the image at url (HTTPS only) into firmwareFolder(), under
    // the name the server suggests.
    static std::unique_ptr<FileDownload> downloadFW(const QString &url, QObject *parent = nullptr);
};
