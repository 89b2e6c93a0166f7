#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringConverter>

#include <array>
#include <memory>
#include <optional>

class QCryptographicHash;
struct evp_md_ctx_st;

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

// SHA-256 of data given piece by piece: the digests files and readings are bound by. Qt 6.4's
// own takes the data a byte at a time (some 150 instructions a byte), and binding a file of a
// hundred thousand signatures hashed 20 MB; this one gathers the small pieces and hands them
// to OpenSSL's SHA-256 (the processor's SHA instructions where it has them) a few kilobytes at
// a time. The digest is SHA-256's, whoever works it out.
class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void addData(QByteArrayView data);
    // The digest of everything added (32 bytes); nothing may be added afterwards.
    QByteArray result();

private:
    void flush();

    evp_md_ctx_st *m_context = nullptr;
    // Where OpenSSL could not be set up: Qt's, a byte at a time.
    std::unique_ptr<QCryptographicHash> m_fallback;
    std::array<char, 8192> m_pending{};
    qsizetype m_pendingSize = 0;
};
