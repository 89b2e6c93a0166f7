/*
 * Sends a cloud record and its report files as one multipart POST and turns each outcome into an
 * UploadResult. uploadFiles builds the form on the calling thread and passes it to the main
 * thread, where host and token are read and send issues the request. The reply is then tested for
 * transport error, status, empty body, content type and JSON, in that order, before
 * readUploadReply looks at what the platform decided. Results reach the caller through deliver,
 * which logs failures and calls done from the event loop.
 */
#include "cloud/QVFileNet.h"

#include "cloud/CloudError.h"
#include "cloud/CloudHosts.h"
#include "cloud/CloudHttp.h"
#include "cloud/CloudReplyCode.h"
#include "cloud/MultipartForm.h"
#include "cloud/QVCloundUser.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "foundation/i18n/SystemErrorText.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

namespace {

const QString kUploadPath = QStringLiteral("/api/device/DeviceCloudRecord/addRecorderToCloud");

// The message is for the user and falls back to a general text when empty; the detail is for the
// log. Always pass a detail, because deliver recognises a failure worth logging by it.
QVFileNet::UploadResult failed(const QString &message, const QString &detail)
{
    QVFileNet::UploadResult result;
    result.message = message.isEmpty() ? localizedString(QStringLiteral("上传失败")) : message;
    result.detail = detail;
    return result;
}

// The comparison is exact, so the type must arrive in lower case and without parameters such as a
// charset. The octet-stream type says nothing about the content; the JSON parser settles that
// afterwards.
bool isAcceptedReplyType(const QByteArray &contentType)
{
    return contentType == "application/json" || contentType == "text/json"
           || contentType == "application/octet-stream";
}

// Every outcome is handed over from the event loop, also one known before sending, so that
// a caller never sees its completion run inside its own call.
void deliver(QVFileNet::UploadDone done, QVFileNet::UploadResult result)
{
    if (!result.detail.isEmpty())
        qCWarning(lcCloud) << "report upload failed:" << result.detail;
    if (!done)
        return;
    // The application object, not the network manager: a worker must not be the first to ask
    // for the manager, which would then belong to the worker's thread.
    QTimer::singleShot(0, QCoreApplication::instance(), [done = std::move(done), result = std::move(result)] { done(result); });
}

// Holds just the name and type, which are settled before the file is opened, so a path that adds
// no part is not read at all.
struct FilePart
{
    QString fileName;
    QByteArray contentType;
};

// What a listed path is sent as, by the text after its last "."; nothing for other files.
std::optional<FilePart> filePartFor(const QString &path, const QString &dataName)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    // A path without a dot is tested as a whole.
    const QString extension = dot < 0 ? path : path.mid(dot + 1);
    // Without a data name the file keeps its own, up to the last dot: "a.b.pdf" gives "a.b", to
    // which the ending is added again.
    const QString name = dataName.isEmpty() ? QFileInfo(path).completeBaseName() : dataName;
    // Looks for the letters anywhere in the extension and minds their case: "pdf" and "pdf2"
    // match, "PDF" does not.
    if (extension.contains(QStringLiteral("pdf")))
        return FilePart{name + QStringLiteral(".pdf"), "application/pdf"};
    if (extension.contains(QStringLiteral("csf")))
        return FilePart{name + QStringLiteral(".csf"), "application/octet-stream"};
    return std::nullopt;
}

// Declared here because uploadFiles uses it before its definition. The unnamed namespace further
// down is the same one, so both refer to one function.
void send(const HttpRequestSpec &spec, QVFileNet::UploadDone done);

} // namespace

QVFileNet::UploadResult QVFileNet::readUploadReply(const QJsonValue &reply)
{
    const QJsonObject object = reply.toObject();
    const QJsonValue data = object.value(QStringLiteral("data"));
    // A code of 0 is not enough: without "data", or with a null there, no record was made that
    // could be handed back.
    if (isCloudSuccess(reply) && !data.isUndefined() && !data.isNull()) {
        UploadResult result;
        result.record = ApiPRalFileVo::fromJson(data.toObject());
        result.message = localizedString(QStringLiteral("上传云报告成功"));
        return result;
    }
    const QString message = object.value(QStringLiteral("message")).toString();
    const std::optional<qint64> code = cloudReplyCode(reply);
    // Code 7 gives the refusal text with 7. Code 0 without data, and a reply without a code, both
    // give the text that no record came back. The platform's message, if there is one, is what the
    // user sees in all these cases.
    return failed(message, code && *code != 0 ? localizedFormat(QStringLiteral("平台拒绝了该记录，代码为%@"), {*code})
                                : localizedString(QStringLiteral("平台的应答中没有记录")));
}

void QVFileNet::uploadFiles(const QStringList &paths, const QJsonObject &parameters, UploadDone done)
{
    MultipartForm form;
    form.addFields(parameters);
    qCDebug(lcCloud) << "生成参数";
    const QString dataName = parameters.value(QStringLiteral("dataName")).toString();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        const std::optional<FilePart> part = filePartFor(path, dataName);
        if (!part)
            continue;
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // Both tests are needed: a failed open leaves the file closed, while a read that breaks
        // off leaves it open with an error set. An empty but readable file passes and is sent as
        // an empty part.
        if (!file.isOpen() || file.error() != QFileDevice::NoError) {
            // Leaving here drops the form with the files read so far; nothing has been sent yet.
            deliver(std::move(done),
                    failed(QString(),
                           localizedFormat(QStringLiteral("无法读取报告文件%1$@：%2$@"), {path, fileErrorText(file)})));
            return;
        }
        // The number is the position in the list, not a count of parts: "a.pdf", "b.txt", "c.csf"
        // are sent as "file[0]" and "file[2]".
        form.addFile(QStringLiteral("file[%1]").arg(i), part->fileName, part->contentType, bytes);
    }

    // The files are read on the caller's thread (report generation runs on workers); the
    // session, the host and the request belong to the main thread.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [form = std::move(form), done = std::move(done)]() mutable {
        // Called on the main thread, this block runs at once; from a worker it is queued, and
        // uploadFiles may return before the host is even checked. The lambda is mutable because it
        // moves done out.
        const QString base = CloudHosts::shared().platformBase();
        if (base.isEmpty()) {
            deliver(std::move(done), failed(QString(), localizedString(QStringLiteral("没有配置云平台地址"))));
            return;
        }
        HttpRequestSpec spec;
        spec.method = "POST";
        spec.url = QUrl(base + kUploadPath);
        spec.timeoutMs = kUploadTimeoutMs;
        spec.addHeader("Content-Type", form.contentType());
        spec.addHeader("Accept", "application/json, text/json");
        const QString token = QVCloundUser::sharedClient()->token();
        // Without a session the header is left out, and the request is still sent for the platform
        // to judge.
        if (!token.isEmpty())
            spec.addHeader("Authorization", "bearer " + token.toUtf8());
        spec.body = form.body();
        send(spec, std::move(done));
    });
}

namespace {

// Each branch moves done out of the lambda and leaves at once, so it is handed over a single time.
// A new branch must return too, or the next deliver would get an emptied function.
void send(const HttpRequestSpec &spec, QVFileNet::UploadDone done)
{
    sendHttp(spec, [done = std::move(done)](const HttpOutcome &outcome) mutable {
        if (outcome.error) {
            // A redirected upload says where it was sent: "upload failed" alone would hide it.
            const bool redirected = outcome.error->kind == CloudError::Kind::Redirected;
            // For errors other than a redirect the message is empty, so the user sees the general
            // text while the log keeps the real reason.
            deliver(std::move(done), failed(redirected ? outcome.error->message : QString(), outcome.error->message));
            return;
        }
        const HttpReply &reply = *outcome.reply;
        if (reply.status < 200 || reply.status > 299) {
            deliver(std::move(done), failed(QString(), localizedFormat(QStringLiteral("服务器返回了状态码%@"), {reply.status})));
            return;
        }
        // White space alone counts as empty. Testing this before the type and the JSON gives the
        // log the plainer reason.
        if (reply.body.trimmed().isEmpty()) {
            deliver(std::move(done), failed(QString(), localizedString(QStringLiteral("服务器的应答为空"))));
            return;
        }
        // A web page answered with status 200 is reported by its type here, which tells more than
        // the parser error it would otherwise end in.
        if (!isAcceptedReplyType(reply.contentType)) {
            deliver(std::move(done),
                    failed(QString(),
                           localizedFormat(QStringLiteral("服务器返回了“%@”而不是JSON"),
                                           {QString::fromLatin1(reply.contentType)})));
            return;
        }
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            deliver(std::move(done), failed(QString(), localizedString(QStringLiteral("服务器的应答不是JSON对象"))));
            return;
        }
        // Only now do the platform's own code and data count; everything before concerned the
        // transport and the form of the reply.
        deliver(std::move(done), QVFileNet::readUploadReply(document.object()));
    });
}

} // namespace
