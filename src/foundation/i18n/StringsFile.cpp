/*
 * Turns the bytes of a strings file, a run of key = value; entries with comments between them,
 * into a table. parseStringsFile decodes the bytes and gives the text to a StringsParser, which
 * reads it once from front to back. Its methods share the position, the line count and the first
 * error message, and each leaves the position just behind what it has read. The first failure ends
 * the parse, and the entries read so far are dropped.
 */
#include "foundation/i18n/StringsFile.h"

#include <QStringDecoder>

namespace {

bool isUnquotedChar(QChar c)
{
    // isLetterOrNumber() would also accept accented letters and Chinese characters; texts with
    // those have to be quoted.
    if (c.unicode() >= 0x80)
        return false;
    // The slash belongs to the set, so a comment directly behind an unquoted word is read as part
    // of that word; it needs a space before it.
    return c.isLetterOrNumber() || QStringView(u"_$+/:.-").contains(c);
}

// Gives -1 for anything else, including the null character that peek() returns at the end, which
// stops the digit loop in readEscape().
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

class StringsParser
{
public:
    explicit StringsParser(QString text)
        : m_text(std::move(text))
    {
    }

    std::optional<StringsTable> parse(QString *error)
    {
        StringsTable table;
        while (true) {
            if (!skipSpaceAndComments())
                return failed(error);
            if (atEnd())
                return table;

            const std::optional<QString> key = readText();
            if (!key || !skipSpaceAndComments())
                return failed(error);

            // An entry without '=' stands for itself: "Save"; maps Save to Save.
            QString value = *key;
            if (peek() == u'=') {
                advance();
                if (!skipSpaceAndComments())
                    return failed(error);
                const std::optional<QString> read = readText();
                if (!read || !skipSpaceAndComments())
                    return failed(error);
                value = *read;
            }
            // The last entry needs its semicolon too: at the end of the text peek() gives a null
            // character, which fails this test.
            if (peek() != u';') {
                fail(QStringLiteral("expected ';' after the entry for \"%1\"").arg(*key));
                return failed(error);
            }
            advance();
            table.insert(*key, value);
        }
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek(qsizetype ahead = 0) const
    {
        // Looking past the end gives a null character, so callers may test one or two characters
        // ahead without checking the length.
        return m_pos + ahead < m_text.size() ? m_text.at(m_pos + ahead) : QChar();
    }
    QChar advance()
    {
        // Not to be called at the end of the text, since the position is not checked. Newlines are
        // counted here, so moving m_pos by other means would put wrong line numbers in the
        // messages.
        const QChar c = m_text.at(m_pos++);
        if (c == u'\n')
            ++m_line;
        return c;
    }

    bool fail(const QString &message)
    {
        // The first message is kept, as it lies closest to the cause. The line number is filled in
        // before the message, so a "%1" within the message is not taken for a place to fill.
        if (m_error.isEmpty())
            m_error = QStringLiteral("line %1: %2").arg(m_line).arg(message);
        return false;
    }

    std::optional<StringsTable> failed(QString *error) const
    {
        if (error)
            *error = m_error;
        return std::nullopt;
    }

    // Returns false only for a block comment left open; reaching the end of the text is a success,
    // and callers test for it themselves.
    bool skipSpaceAndComments()
    {
        while (!atEnd()) {
            const QChar c = peek();
            if (c.isSpace()) {
                advance();
            } else if (c == u'/' && peek(1) == u'/') {
                while (!atEnd() && peek() != u'\n')
                    advance();
            } else if (c == u'/' && peek(1) == u'*') {
                const int startLine = m_line;
                advance();
                advance();
                while (!(peek() == u'*' && peek(1) == u'/')) {
                    if (atEnd()) {
                        // The search has run to the end of the text, so the count goes back to the
                        // line where the comment opened, and the message points there.
                        m_line = startLine;
                        return fail(QStringLiteral("comment never closed"));
                    }
                    advance();
                }
                advance();
                advance();
            } else {
                return true;
            }
        }
        return true;
    }

    std::optional<QString> readText()
    {
        if (peek() == u'"')
            return readQuoted();
        if (!atEnd() && isUnquotedChar(peek())) {
            const qsizetype start = m_pos;
            while (!atEnd() && isUnquotedChar(peek()))
                advance();
            return m_text.mid(start, m_pos - start);
        }
        if (atEnd())
            fail(QStringLiteral("unexpected end of file"));
        else
            fail(QStringLiteral("unexpected character '%1'").arg(peek()));
        return std::nullopt;
    }

    std::optional<QString> readQuoted()
    {
        // Kept for the error message, since an unclosed text swallows everything up to the end.
        // Line breaks inside the quotes are allowed and stay in the text.
        const int startLine = m_line;
        advance(); // opening quote
        QString out;
        while (true) {
            if (atEnd()) {
                m_line = startLine;
                fail(QStringLiteral("quoted text never closed"));
                return std::nullopt;
            }
            const QChar c = advance();
            if (c == u'"')
                return out;
            if (c != u'\\') {
                out.append(c);
                continue;
            }
            if (atEnd())
                continue; // reported as an unclosed quote on the next turn
            if (!readEscape(out))
                return std::nullopt;
        }
    }

    // Entered with the position just behind the backslash and at least one character left, which
    // readQuoted() checks. Appends one UTF-16 unit to out, or records an error and returns false.
    bool readEscape(QString &out)
    {
        const QChar e = advance();
        switch (e.unicode()) {
        case 'n': out.append(u'\n'); return true;
        case 't': out.append(u'\t'); return true;
        case 'r': out.append(u'\r'); return true;
        case 'a': out.append(u'\a'); return true;
        case 'b': out.append(u'\b'); return true;
        case 'f': out.append(u'\f'); return true;
        case 'v': out.append(u'\v'); return true;
        case 'U':
        case 'u': {
            int value = 0;
            int digits = 0;
            while (digits < 4 && hexValue(peek()) >= 0) {
                value = value * 16 + hexValue(advance());
                ++digits;
            }
            if (digits == 0)
                return fail(QStringLiteral("\\%1 without hex digits").arg(e));
            out.append(QChar(char16_t(value)));
            return true;
        }
        default:
            break;
        }
        // Octal, up to three digits with e as the first: \101 gives 1, then 8, then 65, which is
        // A. The highest, \777, is 511 and fits one unit.
        if (e >= u'0' && e <= u'7') {
            int value = e.unicode() - '0';
            for (int i = 0; i < 2 && peek() >= u'0' && peek() <= u'7'; ++i)
                value = value * 8 + (advance().unicode() - '0');
            out.append(QChar(char16_t(value)));
            return true;
        }
        out.append(e); // \" \\ \' and any other character stand for themselves
        return true;
    }

    const QString m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
    QString m_error;
};

} // namespace

std::optional<StringsTable> parseStringsFile(const QByteArray &data, QString *error)
{
    // A byte order mark selects the encoding; without one the data is read as UTF-8.
    const auto bomEncoding = QStringConverter::encodingForData(data);
    QStringDecoder decoder(bomEncoding.value_or(QStringConverter::Utf8));
    // decode() does its work only when its result is turned into a QString, so the type must be
    // spelled out here: with auto, hasError() would be asked before anything was decoded.
    const QString text = decoder.decode(data);
    if (decoder.hasError()) {
        if (error)
            *error = QStringLiteral("the text is not valid %1")
                         .arg(QLatin1String(QStringConverter::nameForEncoding(
                             bomEncoding.value_or(QStringConverter::Utf8))));
        return std::nullopt;
    }
    return StringsParser(text).parse(error);
}
