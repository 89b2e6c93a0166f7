/*
 * Posts the JSON of a reading and queries two kinds of data of a cloud record, all at the record
 * server's address. Requests go through QVNet with two callbacks: finishRecordRequest judges a
 * decoded reply, and failRecordRequest handles an error that came instead of one. Both work the
 * same description of the request into their message, so the log and the caller can tell which
 * record was meant.
 */
#include "cloud/QVFileNet.h"

#include "cloud/CloudHosts.h"
#include "cloud/CloudReplyCode.h"
#include "cloud/QVNet.h"
#include "cloud/RecordJsonBody.h"
#include "foundation/i18n/FormatText.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

namespace {

const QString kRecordUploadPath = QStringLiteral("/api/device/DeviceCloudRecord/addRecorderToCloudFromBluetooth");
const QString kOriginParamPath = QStringLiteral("/api/device/DeviceCloudRecord/getOriginParam");
const QString kRecordDataPath = QStringLiteral("/api/device/DeviceCloudRecord/data");

// This base is separate from the platformBase that the report uploads use. Its trailing slashes
// are cut because each path constant starts with one.
QString recordServerUrl(const QString &path)
{
    QString base = CloudHosts::shared().recordServerBase();
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + path;
}

// The platform answers refusals with a "code" other than 0 and its reason in "message".
void finishRecordRequest(const QString &what, const QVFileNet::RecordReplyDone &done, const QJsonValue &reply)
{
    // Only this branch calls done without an error. A refusal below still passes the reply along,
    // so the caller can look into it.
    if (isCloudSuccess(reply)) {
        if (done)
            done(reply, std::nullopt);
        return;
    }
    const std::optional<qint64> code = cloudReplyCode(reply);
    const QString message = reply.toObject().value(QStringLiteral("message")).toString();
    // A code of 500 with a message gives the refusal text with 500, then ": " and the message. A
    // reply without a code gets the other text, followed by the message in the same way.
    QString why = code ? localizedFormat(QStringLiteral("平台拒绝了%1$@，代码为%2$@"), {what, *code})
                       : localizedFormat(QStringLiteral("平台对%@的应答中没有代码"), {what});
    if (!message.isEmpty())
        why += QStringLiteral(": ") + message;
    qCWarning(lcCloud).noquote() << why;
    // A missing code is stored as 0 in the error, so a 0 there does not mean success; what counts
    // is that an error is present.
    if (done)
        done(reply, CloudError::make(CloudError::Kind::Refused, int(code.value_or(0)), why));
}

// Works on a copy and changes just the message, so the kind of error the caller may test stays as
// it came. The reply handed over is a null value.
void failRecordRequest(const QString &what, const QVFileNet::RecordReplyDone &done, const CloudError &error)
{
    CloudError named = error;
    named.message = QStringLiteral("%1: %2").arg(what, error.message);
    qCWarning(lcCloud).noquote() << named.message;
    if (done)
        done(QJsonValue(), named);
}

void getRecord(const QString &path, const QString &what, const QString &recordId, QVFileNet::RecordReplyDone done)
{
    QJsonObject parameters;
    // An empty id leaves the key out altogether instead of sending an empty text.
    if (!recordId.isEmpty())
        parameters.insert(QStringLiteral("recordId"), recordId);
    // Either callback may be the one that ends the request, so both hold their own copy of done;
    // moving it into one would leave the other empty.
    QVNet::Get(
        recordServerUrl(path), parameters, true,
        [what, done](const QJsonValue &reply) { finishRecordRequest(what, done, reply); },
        [what, done](const CloudError &error) { failRecordRequest(what, done, error); });
}

} // namespace

void QVFileNet::addRecorderToCloudFromBluetoothWithLog(const ApiPRalFileVo &record, qint64 alarmState, bool signDisabled,
                                                       const QDateTime &createTime, const Device &logger,
                                                       const QString &logID, RecordReplyDone done)
{
    const QString what = localizedFormat(QStringLiteral("记录%@的上传"), {record.dataName});
    RecordJsonBody::Facts facts;
    facts.alarmState = alarmState;
    facts.signDisabled = signDisabled;
    facts.createTime = createTime;
    facts.localId = logID;
    const std::optional<QJsonObject> body = RecordJsonBody::build(record, logger, facts);
    // The message names the reading by logID, as the data name is the very thing that is missing.
    if (!body) {
        const CloudError error = CloudError::make(CloudError::Kind::Refused, 0,
                                                  localizedFormat(QStringLiteral("数据集%@没有名称，无法存入云端"), {logID}));
        qCWarning(lcCloud).noquote() << error.message;
        // Handing the reason over from the event loop keeps done from running inside this call, so
        // callers need not expect it before the function returns.
        if (done)
            QTimer::singleShot(0, QCoreApplication::instance(), [done, error] { done(QJsonValue(), error); });
        return;
    }
    QVNet::POST(
        recordServerUrl(kRecordUploadPath), *body, true,
        [what, done](const QJsonValue &reply) { finishRecordRequest(what, done, reply); },
        [what, done](const CloudError &error) { failRecordRequest(what, done, error); });
}

void QVFileNet::deviceCloudRecordGetOriginParam(const QString &recordId, RecordReplyDone done)
{
    getRecord(kOriginParamPath, localizedFormat(QStringLiteral("查询记录%@的原始参数"), {recordId}), recordId,
              std::move(done));
}

void QVFileNet::deviceCloudRecordGetData(const QString &recordId, RecordReplyDone done)
{
    getRecord(kRecordDataPath, localizedFormat(QStringLiteral("查询记录%@的数据"), {recordId}), recordId, std::move(done));
}
