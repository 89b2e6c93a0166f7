/*
 * Checks the process's user, the engine's environment variables and the helper program on disk
 * without touching the engine itself. The root check comes first, so its reason is the one given
 * when both apply.
 */
#include "webview/WebEngineStart.h"

#include "foundation/i18n/FormatText.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>

#include <unistd.h>

namespace WebEngineStart {

namespace {

QString webEngineHelperPath()
{
    const QString configured = qEnvironmentVariable("QTWEBENGINE_PROCESS_PATH");
    // A configured path is taken as it is; the library folder is not tried if it proves wrong.
    if (!configured.isEmpty())
        return configured;
    return QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
}

} // namespace

bool sandboxDisabled()
{
    const QString disable = qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX");
    // Any value but empty or "0" counts, even "false".
    if (!disable.isEmpty() && disable != QLatin1String("0"))
        return true;
    // Compares whole flags, so a longer flag that merely begins this way does not count.
    return qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
        .split(QLatin1Char(' '), Qt::SkipEmptyParts)
        .contains(QStringLiteral("--no-sandbox"));
}

std::optional<QString> unavailableReason()
{
    if (geteuid() == 0 && !sandboxDisabled())
        return localizedString(QStringLiteral("网页引擎在沙箱开启时不能以管理员（root）身份运行"));
    const QString helper = webEngineHelperPath();
    if (!QFileInfo(helper).isExecutable())
        return localizedFormat(QStringLiteral("找不到网页引擎的页面进程%@"), {helper});
    return std::nullopt;
}

} // namespace WebEngineStart
