/*
 * Copies the manual for the interface language from the program's resources to the cache folder
 * and opens that copy. documentFile returns either a path or an error text, and showHelp turns the
 * first into an open request and the second into an alert.
 */
#include "app/help/HelpManual.h"

#include "foundation/SavedFile.h"
#include "foundation/WriteFailure.h"
#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "toolkit/DesktopOpening.h"
#include "toolkit/QVAlertWndController.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

QString HelpManual::documentName(bool languageZh)
{
    return languageZh ? QStringLiteral("帮助") : QStringLiteral("help");
}

HelpManual::Document HelpManual::documentFile(bool languageZh)
{
    const QString name = documentName(languageZh) + QStringLiteral(".pdf");
    QFile resource(QStringLiteral(":/help/") + name);
    if (!resource.open(QIODevice::ReadOnly))
        return {std::nullopt, localizedFormat(QStringLiteral("程序中缺少帮助文档%@"), {name})};
    const QByteArray content = resource.readAll();

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/help");
    const QString path = folder + QLatin1Char('/') + name;
    QFile existing(path);
    // The whole content is compared, so a cached copy of the same name from another build is
    // replaced, while an identical one is reused without writing. A missing or unreadable copy
    // falls through to the write.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return {path, QString()};

    // mkpath also succeeds when the folder already exists, so only a real failure ends here.
    if (!QDir().mkpath(folder))
        return {std::nullopt, localizedFormat(QStringLiteral("无法创建文件夹%@"), {folder})};
    QString why;
    if (!SavedFile::writeWhole(path, content, &why))
        return {std::nullopt, WriteFailure::message(path, why)};
    return {path, QString()};
}

void HelpManual::showHelp()
{
    const Document document = documentFile(LocalizedStringManager::sharedInstance()->languageZh());
    if (document.path)
        DesktopOpening::openLocalPath(*document.path, QStringLiteral("无法打开帮助文档"));
    else
        QVAlertWndController::showInfoWithTitle(QStringLiteral("无法打开帮助文档"), document.error);
}
