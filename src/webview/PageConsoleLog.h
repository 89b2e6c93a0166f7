#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcWebview)

// The platform's pages carry the session token in their address, and the engine quotes that
// address in its console messages ("Mixed Content: The page at 'https://…?token=…'") and in
// their source. Such a text goes to the log only through this, with the query and user part
// of every address in it, and every token-like "name=value", removed. The session's secrets
// are masked by value in every log line besides (LogSecrets), in whatever form a page prints
// them.
QString withoutAddressSecrets(const QString &text);
