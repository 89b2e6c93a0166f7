#pragma once

#include "reports/pdf/PdfToUnicode.h"

#include <QByteArray>
#include <QString>

#include <optional>

class DeviceConfig;

// How a finished report is protected: AES-256 with a fixed owner password, the logger's
// own password to open it when the logger has one, and text extraction (copying) refused.
struct PdfProtection
{
    // The owner password of every report the program writes.
    static QString ownerPassword();

    // The logger's password when it is enabled (isPasswordEnable 1) and not empty.
    static std::optional<QString> userPasswordFor(const DeviceConfig *config);

    std::optional<QString> userPassword;
    // The document information's creator entry; none leaves the information empty.
    std::optional<QString> creator;
};

// Encrypts the document and writes it to `destination`: written beside it under another
// name and renamed into place once complete, so a failure leaves any earlier file as it
// was. With `drawn`, the fonts' text maps are first made to name the characters that were
// drawn. False with the translated reason in `error` when the document cannot be read
// back, encrypted or written.
bool writeProtectedPdf(const QByteArray &document, const PdfProtection &protection, const QString &destination,
                       QString *error, const PdfToUnicode::DrawnCharacters *drawn = nullptr);
