#include "foundation/PlainText.h"

#include <QStringView>

namespace {

// Calls `take(code point, is it a character that steers display)` for each character of
// `text`; a surrogate without its partner counts as one that does.
template <class Take>
void forEachCodePoint(const QString &text, Take take)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text.at(i + 1));
            take(code, PlainText::steersDisplay(code));
            ++i;
            continue;
        }
        take(char32_t(c.unicode()), PlainText::steersDisplay(c.unicode()));
    }
}

void append(QString &out, char32_t code)
{
    if (QChar::requiresSurrogates(code)) {
        out.append(QChar(QChar::highSurrogate(code)));
        out.append(QChar(QChar::lowSurrogate(code)));
    } else {
        out.append(QChar(char16_t(code)));
    }
}

} // namespace

namespace PlainText {

namespace {

bool plain(const QString &text);

} // namespace

bool steersDisplay(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

namespace {

bool plain(const QString &text)
{
    bool plain = true;
    forEachCodePoint(text, [&plain](char32_t, bool steers) { plain = plain && !steers; });
    return plain;
}

} // namespace

QString shown(const QString &text)
{
    if (plain(text))
        return text;
    QString out;
    out.reserve(text.size());
    forEachCodePoint(text, [&out](char32_t code, bool steers) {
        if (!steers)
            append(out, code);
        else if (code == u'\t' || code == u'\n' || code == u'\r' || code == 0x0B || code == 0x0C || code == 0x85
                 || code == 0x2028 || code == 0x2029)
            out.append(QLatin1Char(' '));
    });
    return out;
}

QString replaced(const QString &text, QChar replacement)
{
    if (plain(text))
        return text;
    QString out;
    out.reserve(text.size());
    forEachCodePoint(text, [&](char32_t code, bool steers) {
        if (steers)
            out.append(replacement);
        else
            append(out, code);
    });
    return out;
}

} // namespace PlainText
