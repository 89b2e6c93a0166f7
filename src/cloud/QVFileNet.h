#pragma once

#include "cloud/ApiPRalFileVo.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The report files of the cloud records.
class QVFileNet
{
public:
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
};
