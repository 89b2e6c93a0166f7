/*
 * Fills printf-style formats from a list of variants without calling the C library's printf.
 * formatText walks the format once; at a '%' parseSpec turns the conversion into a Spec, formatOne
 * picks the rendering by the conversion letter, and pad brings the result to the field width.
 * Arguments of number conversions pass through integerOf or numberOf first, and one that yields no
 * number falls back to its text. localizedFormat runs the same filling on the translated source.
 */
#include "foundation/i18n/FormatText.h"

#include "foundation/i18n/LocalizedStringManager.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

// One parsed conversion. An absent precision is kept apart from precision 0: reals then get six
// digits, and integers may be filled with zeros.
struct Spec
{
    std::optional<int> position; // 1-based, from "n$"
    bool leftAlign = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool zeroPad = false;
    bool alternate = false;
    int width = 0;
    std::optional<int> precision;
    // Only zero or more than zero matters, and only to the unsigned integer conversions.
    int longs = 0; // count of 'l' (and q, j: 2)
    bool half = false;
    QChar conversion;
};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads digits at i; returns the value (capped) and advances i.
std::optional<int> readNumber(const QString &format, qsizetype &i)
{
    if (i >= format.size() || !isDigit(format.at(i)))
        return std::nullopt;
    qint64 value = 0;
    while (i < format.size() && isDigit(format.at(i))) {
        // Capping at every digit keeps the product far from overflow: "99999999999" gives 100000,
        // and all its digits are still consumed.
        value = std::min<qint64>(value * 10 + (format.at(i).unicode() - u'0'), 100000);
        ++i;
    }
    return int(value);
}

// Parses the conversion after a '%' at start; nothing when it is not one we know.
std::optional<Spec> parseSpec(const QString &format, qsizetype start, qsizetype &end)
{
    Spec spec;
    qsizetype i = start + 1;
    {
        // A leading number is a position only when '$' follows. It is read through a copy of the
        // index, so that in "%05d" the 0 and the 5 are still there to be read as flag and width.
        qsizetype j = i;
        const std::optional<int> number = readNumber(format, j);
        if (number && j < format.size() && format.at(j) == u'$') {
            // Positions count from 1, so "%0$@" is no conversion and the caller copies it as text.
            if (*number < 1)
                return std::nullopt;
            spec.position = *number;
            i = j + 1;
        }
    }
    // Flags may come in any order and may repeat. The apostrophe is accepted but has no effect:
    // digits are not grouped.
    for (; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'-')
            spec.leftAlign = true;
        else if (c == u'+')
            spec.plusSign = true;
        else if (c == u' ')
            spec.spaceSign = true;
        else if (c == u'0')
            spec.zeroPad = true;
        else if (c == u'#')
            spec.alternate = true;
        else if (c == u'\'')
            continue;
        else
            break;
    }
    spec.width = readNumber(format, i).value_or(0);
    if (i < format.size() && format.at(i) == u'.') {
        ++i;
        // A point without digits means precision 0: "%.f" writes 12.6 as 13.
        spec.precision = readNumber(format, i).value_or(0);
    }
    for (; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'l')
            ++spec.longs;
        else if (c == u'q' || c == u'j' || c == u'L')
            spec.longs = 2;
        else if (c == u'h')
            spec.half = true;
        else if (c == u'z' || c == u't')
            spec.longs = std::max(spec.longs, 1);
        else
            break;
    }
    if (i >= format.size())
        return std::nullopt;
    const QChar conversion = format.at(i);
    // A letter outside this list, such as 'p', rejects the whole conversion; end is set only on
    // success.
    if (!QStringLiteral("@diuxXofFeEgGcCsS").contains(conversion))
        return std::nullopt;
    spec.conversion = conversion;
    end = i + 1;
    return spec;
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// The argument as a number when it is one or a text that reads as one.
std::optional<double> numberOf(const QVariant &value)
{
    if (isNumber(value))
        return value.toDouble();
    bool ok = false;
    const double number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

std::optional<qint64> integerOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        // Converting a double outside the qint64 range is undefined, so the value is held at
        // 9.2e18, just inside the limit. trunc drops the fraction towards zero: -2.7 gives -2.
        return qint64(std::clamp(std::trunc(d), -9.2e18, 9.2e18));
    }
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // The bits are kept: 18446744073709551615 becomes -1 here, and "%lu" turns it back into
        // the full value.
        return qint64(value.toULongLong());
    default:
        break;
    }
    if (isNumber(value))
        return value.toLongLong();
    // Texts are tried as whole numbers first, because a double loses digits beyond 2^53. "12.7"
    // fails that test, goes through numberOf and gives 12.
    bool ok = false;
    const qint64 number = QLocale::c().toLongLong(value.toString().trimmed(), &ok);
    if (ok)
        return number;
    if (const std::optional<double> d = numberOf(value); d && std::isfinite(*d))
        return qint64(std::clamp(std::trunc(*d), -9.2e18, 9.2e18));
    return std::nullopt;
}

// Widens body to spec.width and leaves a longer one uncut. Left alignment is tested before the
// zero flag, so both together fill with spaces on the right.
QString pad(QString body, const Spec &spec, bool numeric)
{
    if (body.size() >= spec.width)
        return body;
    const qsizetype fill = spec.width - body.size();
    if (spec.leftAlign)
        return body + QString(fill, u' ');
    if (numeric && spec.zeroPad) {
        // Zeros go between the sign and the digits: "-5" at width 5 becomes "-0005".
        const qsizetype signLength = (!body.isEmpty() && (body.at(0) == u'-' || body.at(0) == u'+' || body.at(0) == u' ')) ? 1 : 0;
        return body.left(signLength) + QString(fill, u'0') + body.mid(signLength);
    }
    return QString(fill, u' ') + body;
}

// Expects digits without a sign of their own; the plus flag wins over the space flag.
QString withSign(const QString &digits, bool negative, const Spec &spec)
{
    if (negative)
        return u'-' + digits;
    if (spec.plusSign)
        return u'+' + digits;
    if (spec.spaceSign)
        return u' ' + digits;
    return digits;
}

QString formatInteger(const Spec &spec, qint64 value)
{
    const QChar c = spec.conversion;
    if (c == u'd' || c == u'i') {
        const bool negative = value < 0;
        // Negating in unsigned arithmetic gives the right magnitude even for the smallest qint64,
        // whose positive counterpart does not fit the signed type.
        const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
        QString digits = QString::number(magnitude);
        // For integers the precision is a least number of digits, filled before the sign is added:
        // "%.3d" writes -5 as "-005".
        if (spec.precision && digits.size() < *spec.precision)
            digits = QString(*spec.precision - digits.size(), u'0') + digits;
        // A given precision switches the zero flag off: "%05.3d" writes 7 as "007" behind two
        // spaces.
        return pad(withSign(digits, negative, spec), spec, !spec.precision);
    }
    // Unsigned forms show the value as the platform does: a negative one wraps at 32 bits
    // without a length modifier, at 64 bits with one.
    const quint64 bits = spec.longs > 0 ? quint64(value) : quint64(quint32(value));
    // As an example, -1 is written by "%x" as ffffffff and by "%lx" as sixteen f's.
    const int base = (c == u'x' || c == u'X') ? 16 : (c == u'o' ? 8 : 10);
    QString digits = QString::number(bits, base);
    if (c == u'X')
        digits = digits.toUpper();
    if (spec.precision && digits.size() < *spec.precision)
        digits = QString(*spec.precision - digits.size(), u'0') + digits;
    // Zero gets no prefix: "%#x" writes 255 as 0xff but 0 as 0.
    if (spec.alternate && bits != 0) {
        if (base == 16)
            digits = (c == u'X' ? QStringLiteral("0X") : QStringLiteral("0x")) + digits;
        else if (base == 8)
            digits = u'0' + digits;
    }
    return pad(digits, spec, !spec.precision);
}

QString formatReal(const Spec &spec, double value)
{
    const QChar c = spec.conversion;
    // Infinity and NaN are filled with spaces even under the zero flag. NaN compares false with 0,
    // so it gets no minus.
    if (!std::isfinite(value)) {
        QString text = std::isnan(value) ? QStringLiteral("nan") : QStringLiteral("inf");
        if (c.isUpper())
            text = text.toUpper();
        return pad(withSign(text, value < 0, spec), spec, false);
    }
    // The cap makes the longest fixed form fit the buffer: the largest double has 309 digits
    // before the point, and with the point and 60 decimals that is 370 of 512 characters.
    const int precision = std::min(spec.precision.value_or(6), 60);
    std::chars_format kind = std::chars_format::fixed;
    if (c == u'e' || c == u'E')
        kind = std::chars_format::scientific;
    else if (c == u'g' || c == u'G')
        kind = std::chars_format::general;
    // Correctly rounded from the binary value, ties to even, and free of the C locale's
    // decimal separator: what the platform's formatting writes.
    std::array<char, 512> buffer{};
    // Only the magnitude is written, since withSign adds the sign afterwards.
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value), kind,
                                       kind == std::chars_format::general ? std::max(precision, 1) : precision);
    QString digits = written.ec == std::errc() ? QString::fromLatin1(buffer.data(), written.ptr - buffer.data())
                                               : QString::number(std::fabs(value), 'g', 17);
    if (c.isUpper())
        digits = digits.toUpper();
    if (spec.alternate && precision == 0 && kind == std::chars_format::fixed)
        digits += u'.';
    // signbit rather than a comparison with 0 keeps the minus of negative zero; -0.04 under "%.1f"
    // is likewise "-0.0".
    return pad(withSign(digits, std::signbit(value), spec), spec, true);
}

QString textOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Without this a truth value would read "true" or "false" instead of the digit a number
    // conversion gives.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // 17 significant digits are enough to read the same double back, at the price of 0.1 showing
    // as 0.10000000000000001.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 17);
    return value.toString();
}

QString formatOne(const Spec &spec, const QVariant &value)
{
    const QChar c = spec.conversion;
    if (c == u'@' || c == u's' || c == u'S') {
        QString text = textOf(value);
        // A precision cuts the text of %s, counted in UTF-16 units, but leaves %@ whole: "%.2s"
        // writes "abc" as "ab".
        if (spec.precision && (c == u's' || c == u'S'))
            text = text.left(*spec.precision);
        return pad(text, spec, false);
    }
    if (c == u'c' || c == u'C') {
        if (isNumber(value)) {
            const qint64 code = value.toLongLong();
            // Other codes, 0 included, leave an empty field of the asked width. A code above
            // 0xFFFF becomes a surrogate pair, which pad counts as two.
            if (code > 0 && code <= 0x10FFFF) {
                const char32_t ucs4 = char32_t(code);
                return pad(QString::fromUcs4(&ucs4, 1), spec, false);
            }
            return pad(QString(), spec, false);
        }
        return pad(textOf(value).left(1), spec, false);
    }
    if (QStringLiteral("diuxXo").contains(c)) {
        // NaN and infinity have no whole value either, so "%d" writes them as "nan" and "inf"
        // through textOf.
        if (const std::optional<qint64> integer = integerOf(value))
            return formatInteger(spec, *integer);
        return pad(textOf(value), spec, false);
    }
    if (const std::optional<double> real = numberOf(value))
        return formatReal(spec, *real);
    return pad(textOf(value), spec, false);
}

} // namespace

QString formatText(const QString &format, const QVariantList &arguments)
{
    QString out;
    out.reserve(format.size() + 16);
    // Counts the arguments taken by placeholders without a position. Positional ones do not move
    // it: "%2$@ %@" writes the second argument, then the first.
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c != u'%') {
            out.append(c);
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format.at(i + 1) == u'%') {
            out.append(u'%');
            i += 2;
            continue;
        }
        qsizetype end = i;
        const std::optional<Spec> spec = parseSpec(format, i, end);
        // Only the '%' is copied and the scan goes on behind it, so the rest of an unknown
        // conversion comes out as plain text. A literal percent sign has to be doubled in a
        // format: in "5% off" the "% o" parses as an octal conversion with the space flag.
        if (!spec) {
            out.append(c);
            ++i;
            continue;
        }
        const qsizetype index = spec->position ? *spec->position - 1 : next++;
        // A missing argument still fills its width with spaces, so columns keep their place.
        if (index >= 0 && index < arguments.size())
            out.append(formatOne(*spec, arguments.at(index)));
        else
            out.append(pad(QString(), *spec, false));
        i = end;
    }
    return out;
}

QString localizedFormat(const QString &source, const QVariantList &arguments)
{
    // The lookup comes before the filling because the table is keyed by the format with its
    // placeholders; the arguments themselves are not translated.
    return formatText(localizedString(source), arguments);
}
