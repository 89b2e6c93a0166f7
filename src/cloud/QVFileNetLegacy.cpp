/*
 * Talks to the platform's older interface: a multipart POST for uploads, and GET requests for the
 * record list and for deletion. Each call ends in a LegacyResult for done, and failed ones are
 * built by legacyFailure, so the presence of an error separates failure from success. Upload and
 * delete replies are judged by their "success" flag, while a list reply counts as good as soon as
 * it is an object. Failures found before an upload is sent go through deliverLegacyLater.
 */
#include "cloud/QVFileNet.h"

#include "cloud/CloudCredentials.h"
#include "cloud/CloudHosts.h"
#include "cloud/CloudHttp.h"
#include "cloud/MultipartForm.h"
#include "cloud/QVCloundUser.h"
#include "cloud/ZAZENetwork.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/i18n/SystemErrorText.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

namespace {

// The upload in QVFileNetUpload.cpp posts to the same path. The two differ in their part names, in
// the token, which is not sent here, and in how they read the reply.
const QString kLegacyUploadPath = QStringLiteral("/api/device/DeviceCloudRecord/addRecorderToCloud");
// This path and the next already carry a query, so further parameters have to extend it with "&"
// and not begin a second one with "?".
const QString kLegacyListPath = QStringLiteral("/apiPralFileAction.do?method=getList");
const QString kLegacyDeletePath = QStringLiteral("/apiPralFileAction.do?method=delete");

// Building the failure also logs it, so call this once per failed request. Without a shown text
// the user gets the error's own message.
QVFileNet::LegacyResult legacyFailure(const CloudError &error, const QString &shown = QString())
{
    qCWarning(lcCloud).noquote() << "cloud request failed:" << error.message;
    QVFileNet::LegacyResult result;
    result.error = error;
    // A redirected request is told as such, with the address: a general "failed" would hide
    // that the platform sent it elsewhere and that nothing was sent there.
    result.message = shown.isEmpty() || error.kind == CloudError::Kind::Redirected ? error.message : shown;
    return result;
}

// The 0 stands where an HTTP failure has its status: a refusal is read from the reply's body,
// after the status was accepted.
CloudError refusal(const QString &why)
{
    return CloudError::make(CloudError::Kind::Refused, 0, why);
}

// Outcomes known before anything is sent are handed over from the event loop as well, so a
// caller never sees its completion run inside its own call.
void deliverLegacyLater(QVFileNet::LegacyDone done, QVFileNet::LegacyResult result)
{
    if (!done)
        return;
    // With the application object as context the call runs on that object's thread, whichever
    // thread asked for it.
    QTimer::singleShot(0, QCoreApplication::instance(), [done = std::move(done), result = std::move(result)] { done(result); });
}

// Elements that are not objects are skipped, so the result can be shorter than the array: one
// object, a null and a number give one record.
QList<ApiPRalFileVo> legacyRecords(const QJsonArray &array)
{
    QList<ApiPRalFileVo> records;
    for (const QJsonValue &value : array) {
        if (value.isObject())
            records.append(QVFileNet::recordFromLegacyJson(value.toObject()));
    }
    return records;
}

// A missing value, a text, a number, an empty array and an empty object all count as no content.
bool legacyHasContent(const QJsonValue &value)
{
    return (value.isArray() && !value.toArray().isEmpty()) || (value.isObject() && !value.toObject().isEmpty());
}

QVFileNet::LegacyResult readLegacyUploadReply(const QJsonObject &reply)
{
    const QJsonValue records = reply.value(QStringLiteral("result"));
    // toBool does not convert: "success" has to be a JSON true, while the text "true" or the
    // number 1 reads as false.
    if (reply.value(QStringLiteral("success")).toBool() && legacyHasContent(records)) {
        QVFileNet::LegacyResult result;
        // A "result" sent as a single object passes the content test too, but toArray makes an
        // empty array of it, so records can be empty after a success.
        result.records = legacyRecords(records.toArray());
        result.message = localizedString(QStringLiteral("上传云报告成功"));
        return result;
    }
    const QString message = reply.value(QStringLiteral("msg")).toString();
    // The platform's text serves as both reason and shown message. Without one the two differ: the
    // log says that the report was not accepted, the user sees the general failure text.
    return legacyFailure(refusal(message.isEmpty() ? localizedString(QStringLiteral("平台没有接受报告")) : message),
                         message.isEmpty() ? localizedString(QStringLiteral("上传失败")) : message);
}

} // namespace

ApiPRalFileVo QVFileNet::recordFromLegacyJson(const QJsonObject &object)
{
    ApiPRalFileVo record = ApiPRalFileVo::fromJson(object);
    // The model may come as a number or a text and is kept as text either way: 12 becomes "12",
    // and a missing key gives an empty text.
    const QJsonValue model = object.value(QStringLiteral("deviceType"));
    record.deviceType1 = model.isDouble() ? QString::number(model.toInteger()) : model.toString();
    // These two are reset after fromJson, so that nothing it may have read from the same keys
    // remains.
    record.deviceType = 0;
    record.tempUnit = 0;
    return record;
}

void QVFileNet::uploadFilesWithPath(const QString &pdfPath, const QJsonObject &parameters, LegacyDone done)
{
    MultipartForm form;
    form.addFields(parameters);
    // The PDF is read before the host is looked up, so an unreadable file is reported first even
    // when no host is configured.
    if (!pdfPath.isEmpty()) {
        QFile file(pdfPath);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // Empty bytes alone would not tell an empty file from an unreadable one. A failed open
        // leaves the file closed, and a failed read leaves an error set, so both are tested; an
        // empty but readable PDF is still sent.
        if (!file.isOpen() || file.error() != QFileDevice::NoError) {
            deliverLegacyLater(std::move(done),
                               legacyFailure(CloudError::make(CloudError::Kind::Transport, 0,
                                                              localizedFormat(QStringLiteral("无法读取报告%1$@：%2$@"),
                                                                              {pdfPath, fileErrorText(file)})),
                                             localizedString(QStringLiteral("上传失败"))));
            return;
        }
        // "file[0].pdfFileName" is one literal key, not a path into an array. If the field is
        // missing, the part gets an empty file name.
        form.addFile(QStringLiteral("pdf"), parameters.value(QStringLiteral("file[0].pdfFileName")).toString(),
                     "application/pdf", bytes);
        qCDebug(lcCloud) << "appen data";
    }
    const QString base = CloudHosts::shared().platformBase();
    // Without this test the address would be the bare path, with no host to send to.
    if (base.isEmpty()) {
        deliverLegacyLater(std::move(done), legacyFailure(CloudError::make(CloudError::Kind::Transport, 0,
                                                                     localizedString(QStringLiteral("没有配置云平台地址"))),
                                                    localizedString(QStringLiteral("上传失败"))));
        return;
    }
    HttpRequestSpec spec;
    spec.method = "POST";
    spec.url = QUrl(base + kLegacyUploadPath);
    spec.timeoutMs = kUploadTimeoutMs;
    // Header and body must come from the same form, because a multipart content type names the
    // boundary that separates the parts of the body.
    spec.addHeader("Content-Type", form.contentType());
    spec.body = form.body();
    sendHttp(spec, [done = std::move(done)](const HttpOutcome &outcome) {
        const QString failedText = localizedString(QStringLiteral("上传失败"));
        const auto finish = [&done](const LegacyResult &result) {
            if (done)
                done(result);
        };
        if (outcome.error)
            return finish(legacyFailure(*outcome.error, failedText));
        const HttpReply &reply = *outcome.reply;
        if (reply.status < 200 || reply.status > 299)
            return finish(
                legacyFailure(CloudError::make(CloudError::Kind::HttpStatus, reply.status,
                                               localizedFormat(QStringLiteral("服务器返回了状态码%@"), {reply.status})),
                              failedText));
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
        // Valid JSON with an array at its root is turned down just like broken JSON, as the result
        // is looked up by key.
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return finish(legacyFailure(
                CloudError::notJson(localizedString(QStringLiteral("服务器的应答不是JSON对象"))), failedText));
        finish(readLegacyUploadReply(document.object()));
    });
}

void QVFileNet::getFileListPage(qint64 page, qint64 rows, LegacyDone done)
{
    QVariantMap parameters;
    // User id and token are added only when there is one; the request goes out without them
    // otherwise.
    if (const std::optional<qint64> userId = CloudCredentials::userId())
        parameters.insert(QStringLiteral("userid"), *userId);
    parameters.insert(QStringLiteral("page"), page);
    parameters.insert(QStringLiteral("rows"), rows);
    const QString token = QVCloundUser::sharedClient()->token();
    if (!token.isEmpty())
        parameters.insert(QStringLiteral("token"), token);
    ZAZENetwork::networkGETRequestWithUrl(
        CloudHosts::shared().platformBase() + kLegacyListPath, parameters,
        [done = std::move(done)](bool ok, const QJsonValue &reply, const std::optional<CloudError> &error) {
            LegacyResult result;
            if (!ok)
                result = legacyFailure(error.value_or(CloudError()));
            else if (!reply.isObject())
                result = legacyFailure(CloudError::notJson(localizedString(QStringLiteral("记录列表不是JSON对象"))));
            else {
                const QJsonObject object = reply.toObject();
                // In the request "rows" is the number of records on a page; in the reply the same
                // key holds the records themselves.
                const QJsonValue rows = object.value(QStringLiteral("rows"));
                // An object without a "rows" array is no failure: the caller gets no records and a
                // total of 0, the same as for an empty list.
                if (rows.isArray()) {
                    result.records = legacyRecords(rows.toArray());
                    result.total = object.value(QStringLiteral("total")).toInteger();
                }
            }
            if (done)
                done(result);
        });
}

void QVFileNet::deleteFilesBylocalIds(const QString &localIds, LegacyDone done)
{
    QVariantMap parameters;
    parameters.insert(QStringLiteral("localIds"), localIds);
    const QString token = QVCloundUser::sharedClient()->token();
    if (!token.isEmpty())
        parameters.insert(QStringLiteral("token"), token);
    ZAZENetwork::networkGETRequestWithUrl(
        CloudHosts::shared().platformBase() + kLegacyDeletePath, parameters,
        [done = std::move(done)](bool ok, const QJsonValue &reply, const std::optional<CloudError> &error) {
            LegacyResult result;
            if (!ok) {
                result = legacyFailure(error.value_or(CloudError()));
            } else if (!reply.isObject()) {
                result = legacyFailure(CloudError::notJson(localizedString(QStringLiteral("删除请求的应答不是JSON对象"))));
            } else if (reply.toObject().value(QStringLiteral("success")).toBool()) {
                // A successful deletion carries only the message; records stays empty and total 0.
                result.message = localizedString(QStringLiteral("删除成功"));
            } else {
                // A refused deletion gives its reason in "result", whereas a refused upload gives
                // it in "msg". A "result" that is not a text reads as empty, and the user then
                // sees our own wording, since legacyFailure falls back to the error's message.
                const QString why = reply.toObject().value(QStringLiteral("result")).toString();
                result = legacyFailure(
                    refusal(why.isEmpty() ? localizedString(QStringLiteral("平台没有删除这些记录")) : why), why);
            }
            if (done)
                done(result);
        });
}
