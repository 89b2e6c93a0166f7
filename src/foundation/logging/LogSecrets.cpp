#include "foundation/logging/LogSecrets.h"

#include "foundation/logging/SecretMasker.h"

#include <atomic>

namespace {

SecretMasker &runMasker()
{
    static SecretMasker shared;
    return shared;
}

std::atomic<QtMessageHandler> g_previous{nullptr};

void maskingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString clean = runMasker().masked(message);
    if (const QtMessageHandler previous = g_previous.load())
        previous(type, context, clean);
}

} // namespace

namespace LogSecrets {

void keep(const QString &value)
{
    // Asked again at every use of a stored token: known values cost a look-up, nothing more.
    runMasker().keep(value);
}

QString masked(const QString &text)
{
    return runMasker().masked(text);
}

QtMessageHandler installMaskingHandler()
{
    const QtMessageHandler previous = qInstallMessageHandler(maskingHandler);
    // Installed twice, it must not hand messages to itself.
    if (previous != maskingHandler)
        g_previous.store(previous);
    return previous;
}

} // namespace LogSecrets
