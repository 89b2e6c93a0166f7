#include "foundation/logging/SecretForms.h"

#include <QByteArray>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>

namespace {

// The base64 text of an encoded secret: at least this many characters that depend on its
// bytes alone, or it is not looked for (a short one would match by chance).
constexpr qsizetype kMinimumEncodedLength = 8;

// One hex digit, in either case.
QString hexDigit(int nibble)
{
    const QChar digit = QChar(u"0123456789abcdef"[nibble]);
    if (nibble < 10)
        return QString(digit);
    return QStringLiteral("[%1%2]").arg(digit, digit.toUpper());
}

QString hexDigits(uint value, int count)
{
    QString digits;
    for (int shift = 4 * (count - 1); shift >= 0; shift -= 4)
        digits += hexDigit(int((value >> shift) & 0xF));
    return digits;
}

bool isHexOnly(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f'))
            return false;
    }
    return true;
}

// Every way one character (one code point, one or two UTF-16 units) is written. The ASCII
// letters and digits stand as they are: no encoder changes them (encoding them would be
// hiding them on purpose), and their alternatives would make the pattern of a long token
// larger than a pattern may be.
QString characterForms(const QString &character, bool anyCase)
{
    QStringList forms;
    const QChar first = character.at(0);
    if (anyCase && first.isLetter())
        forms << QStringLiteral("[%1%2]").arg(first.toLower(), first.toUpper());
    else
        forms << QRegularExpression::escape(character);
    if (first.unicode() < 0x80 && first.isLetterOrNumber())
        return forms.first();

    QString percent;
    for (const char byte : character.toUtf8())
        percent += QStringLiteral("%(?:25)?") + hexDigits(uchar(byte), 2);
    forms << percent;

    QString unicodeEscape;
    for (const QChar unit : character)
        unicodeEscape += QStringLiteral("\\\\u") + hexDigits(unit.unicode(), 4);
    forms << unicodeEscape;

    const uint codePoint = character.toUcs4().value(0);
    if (codePoint < 0x100)
        forms << QStringLiteral("\\\\x") + hexDigits(codePoint, 2);
    if (!first.isLetterOrNumber())
        forms << QStringLiteral("\\\\") + QRegularExpression::escape(character);
    int hexCount = 1;
    while (hexCount < 8 && (codePoint >> (4 * hexCount)) != 0)
        ++hexCount;
    forms << QStringLiteral("&#0*%1;").arg(codePoint) << QStringLiteral("&#[xX]0*") + hexDigits(codePoint, hexCount) + u';';
    if (first == u' ')
        forms << QStringLiteral("\\+");
    static const QHash<QChar, QString> named{{u'&', QStringLiteral("&amp;")}, {u'<', QStringLiteral("&lt;")},
                                             {u'>', QStringLiteral("&gt;")}, {u'"', QStringLiteral("&quot;")},
                                             {u'\'', QStringLiteral("&apos;")}};
    if (const auto it = named.constFind(first); it != named.constEnd() && character.size() == 1)
        forms << *it;
    return QStringLiteral("(?:") + forms.join(u'|') + u')';
}

QString textForms(const QString &text, bool anyCase)
{
    QString pattern;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        pattern += characterForms(text.mid(i, length), anyCase);
        i += length - 1;
    }
    return pattern;
}

// The base64 characters that depend on the secret's bytes alone, when it starts `offset`
// bytes into a 3-byte group.
QByteArray base64Core(const QByteArray &bytes, int offset, QByteArray::Base64Options options)
{
    const QByteArray encoded = (QByteArray(offset, '\0') + bytes).toBase64(options | QByteArray::OmitTrailingEquals);
    const qsizetype first = (8 * offset + 5) / 6;
    const qsizetype end = (8 * (offset + bytes.size())) / 6;
    return end > first ? encoded.mid(first, end - first) : QByteArray();
}

} // namespace

namespace SecretForms {

QString patternFor(const QString &secret)
{
    if (secret.size() < kMinimumLength)
        return {};
    QStringList alternatives{textForms(secret, isHexOnly(secret))};
    const QByteArray bytes = secret.toUtf8();
    const QString edge = QStringLiteral("[A-Za-z0-9+/_-]{0,3}");
    for (const QByteArray::Base64Options options : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
        for (int offset = 0; offset < 3; ++offset) {
            const QByteArray core = base64Core(bytes, offset, options);
            if (core.size() >= kMinimumEncodedLength)
                alternatives << edge + textForms(QString::fromLatin1(core), false) + edge + QStringLiteral("={0,2}");
        }
    }
    alternatives.removeDuplicates();
    return QStringLiteral("(?:") + alternatives.join(u'|') + u')';
}

QStringList plainFormsOf(const QString &secret)
{
    if (secret.size() < kMinimumLength)
        return {};
    const QByteArray percent = QUrl::toPercentEncoding(secret);
    QStringList forms{secret, QString::fromLatin1(percent), QString::fromLatin1(QByteArray(percent).replace("%20", "+")),
                      QString(secret).replace(u'/', QStringLiteral("\\/")),
                      QString::fromLatin1(secret.toUtf8().toBase64()),
                      QString::fromLatin1(secret.toUtf8().toBase64(QByteArray::OmitTrailingEquals)),
                      QString::fromLatin1(secret.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))};
    forms.removeDuplicates();
    // Longer first: a form inside another must not leave the rest of it behind.
    std::sort(forms.begin(), forms.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return forms;
}

} // namespace SecretForms
