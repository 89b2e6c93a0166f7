#pragma once

#include <QString>

// The session with the cloud platform, one for the run, used on the main thread. Its
// authenticated requests are built on baseUrl. The cloud preferences hand it the server
// and port the user chose each time they store; until then it keeps the production host.
class QVCloundUser
{
public:
    static QVCloundUser *sharedClient();

    // The production cloud host, the address of a session no one has configured.
    static QString defaultAddress();

    // Set by the shell on "c-login" and cleared on "closePop".
    bool isLogin() const { return m_isLogin; }
    void setIsLogin(bool isLogin) { m_isLogin = isLogin; }

    QString addressIp() const { return m_addressIp; }
    void setAddressIp(const QString &address) { m_addressIp = address; }
    QString port() const { return m_port; }
    void setPort(const QString &port) { m_port = port; }
    // The prefix the request paths are appended to: scheme, host and port, no path end.
    QString baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QString &baseUrl) { m_baseUrl = baseUrl; }

    // The bearer token of the session; empty when there is none. It, the session id and the
    // password (with its digest, which the login sends) are kept from the log (LogSecrets)
    // while the session holds them.
    QString token() const { return m_token; }
    void setToken(const QString &token);
    // The platform's session id from the last login; empty when there is none.
    QString sessionId() const { return m_sessionId; }
    void setSessionId(const QString &sessionId);
    // The account as typed in the login form, the password in plain text: kept in memory
    // only, for the logins that follow a password change or a user-centre visit.
    QString username() const { return m_username; }
    void setUsername(const QString &username) { m_username = username; }
    QString password() const { return m_password; }
    void setPassword(const QString &password);

    // Forgets the session's token and id and the typed password; the name stays.
    void clearSession();

private:
    QVCloundUser();

    bool m_isLogin = false;
    QString m_addressIp;
    QString m_port;
    QString m_baseUrl;
    QString m_token;
    QString m_sessionId;
    QString m_username;
    QString m_password;
};
