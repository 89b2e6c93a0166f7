/*
 * Holds the cloud session in memory and reports each new secret to LogSecrets as it is set.
 */
#include "cloud/QVCloundUser.h"

#include "foundation/Digests.h"
#include "foundation/logging/LogSecrets.h"

QVCloundUser *QVCloundUser::sharedClient()
{
    static QVCloundUser *instance = new QVCloundUser;
    return instance;
}

QString QVCloundUser::defaultAddress()
{
    return QStringLiteral("https://cloud.corvanelog.example");
}

QVCloundUser::QVCloundUser()
    : m_addressIp(defaultAddress())
    , m_baseUrl(defaultAddress())
{
}

void QVCloundUser::setToken(const QString &token)
{
    m_token = token;
    LogSecrets::keep(token);
}

void QVCloundUser::setSessionId(const QString &sessionId)
{
    m_sessionId = sessionId;
    LogSecrets::keep(sessionId);
}

void QVCloundUser::setPassword(const QString &password)
{
    m_password = password;
    LogSecrets::keep(password);
    // The digest is registered too, but not for an empty password, whose MD5 would not be empty.
    LogSecrets::keep(password.isEmpty() ? QString() : MD5(password));
}

void QVCloundUser::clearSession()
{
    // Going through the setters updates LogSecrets as well; the login flag is left alone.
    setToken(QString());
    setSessionId(QString());
    setPassword(QString());
}
