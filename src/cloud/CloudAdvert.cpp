/*
 * Asks the platform for its advert and stores the advert's picture on disk. getAd sorts the answer
 * into a failure, a refusal or an advert, whose pictureUrl can then go to downloadImg. picturePath
 * and downloadImg form the file name with the same call, so a picture stored earlier is found
 * without a request.
 */
#include "cloud/CloudAdvert.h"

#include "cloud/CloudError.h"
#include "cloud/CloudHosts.h"
#include "cloud/FileDownload.h"
#include "cloud/ZAZENetwork.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

namespace CloudAdvert {

namespace {

const QString kPictureFallback = QStringLiteral("advert.png");

// "success" as the older interface sends it: a number, a numeric text or a boolean.
bool advertAccepted(const QJsonObject &reply)
{
    // A missing or null value counts as a refusal, and so does text that is not a whole number:
    // the text "true" is refused, the boolean true accepted.
    const QJsonValue value = reply.value(QLatin1String("success"));
    // The cast drops the fraction, so 1.0 is accepted and 0.5 refused.
    if (value.isDouble())
        return std::isfinite(value.toDouble()) && static_cast<qint64>(value.toDouble()) != 0;
    if (value.isString())
        return value.toString().trimmed().toLongLong() != 0;
    return value.isBool() && value.toBool();
}

// Values that are neither text nor number give an empty text, the same as a missing key.
QString advertText(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    return QString();
}

} // namespace

void getAd(std::function<void(const Reply &)> done)
{
    const QString url = CloudHosts::shared().platformBase() + QStringLiteral("/apiAdvertiseAction.do?method=getAdvertiseInfo");
    ZAZENetwork::networkGETRequestWithUrl(url, {}, [done = std::move(done)](bool ok, const QJsonValue &value,
                                                                    const std::optional<CloudError> &error) {
        Reply reply;
        if (!ok) {
            // value_or keeps failure set even when no error came along; its text is then empty,
            // but the reply still reads as a failure.
            reply.failure = error.value_or(CloudError()).message;
            reply.redirected = error && error->kind == CloudError::Kind::Redirected;
        } else if (!advertAccepted(value.toObject())) {
            // A reply that is not a JSON object reads as an empty object, so it ends here with an
            // empty refusal text.
            reply.refusal = advertText(value.toObject(), "result");
        } else {
            const QJsonObject result = value.toObject().value(QLatin1String("result")).toObject();
            Advert advert;
            advert.title = advertText(result, "title");
            advert.detailUrl = QUrl(advertText(result, "deskUrl"));
            // The parts are joined without a separator: "ads/" and "a.png" give "ads/a.png", so
            // imageUrl has to bring its own slash.
            advert.pictureUrl = QUrl(advertText(result, "imageUrl") + advertText(result, "imageDeskName"));
            reply.advert = advert;
        }
        // done is called without a check, so getAd needs a callable one; downloadImg accepts an
        // empty one.
        done(reply);
    });
}

QString pictureFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(QStringLiteral("Corvane/AD"));
}

// Only the last segment of the address counts, so pictures of the same name from different folders
// share one stored file.
QString picturePath(const QUrl &pictureUrl)
{
    return QDir(pictureFolder()).filePath(FileDownload::safeFileName(pictureUrl.fileName(), kPictureFallback));
}

void downloadImg(const QUrl &pictureUrl, std::function<void(const QString &, const std::optional<CloudError> &)> done)
{
    FileDownload::Rules rules;
    rules.folder = pictureFolder();
    // The name the address gives, so that the file a failed download leaves is the one
    // picturePath() names.
    rules.fixedName = FileDownload::safeFileName(pictureUrl.fileName(), kPictureFallback);
    rules.checkContent = [](const QByteArray &head, const QByteArray &contentType) -> std::optional<QString> {
        if (head.isEmpty())
            return localizedString(QStringLiteral("图片为空"));
        // Either sign is enough, which also catches a page labelled as an image. An SVG picture
        // sent as plain markup starts with the same character and is refused too.
        if (contentType.startsWith("text/") || head.trimmed().startsWith('<'))
            return localizedString(QStringLiteral("收到的是网页而不是图片"));
        return std::nullopt;
    };
    auto *download = new FileDownload(pictureUrl, std::move(rules), QCoreApplication::instance());
    download->setFinishedCallback([download, done = std::move(done)](const FileDownload::Result &result) {
        if (result.ok())
            qCDebug(lcCloud) << "File downloaded to:" << result.filePath;
        else if (result.error)
            qCWarning(lcCloud).noquote() << "the advert picture was not stored:" << result.error->message;
        if (done)
            done(result.filePath, result.error);
        download->deleteLater();
    });
    download->start();
}

} // namespace CloudAdvert
