#pragma once

#include <QString>

// The one answer of every transport operation. A failure says what kind it was, so the
// device code can tell a logger that is slow from one that is gone, and carries a text that
// names the node and the reason for the user.
class TransportStatus
{
public:
    enum class Code {
        Ok,
        Timeout,  // nothing arrived within the time allowed
        Closed,   // not open, closed, or the logger was unplugged
        IoError,  // the system refused: errno and its text
    };

    TransportStatus() = default;

    static TransportStatus ok() { return {}; }
    static TransportStatus timeout(const QString &what);
    static TransportStatus closed(const QString &what);
    // `error` is an errno value; the message gets the system's reason appended, in the
    // interface language (systemErrorText).
    static TransportStatus ioError(const QString &what, int error);

    bool isOk() const { return m_code == Code::Ok; }
    explicit operator bool() const { return isOk(); }
    Code code() const { return m_code; }
    int systemError() const { return m_errno; }
    const QString &message() const { return m_message; }

private:
    TransportStatus(Code code, QString message, int error);

    Code m_code = Code::Ok;
    int m_errno = 0;
    QString m_message;
};
