#pragma once

#include "cloud/CloudError.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class HttpCancel;

// The platform's JSON requests, one HTTP exchange each, on the shared network access
// manager. Every URL is complete and used as given. Every operation ends in exactly one
// callback on the main thread, within its time limit.
//
// Get, POST and PUT accept a reply only with a 2xx status, a JSON content type and a body
// that decodes; they do not look inside it (callers read the platform's "code").
// POSTJSON and POSTJSONFORMDATA accept any status whose body decodes as JSON; a body that
// does not gives the "localError" 1000 error.
class QVNet
{
public:
    using Succeed = std::function<void(const QJsonValue &reply)>;
    using Failure = std::function<void(const CloudError &error)>;
    using Result = std::function<void(bool ok, const QJsonValue &reply, const std::optional<CloudError> &error)>;

    // The limit of Get, POST and PUT.
    static constexpr int kClientTimeoutMs = 60000;
    static constexpr int kPostJsonTimeoutMs = 30000;
    static constexpr int kPostJsonFormDataTimeoutMs = 10000;

    // With needAuth the session's token goes out as "Authorization: bearer <token>"; with
    // no token the header is left out rather than sent with a token that cannot be valid.
    // `cancel`, when given, ends the request on the user's word (failure gets "…：已取消").
    static void Get(const QString &url, const QJsonObject &dict, bool needAuth, Succeed succeed, Failure failure,
                    std::shared_ptr<HttpCancel> cancel = {});
    static void Get(const QString &url, const QJsonObject &dict, Succeed succeed, Failure failure);
    static void POST(const QString &url, const QJsonObject &dict, bool needAuth, Succeed succeed, Failure failure,
                     std::shared_ptr<HttpCancel> cancel = {});
    static void POST(const QString &url, const QJsonObject &dict, Succeed succeed, Failure failure);
    // Always with the token.
    static void PUT(const QString &url, const QJsonObject &dict, Succeed succeed, Failure failure);

    // The calibration certificate of a logger from the calibration server at baseUrl, stored
    // as "<serial number>.pdf" in certificateFolder(). Stored only when the reply is a 2xx
    // with a PDF body, replacing an earlier certificate; otherwise an earlier certificate
    // stays and completion gets the error. Table name and serial number are
    // percent-encoded; the file name is made safe. Both callbacks are optional and run on
    // the main thread; completion runs exactly once.
    using CertificateProgress = std::function<void(double fraction)>;
    using CertificateCompletion = std::function<void(const QString &filePath, const std::optional<CloudError> &error)>;
    static void downloadCertificateWithURL(const QString &baseUrl, const QString &tableName, const QString &serialNumber,
                                           CertificateProgress progress, CertificateCompletion completion);
    // "Corvane/cer" in the user's downloads folder.
    static QString certificateFolder();
    // Where the certificate of a serial number is stored.
    static QString certificatePath(const QString &serialNumber);

    // `cancel`, when given, ends the request on the user's word (result gets "…：已取消").
    static void POSTJSON(const QString &url, const QJsonObject &parameters, Result result,
                         std::shared_ptr<HttpCancel> cancel = {});
    static void POSTJSONFORMDATA(const QString &url, const QJsonObject &parameters, Result result);
};
