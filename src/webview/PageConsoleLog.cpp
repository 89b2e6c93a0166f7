#include "webview/PageConsoleLog.h"

#include <QRegularExpression>

// Qt prints debug messages of its non-"qt." categories unless told otherwise, and the pages'
// console is theirs, not ours: it is logged only when a logging rule asks for it
// ("corvane.webview.debug=true" in QT_LOGGING_RULES or a rules file).
Q_LOGGING_CATEGORY(lcWebview, "corvane.webview", QtWarningMsg)

QString withoutAddressSecrets(const QString &text)
{
    // An address runs to the next space or quote; what follows its "?" or "#" is dropped,
    // and so is a user part before its host.
    static const QRegularExpression address(QStringLiteral(R"(([a-zA-Z][a-zA-Z0-9+.\-]*://)(?:[^\s'"<>/@]*@)?([^\s'"<>?#]*)(?:[?#][^\s'"<>]*)?)"));
    // A credential outside an address (a script printing its own query): name=value.
    static const QRegularExpression credential(
        QStringLiteral(R"(\b(token|access_token|jsessionid|sessionid|password|psd)=[^\s&'"<>]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString cleaned = text;
    cleaned.replace(address, QStringLiteral("\\1\\2"));
    cleaned.replace(credential, QStringLiteral("\\1=…"));
    return cleaned;
}
