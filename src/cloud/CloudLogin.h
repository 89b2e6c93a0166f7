#pragma once

#include "cloud/CloudError.h"

#include <QJsonValue>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class HttpCancel;

// The cloud login without its window: the request, the reading of the reply, what a login
// stores, and the logout.
namespace CloudLogin {

struct Result
{
    enum class Outcome { LoggedIn, Refused, RequestFailed };
    Outcome outcome = Outcome::RequestFailed;
    // What the user is shown, ready for display; empty after a login.
    QString message;
    // Why, for the log.
    QString detail;
};

// The first problem of the typed name and password (after trimming): "请输入用户名" or
// "请输入密码", translated; nothing when both are present.
std::optional<QString> checkForm(const QString &name, const QString &password);

// What a login reply means: the message of its "code" when it refuses. A reply without a
// code is not a login, whatever its status.
Result readReply(const QJsonValue &reply);

// Logs in to "<platform>/api/base/BaseAccount/login" with the name and the MD5 of the
// password. On success the session gets the token and session id, the settings "token" and
// "JSESSIONID"; a login from the form (autoLogin false) also stores "isSave" and "name",
// and the password in the password store when isSave is on (forgetting it when off).
// "c-login" is posted after a success. `done` runs once on the main thread. `cancel`, when
// given, lets the user end the wait: the request is aborted, nothing is stored or posted,
// and `done` gets a failed result (the caller that cancelled says nothing more).
void loginWithUserName(const QString &name, const QString &password, bool autoLogin, bool isSave,
                       std::function<void(const Result &)> done, std::shared_ptr<HttpCancel> cancel = {});

// The address of a platform page ("/user/register", "/user/recover", ...).
QString platformPage(const QString &path);

// Ends the session: forgets the remembered password, the token and session id (in memory
// and in the settings), marks the session logged out and posts "closePop". The name and
// "isSave" stay. False with the reason in `error` when something could not be forgotten
// (the session is ended anyway).
bool logout(QString *error);

} // namespace CloudLogin
