#include "webview/WebEngineStart.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>

#include <unistd.h>

namespace WebEngineStart {

namespace {

QString webEngineHelperPath()
{
    const QString configured = qEnvironmentVariable("QTWEBENGINE_PROCESS_PATH");
    if (!configured.isEmpty())
        return configured;
    return QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
}

} // namespace

bool sandboxDisabled()
{
    const QString disable = qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX");
    if (!disable.isEmpty() && disable != QLatin1String("0"))
        return true;
    return qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
        .split(QLatin1Char(' '), Qt::SkipEmptyParts)
        .contains(QStringLiteral("--no-sandbox"));
}

std::optional<QString> unavailableReason()
{
    if (geteuid() == 0 && !sandboxDisabled())
        return QStringLiteral("the web engine does not run for the administrator (root) with its sandbox on");
    const QString helper = webEngineHelperPath();
    if (!QFileInfo(helper).isExecutable())
        return QStringLiteral("the web engine's page process %1 is missing").arg(helper);
    return std::nullopt;
}

} // namespace WebEngineStart
