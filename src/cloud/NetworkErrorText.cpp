/*
 * Turns Qt network errors into messages in the interface language. A table covers the common
 * causes, and an empty answer from it means that Qt's own text is used. The overload for a whole
 * reply first singles out transfer time-outs, which Qt reports with the same code as a cancelled
 * request.
 */
#include "cloud/NetworkErrorText.h"

#include "foundation/i18n/LocalizedStringManager.h"

namespace {

// The program's words for the common causes; empty for the others.
QString networkWordsFor(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError: return localizedString(QStringLiteral("服务器拒绝了连接"));
    case QNetworkReply::RemoteHostClosedError: return localizedString(QStringLiteral("服务器提前关闭了连接"));
    case QNetworkReply::HostNotFoundError: return localizedString(QStringLiteral("找不到服务器"));
    case QNetworkReply::TimeoutError: return localizedString(QStringLiteral("连接超时"));
    case QNetworkReply::OperationCanceledError: return localizedString(QStringLiteral("请求已取消"));
    case QNetworkReply::SslHandshakeFailedError: return localizedString(QStringLiteral("安全连接失败：服务器的证书未通过验证"));
    // Related codes share one message, since the difference would not help the user.
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError: return localizedString(QStringLiteral("网络暂时不可用"));
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError: return localizedString(QStringLiteral("代理服务器出错"));
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolFailure: return localizedString(QStringLiteral("与服务器的通信不符合协议"));
    case QNetworkReply::UnknownNetworkError: return localizedString(QStringLiteral("网络错误"));
    case QNetworkReply::InsecureRedirectError: return localizedString(QStringLiteral("不安全的重定向：服务器要把请求转到不使用 HTTPS 的地址"));
    case QNetworkReply::TooManyRedirectsError: return localizedString(QStringLiteral("重定向过多"));
    // Empty is the signal for the caller to keep Qt's text, so a new case must return words.
    default: return {};
    }
}

} // namespace

QString networkErrorText(QNetworkReply::NetworkError error, const QString &qtText)
{
    const QString words = networkWordsFor(error);
    return words.isEmpty() ? qtText : words;
}

bool transferTimedOut(const QNetworkReply &reply)
{
    // The code alone cannot tell a time-out from an abort, so the request's limit decides: a
    // cancelled reply with a limit of 30000 ms counts as timed out, one with a limit of 0 does
    // not.
    return reply.error() == QNetworkReply::OperationCanceledError && reply.request().transferTimeout() > 0;
}

QString networkErrorText(const QNetworkReply &reply)
{
    // This has to come before the table, which would word the same code as a cancelled request.
    if (transferTimedOut(reply))
        return localizedString(QStringLiteral("在规定时间内没有收到数据"));
    return networkErrorText(reply.error(), reply.errorString());
}
