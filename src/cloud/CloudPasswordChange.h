#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class HttpCancel;

// Changing the cloud password without its window.
namespace CloudPasswordChange {

struct Form
{
    QString name;
    QString oldPassword;
    QString newPassword;
    QString repeatedPassword;
};

// The first failing check, in the order the form is read (texts compared as typed): its
// message, translated; nothing when the form may be sent.
std::optional<QString> check(const Form &form);

enum class Outcome {
    Changed,       // the platform accepted: the user is logged in again with the new password
    Refused,       // "原密码错误"
    RequestFailed, // "请求失败"
    Redirected,    // the platform redirected the change and it was not sent on: the detail,
                   // for the user, names where it was sent
};

// Posts the change with the session's token to
// "<platform>/api/base/BaseAccount/couldDataModifyPassword". On acceptance (a "code" of 0)
// stores "name", the new password when "isSave" is on, and starts the automatic login with
// the new password. `done` runs once on the main thread with the outcome and the reason of a
// failure (for the log; for the user after Redirected).
// `cancel`, when given, lets the user end the wait: the request is aborted and `done` gets
// RequestFailed; the platform may have made the change all the same.
void submit(const Form &form, std::function<void(Outcome, const QString &detail)> done,
            std::shared_ptr<HttpCancel> cancel = {});

} // namespace CloudPasswordChange
