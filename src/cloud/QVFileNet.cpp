/*
 * Keeps a stored copy of the published firmware list and answers upgrade questions from it. A
 * fetch runs through sendHttp into storeList, which checks the transport, the status and the JSON
 * shape in that order before it overwrites the file. The read functions share nothing in memory
 * with the fetch: both parse the file again through readStoredList, so the path from
 * serverJsonPath is the link between writer and readers. Image downloads stand apart: they take an
 * address from the caller and are handed back unstarted.
 */
#include "cloud/QVFileNet.h"

#include "cloud/CloudHosts.h"
#include "cloud/CloudHttp.h"
#include "cloud/DownloadedContent.h"
#include "cloud/FirmwareUpdateDecision.h"
#include "foundation/SavedFile.h"
#include "foundation/WriteFailure.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QUrl>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcCloud)

namespace {

constexpr int kListTimeoutMs = 60000;

// A file that cannot be opened, broken JSON and a root that is no array all end as nothing, with a
// log line each. The two callers turn that into their own negative answer, false or an empty map.
std::optional<QJsonArray> readStoredList()
{
    QFile file(QVFileNet::serverJsonPath());
    if (!file.open(QIODevice::ReadOnly)) {
        qCInfo(lcCloud).noquote() << QStringLiteral("无法读取JSON文件：%1").arg(file.errorString());
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCInfo(lcCloud).noquote() << QStringLiteral("无法解析JSON文件：%1").arg(error.errorString());
        return std::nullopt;
    }
    if (!document.isArray()) {
        qCInfo(lcCloud).noquote() << QStringLiteral("JSON文件内容不是数组");
        return std::nullopt;
    }
    return document.array();
}

// Calls done once on each way out, if there is one. An existing file is left alone until the reply
// has passed all checks.
void storeList(const HttpOutcome &outcome, const std::function<void(bool)> &done)
{
    const auto finish = [&done](bool stored) {
        if (done)
            done(stored);
    };
    // This test has to come first: the lines below read outcome.reply without asking whether it is
    // there.
    if (outcome.error) {
        qCWarning(lcCloud).noquote() << "firmware list:" << outcome.error->message;
        return finish(false);
    }
    // A status from 200 to 299 passes. A 204 without a body gets through here and is stopped by
    // the parser, since empty text is not JSON.
    if (outcome.reply->status < 200 || outcome.reply->status > 299) {
        qCWarning(lcCloud) << "firmware list: HTTP status" << outcome.reply->status;
        return finish(false);
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(outcome.reply->body, &error);
    // Only a list can answer a decision: anything else would replace a good list with one
    // that offers nothing.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        qCWarning(lcCloud).noquote() << QStringLiteral("无法序列化JSON数据")
                                     << (error.error != QJsonParseError::NoError ? error.errorString()
                                                                                 : QStringLiteral("not an array"));
        return finish(false);
    }
    // Qt names the application data folder but does not promise that it exists, so it is made
    // before the write.
    const QString folder = QFileInfo(QVFileNet::serverJsonPath()).absolutePath();
    qCInfo(lcCloud).noquote() << QStringLiteral("存储JSON目录:%1").arg(folder);
    QDir().mkpath(folder);
    const QString path = QVFileNet::serverJsonPath();
    QString why;
    // What is stored is the parsed document written out again, not the bytes received, so white
    // space and key order may differ from the server's file.
    if (!SavedFile::writeWhole(path, document.toJson(QJsonDocument::Indented), &why)) {
        qCWarning(lcCloud).noquote() << "firmware list cannot be stored:" << WriteFailure::message(path, why);
        return finish(false);
    }
    qCInfo(lcCloud).noquote() << QStringLiteral("JSON数组已存储到目录:%1").arg(path);
    finish(true);
}

} // namespace

// All trailing slashes of the base are cut, as the path brings its own: a base ending in "//"
// still gives a single slash before "Firmware".
QString QVFileNet::firmwareListUrl()
{
    QString base = CloudHosts::shared().firmwareListBase();
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + QStringLiteral("/Firmware/CorvaneLog/Server.json");
}

QString QVFileNet::serverJsonPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("Server.json"));
}

QString QVFileNet::firmwareFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(QStringLiteral("Corvane/Bin"));
}

void QVFileNet::getCorvaneLogDeviceUpdateList(std::function<void(bool stored)> done)
{
    HttpRequestSpec spec;
    spec.url = QUrl(firmwareListUrl());
    spec.timeoutMs = kListTimeoutMs;
    // QUrl keeps the scheme in lower case, so "HTTPS" passes too, while an address without a
    // scheme stops here. On this path done runs inside the call itself, before the function
    // returns.
    if (spec.url.scheme() != QLatin1String("https")) {
        qCWarning(lcCloud).noquote() << "firmware list: not an HTTPS address:" << spec.url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        if (done)
            done(false);
        return;
    }
    sendHttp(spec, [done = std::move(done)](const HttpOutcome &outcome) { storeList(outcome, done); });
}

bool QVFileNet::readDeviceListJSONFile(const QString &model, const QString &firmwareVersion)
{
    const std::optional<QJsonArray> list = readStoredList();
    return list && FirmwareUpdateDecision::offersUpgrade(*list, model, firmwareVersion);
}

// The empty map does not tell a missing list from a model that is not in it; only the former
// leaves a line in the log.
QVariantMap QVFileNet::readDeviceDetailDict(const QString &model)
{
    const std::optional<QJsonArray> list = readStoredList();
    if (!list)
        return {};
    const std::optional<QJsonObject> entry = FirmwareUpdateDecision::entryForModel(*list, model);
    return entry ? entry->toVariantMap() : QVariantMap();
}

std::unique_ptr<FileDownload> QVFileNet::downloadFW(const QString &url, QObject *parent)
{
    // Unlike downloadFileWithURL, this sets httpsOnly, and it uses the content check made for
    // firmware instead of the one for report files.
    FileDownload::Rules rules;
    rules.httpsOnly = true;
    rules.folder = firmwareFolder();
    rules.fallbackName = QStringLiteral("firmware.bin");
    // A web page or a JSON error answered with 200 (a portal, a missing-object reply) must
    // never reach a logger.
    rules.checkContent = &DownloadedContent::refusedAsFirmware;
    return std::make_unique<FileDownload>(QUrl(url), std::move(rules), parent);
}
