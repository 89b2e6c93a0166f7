#include "cloud/QVCloundUser.h"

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

void QVCloundUser::clearSession()
{
    m_token.clear();
    m_sessionId.clear();
    m_password.clear();
}
