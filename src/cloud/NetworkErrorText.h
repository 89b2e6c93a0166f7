#pragma once

#include <QNetworkReply>
#include <QString>

// Why a network exchange failed, in the interface language. Qt words its network errors
// in English; the common causes a user can act on (no connection, a server that cannot be
// found or refuses, a certificate that does not verify, a proxy) are worded by the
// program. Any other error keeps Qt's text, `qtText`.
QString networkErrorText(QNetworkReply::NetworkError error, const QString &qtText);

// Whether `reply` ended because its transfer time-out (QNetworkRequest::setTransferTimeout)
// struck: Qt then aborts it, and it ends as cancelled, though nobody cancelled it. For a reply
// that this program did not abort itself (the caller knows its own aborts).
bool transferTimedOut(const QNetworkReply &reply);
// Why `reply` failed, as networkErrorText words it, a transfer time-out worded as one and
// never as a cancelled request. The same condition as transferTimedOut.
QString networkErrorText(const QNetworkReply &reply);
