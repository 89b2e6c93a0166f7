#pragma once

#include <QNetworkReply>
#include <QString>

// Why a network exchange failed, in the interface language. Qt words its network errors
// in English; the common causes a user can act on (no connection, a server that cannot be
// found or refuses, a certificate that does not verify, a proxy) are worded by the
// program. Any other error keeps Qt's text, `qtText`.
QString networkErrorText(QNetworkReply::NetworkError error, const QString &qtText);
