/*
 * Computes the text and byte digests the program stores and compares: MD5 and CRC-32 in one call,
 * SHA-256 piece by piece. The CRC functions all end in crc32ToInt() and differ only in how text
 * becomes bytes. Sha256 collects small pieces in a buffer and passes them on in order, through
 * OpenSSL or, where that cannot be set up, through Qt; result() comes last and closes the
 * computation.
 */
#include "foundation/Digests.h"

#include <QCryptographicHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <openssl/evp.h>
#include <zlib.h>

#include <cstring>

namespace {

// Pads to eight digits, so a small checksum keeps its leading zeros: 0x1a2b becomes "00001a2b".
QString hex8(quint32 value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}

} // namespace

QString MD5(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    // In UTF-8 a zero byte occurs only as U+0000 itself, so cutting the bytes here cannot split a
    // character.
    const qsizetype zero = utf8.indexOf('\0');
    if (zero >= 0)
        utf8.truncate(zero);
    return QString::fromLatin1(QCryptographicHash::hash(utf8, QCryptographicHash::Md5).toHex());
}

QString crc32(const QString &text)
{
    return crc32(text.toUtf8());
}

std::optional<QString> crc32(const QString &text, QStringConverter::Encoding encoding)
{
    // Some encoders replace what they cannot hold without reporting it; a text that does not
    // come back unchanged could not be converted.
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    // The conversion runs when its result is turned into a QByteArray, so the error flags mean
    // something only after this line and the decoding below.
    const QByteArray bytes = encoder.encode(text);
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    const QString roundTrip = decoder.decode(bytes);
    if (encoder.hasError() || decoder.hasError() || roundTrip != text)
        return std::nullopt;
    return crc32(bytes);
}

quint32 crc32ToInt(const QByteArray &data)
{
    // With a null buffer zlib returns its starting value. Empty data leaves it at 0, which reads
    // "00000000" as text.
    const uLong initial = ::crc32_z(0L, Z_NULL, 0);
    return static_cast<quint32>(
        ::crc32_z(initial, reinterpret_cast<const Bytef *>(data.constData()), static_cast<z_size_t>(data.size())));
}

QString crc32(const QByteArray &data)
{
    return hex8(crc32ToInt(data));
}

Sha256::Sha256()
    : m_context(EVP_MD_CTX_new())
{
    // Exactly one of context and fallback is set from here on, and the other methods choose their
    // path by testing the fallback. Freeing a null context does nothing, so both kinds of failure
    // share this branch.
    if (!m_context || EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(m_context);
        m_context = nullptr;
        m_fallback = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
    }
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(m_context);
}

void Sha256::flush()
{
    if (m_pendingSize == 0)
        return;
    // SHA-256 refuses no data once set up; were it to, no digest of part of the data may
    // pass for the digest of all of it.
    if (EVP_DigestUpdate(m_context, m_pending.data(), size_t(m_pendingSize)) != 1)
        qFatal("SHA-256 could not take its data");
    m_pendingSize = 0;
}

void Sha256::addData(QByteArrayView data)
{
    if (m_fallback) {
        m_fallback->addData(data);
        return;
    }
    // Example: with 8000 bytes waiting, a piece of 300 would pass 8192, so the 8000 go first and
    // the 300 start a new buffer. A piece larger than the buffer always lands here too, which
    // keeps the bytes in order before it is handed over directly below.
    if (m_pendingSize + data.size() > qsizetype(m_pending.size()))
        flush();
    if (data.size() > qsizetype(m_pending.size())) {
        if (EVP_DigestUpdate(m_context, data.data(), size_t(data.size())) != 1)
            qFatal("SHA-256 could not take its data");
        return;
    }
    std::memcpy(m_pending.data() + m_pendingSize, data.data(), size_t(data.size()));
    m_pendingSize += data.size();
}

QByteArray Sha256::result()
{
    if (m_fallback)
        return m_fallback->result();
    // The last bytes may still be waiting in the buffer; without this they would be missing from
    // the digest.
    flush();
    QByteArray digest(32, Qt::Uninitialized);
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(m_context, reinterpret_cast<unsigned char *>(digest.data()), &size) != 1 || size != 32)
        qFatal("SHA-256 could not finish its digest");
    return digest;
}
