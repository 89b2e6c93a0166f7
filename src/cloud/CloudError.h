#pragma once

#include <QString>

// Why a cloud request did not deliver a usable reply. The request layer shows nothing;
// callers choose what the user sees.
struct CloudError
{
    enum class Kind {
        Transport,   // no connection, connection refused or closed early, body cut short
        Timeout,     // no complete reply within the request's time limit
        Tls,         // the server's certificate did not verify
        HttpStatus,  // a reply outside 200-299 where the operation requires one
        ContentType, // a reply that does not declare JSON where the operation requires it
        NotJson,     // a body that does not decode as JSON
        Refused,     // a well-formed reply whose "code" (or "success") is not a success
        Redirected,  // sent elsewhere by the platform, and not sent there (the message says where)
    };

    // The error of the platform's own client for a body that is not JSON.
    static constexpr int kLocalErrorNotJson = 1000;

    Kind kind = Kind::Transport;
    QString domain; // "localError" for NotJson, "network" otherwise
    int code = 0;   // 1000 for NotJson; the HTTP status for HttpStatus
    QString message;

    static CloudError notJson(const QString &detail);
    static CloudError make(Kind kind, int code, const QString &message);
};
