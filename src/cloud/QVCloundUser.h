#pragma once

#include <QString>

// The session with the cloud platform, one for the run. Its authenticated requests are
// built on baseUrl. The cloud preferences hand it the server and port the user chose each
// time they store; until then it keeps what it was given at creation.
class QVCloundUser
{
public:
    static QVCloundUser *sharedClient();

    QString addressIp() const { return m_addressIp; }
    void setAddressIp(const QString &address) { m_addressIp = address; }
    QString port() const { return m_port; }
    void setPort(const QString &port) { m_port = port; }
    // The prefix the request paths are appended to: scheme, host and port, no path end.
    QString baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QString &baseUrl) { m_baseUrl = baseUrl; }

private:
    QVCloundUser() = default;

    QString m_addressIp;
    QString m_port;
    QString m_baseUrl;
};
