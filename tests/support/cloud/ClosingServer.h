#pragma once

#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// A server on 127.0.0.1 that closes every connection the moment it is accepted, before a byte
// of it is read (over HTTPS: before the handshake), so that no request can ever leave to it.
// Counts the connections it closed.
class ClosingServer
{
public:
    ClosingServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++m_connections;
                socket->abort();
                socket->deleteLater();
            }
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    int connections() const { return m_connections; }
    // "https://127.0.0.1:<port>" followed by `path`.
    QString httpsUrl(const QString &path = {}) const
    {
        return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()) + path;
    }

private:
    QTcpServer m_server;
    int m_connections = 0;
};
