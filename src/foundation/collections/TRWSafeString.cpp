/*
 * Checks, cuts, encodes and reads text, and answers unusable input with an empty optional or
 * false. The number functions share one scan, digitValues, whose empty list means both "no digits"
 * and "something else was in it". The percent encoder has to run its surrogate test before it
 * converts to UTF-8, because afterwards the damage can no longer be seen.
 */
#include "foundation/collections/TRWSafeString.h"

#include <QChar>
#include <QStringView>

namespace {

bool hasUnpairedSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            // The bounds test comes first because a high surrogate may be the last unit, where
            // reading i + 1 would run past the end.
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return true;
            // Steps over the low half, which the next round would otherwise report as unpaired.
            ++i;
        } else if (c.isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

// The decimal digits of a text (any script), surrounding white space allowed; empty when
// anything else is in it.
QList<int> digitValues(QStringView text)
{
    QList<int> digits;
    // Code points, not UTF-16 units, so that a digit stored as a surrogate pair counts as one
    // digit.
    for (const char32_t c : text.trimmed().toUcs4()) {
        if (!QChar::isDigit(c))
            return {};
        digits.append(QChar::digitValue(c));
    }
    return digits;
}

} // namespace

std::optional<QString> trw_substringWithRange(const QString &text, TRWRange range)
{
    if (!TRWSafeMethod::checkValidRange(range) || !TRWSafeMethod::rangeFits(range, quint64(text.size())))
        return std::nullopt;
    return text.mid(qsizetype(range.location), qsizetype(range.length));
}

std::optional<QString> trw_stringByAddingPercentEncodingWithAllowedCharacters(const QString &text,
                                                                              const QByteArray &allowed)
{
    if (hasUnpairedSurrogate(text))
        return std::nullopt;
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QString encoded;
    encoded.reserve(utf8.size() * 3);
    for (const char byte : utf8) {
        const auto b = static_cast<unsigned char>(byte);
        // Bytes of multi-byte characters are escaped even if `allowed` holds them: "é" is C3 A9
        // and becomes %C3%A9.
        if (b < 0x80 && allowed.contains(byte)) {
            encoded.append(QLatin1Char(byte));
        } else {
            encoded.append(QLatin1Char('%'));
            encoded.append(QLatin1Char(hex[b >> 4]));
            encoded.append(QLatin1Char(hex[b & 0x0F]));
        }
    }
    return encoded;
}

QByteArray trw_URLQueryAllowedCharacters()
{
    return QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$&'()*+,;=:@/?");
}

bool trw_isNumber(const QString &text)
{
    return !digitValues(text).isEmpty();
}

bool trw_isInteger(const QString &text)
{
    QStringView view = QStringView(text).trimmed();
    if (!view.isEmpty() && (view.front() == u'+' || view.front() == u'-'))
        view = view.mid(1);
    // digitValues trims again, so without the isSpace test "+ 5" would pass as an integer.
    return !view.isEmpty() && !view.front().isSpace() && !digitValues(view).isEmpty();
}

std::optional<double> trw_numberValue(const QString &text)
{
    const QList<int> digits = digitValues(text);
    if (digits.isEmpty())
        return std::nullopt;
    double value = 0;
    // "042" runs 0, 4, 42. Above 2^53 the double can no longer hold every integer, so long digit
    // texts are rounded.
    for (const int d : digits)
        value = value * 10 + d;
    return value;
}
