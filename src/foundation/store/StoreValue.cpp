#include "foundation/store/StoreValue.h"

namespace StoreValue {

bool keptAsText(QStringView text)
{
    if (text.startsWith(QChar(0xFEFF)))
        return false;
    for (const QChar c : text) {
        if (c.unicode() >= 0xFFFE)
            return false;
    }
    return text.isValidUtf16();
}

QByteArray heldForm(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() * 3);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text.at(++i).unicode());
        if (c < 0x80) {
            out.append(char(c));
        } else if (c < 0x800) {
            out.append(char(0xC0 | (c >> 6)));
            out.append(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.append(char(0xE0 | (c >> 12)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        } else {
            out.append(char(0xF0 | (c >> 18)));
            out.append(char(0x80 | ((c >> 12) & 0x3F)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

QString fromHeldForm(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    const qsizetype size = bytes.size();
    const auto continuation = [&](qsizetype at) {
        return at < size && (quint8(bytes.at(at)) & 0xC0) == 0x80 ? std::optional<char32_t>(quint8(bytes.at(at)) & 0x3F)
                                                                  : std::nullopt;
    };
    for (qsizetype i = 0; i < size;) {
        const quint8 lead = quint8(bytes.at(i));
        int length = 0;
        char32_t c = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            length = 2;
            c = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            c = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            length = 4;
            c = lead & 0x07;
            least = 0x10000;
        }
        bool whole = length > 0;
        for (int k = 1; whole && k < length; ++k) {
            const std::optional<char32_t> more = continuation(i + k);
            whole = more.has_value();
            if (whole)
                c = (c << 6) | *more;
        }
        if (!whole || c < least || c > 0x10FFFF) {
            out.append(QChar(QChar::ReplacementCharacter));
            ++i;
            continue;
        }
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
        i += length;
    }
    return out;
}

} // namespace StoreValue
