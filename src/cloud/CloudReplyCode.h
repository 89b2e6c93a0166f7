#pragma once

#include <QJsonValue>

#include <optional>

// The platform's "code" of a reply: a whole number, or a text holding one ("2003").
// Nothing when the reply is no object, has no code, or the code is neither.
std::optional<qint64> cloudReplyCode(const QJsonValue &reply);

// A reply is a success only when it carries a code and that code is 0: a reply without a
// code says nothing about the request having been carried out.
bool isCloudSuccess(const QJsonValue &reply);
