/*
 * Builds the failure results; an errno is kept only for I/O errors, the other kinds store 0.
 */
#include "devices/transport/TransportStatus.h"

#include "foundation/i18n/SystemErrorText.h"

TransportStatus::TransportStatus(Code code, QString message, int error)
    : m_code(code), m_errno(error), m_message(std::move(message))
{
}

TransportStatus TransportStatus::timeout(const QString &what)
{
    return {Code::Timeout, what, 0};
}

TransportStatus TransportStatus::closed(const QString &what)
{
    return {Code::Closed, what, 0};
}

TransportStatus TransportStatus::ioError(const QString &what, int error)
{
    QString message = what;
    // With an errno of 0 there is no system reason to add, so the text stays as given.
    if (error != 0)
        message += QStringLiteral(": ") + systemErrorText(error);
    return {Code::IoError, message, error};
}
