#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>

#include <optional>

// MD5 of the text's UTF-8 bytes up to the first U+0000, as 32 lower-case hex digits: the
// form in which compliance passwords are stored and the cloud login sends its password.
QString MD5(const QString &text);

// CRC-32 (ISO 3309 / zlib) of the text's UTF-8 bytes, as 8 lower-case hex digits.
QString crc32(const QString &text);
// The same for the text in another encoding; nothing when the text has characters that
// encoding cannot hold.
std::optional<QString> crc32(const QString &text, QStringConverter::Encoding encoding);

// CRC-32 of the bytes, as a number and as 8 lower-case hex digits.
quint32 crc32ToInt(const QByteArray &data);
QString crc32(const QByteArray &data);
