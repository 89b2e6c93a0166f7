#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The cloud platform writes its times as "yyyy-MM-dd HH:mm:ss" (now and then with a "T"
// between date and time) in UTC. Every time text from the platform is read here, so that a
// record's times never depend on the time zone of the computer that reads them.
// Nothing when the text has neither form.
std::optional<QDateTime> parseCloudServerTime(const QString &text);
