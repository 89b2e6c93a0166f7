#pragma once

#include <QString>

#include <optional>

// The cloud server the user chose: an address from the server list ("host" or
// "scheme://host[:port]") and the port typed in the preferences.

// The port text is acceptable when it is empty (the address's own or the scheme's port
// applies) or a whole number from 1 to 65535 in plain digits.
bool isAcceptableCloudPort(const QString &port);

// The base address of the session's requests: the address with https assumed when it
// names no scheme, the typed port in place of any port of its own, no trailing "/".
// Nothing when the address is not a host the requests can go to or the port is not
// acceptable, so a request is never built on a half-formed address such as "host:".
std::optional<QString> cloudBaseUrl(const QString &address, const QString &port);
