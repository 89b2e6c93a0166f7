#include "foundation/Digests.h"

#include <QCryptographicHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <sodium.h>
#include <zlib.h>

namespace {

QString hex8(quint32 value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}

} // namespace

QString MD5(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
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
    const QByteArray bytes = encoder.encode(text);
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    const QString roundTrip = decoder.decode(bytes);
    if (encoder.hasError() || decoder.hasError() || roundTrip != text)
        return std::nullopt;
    return crc32(bytes);
}

quint32 crc32ToInt(const QByteArray &data)
{
    const uLong initial = ::crc32_z(0L, Z_NULL, 0);
    return static_cast<quint32>(
        ::crc32_z(initial, reinterpret_cast<const Bytef *>(data.constData()), static_cast<z_size_t>(data.size())));
}

QString crc32(const QByteArray &data)
{
    return hex8(crc32ToInt(data));
}

static_assert(sizeof(crypto_hash_sha256_state) <= 128 && alignof(crypto_hash_sha256_state) <= 16,
              "Sha256 keeps too little room for libsodium's state");

namespace {

crypto_hash_sha256_state *stateIn(std::array<unsigned char, 128> &room)
{
    return reinterpret_cast<crypto_hash_sha256_state *>(room.data());
}

} // namespace

Sha256::Sha256()
{
    crypto_hash_sha256_init(stateIn(m_state));
}

void Sha256::addData(QByteArrayView data)
{
    crypto_hash_sha256_update(stateIn(m_state), reinterpret_cast<const unsigned char *>(data.data()),
                              static_cast<unsigned long long>(data.size()));
}

QByteArray Sha256::result()
{
    QByteArray digest(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    crypto_hash_sha256_final(stateIn(m_state), reinterpret_cast<unsigned char *>(digest.data()));
    return digest;
}
