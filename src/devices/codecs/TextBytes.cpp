#include "devices/codecs/TextBytes.h"

#include <QStringDecoder>

namespace TextBytes {

namespace {

bool isPrintableAscii(char c)
{
    return c >= 0x20 && c <= 0x7E;
}

QString printableAsciiRun(QByteArrayView bytes)
{
    qsizetype n = 0;
    while (n < bytes.size() && isPrintableAscii(bytes[n]))
        ++n;
    return QString::fromLatin1(bytes.first(n));
}

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

} // namespace

std::optional<QString> initWithBytes(QByteArrayView buf, qsizetype at, qsizetype len)
{
    if (at < 0 || len < 0 || at > buf.size() || len > buf.size() - at)
        return std::nullopt;
    QByteArrayView field = buf.sliced(at, len);
    const qsizetype zero = field.indexOf('\0');
    if (zero >= 0)
        field = field.first(zero);

    // The decoder keeps an incomplete sequence at the end as state rather than an error,
    // so a field cut inside a character by another program still gives its whole characters.
    QStringDecoder stateful(QStringDecoder::Utf8);
    QString text = stateful.decode(field);
    if (stateful.hasError())
        return printableAsciiRun(field);
    qsizetype end = 0;
    while (end < text.size() && !isControl(text.at(end)))
        ++end;
    text.truncate(end);
    return text;
}

QByteArray utf8Within(const QString &text, qsizetype maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype cut = qMax<qsizetype>(maxBytes, 0);
    // Step back over continuation bytes so the cut falls before a lead byte.
    while (cut > 0 && (static_cast<quint8>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(cut);
    return bytes;
}

void writeText(const std::optional<QString> &text, QByteArray &buf, qsizetype at, qsizetype width)
{
    if (!text || at < 0 || width < 0 || at > buf.size() || width > buf.size() - at)
        return;
    const QByteArray bytes = utf8Within(*text, width);
    std::fill(buf.begin() + at, buf.begin() + at + width, '\0');
    std::copy(bytes.begin(), bytes.end(), buf.begin() + at);
}

} // namespace TextBytes
