/*
 * Rewrites platform date patterns as Qt format strings in a single left-to-right scan: quoted text
 * is copied together with its quotes, a run of one letter becomes one Qt field, and other
 * characters pass through. A second, separate scan tells whether a pattern shows words, which
 * QVDateFormatter uses to choose between the requested locale and the C locale. Both functions
 * depend on the pattern alone and keep no state.
 */
#include "foundation/dates/DatePattern.h"

namespace DatePattern {

namespace {

bool isPatternLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

QString qtField(QChar letter, qsizetype count)
{
    switch (letter.unicode()) {
    case 'y':
    case 'u':
    case 'Y':
        return count == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
    case 'M':
    case 'L':
        return QString(qMin<qsizetype>(count, 4), u'M');
    case 'd':
        return QString(qMin<qsizetype>(count, 2), u'd');
    case 'E':
    case 'c':
    case 'e':
        return count >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
    case 'H':
    case 'k':
        return QString(qMin<qsizetype>(count, 2), u'H');
    case 'h':
    case 'K':
        return QString(qMin<qsizetype>(count, 2), u'h');
    case 'm':
        return QString(qMin<qsizetype>(count, 2), u'm');
    case 's':
        return QString(qMin<qsizetype>(count, 2), u's');
    case 'S':
        return count >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
    case 'a':
        return QStringLiteral("AP");
    default:
        // Only the field itself vanishes, not the separators around it: "G yyyy" becomes " yyyy".
        return QString();
    }
}

} // namespace

QString toQtFormat(const QString &pattern)
{
    QString out;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            // Quoting works the same way in both syntaxes: '' is a quote, '...' literal text.
            const qsizetype end = pattern.indexOf(u'\'', i + 1);
            // An unclosed quote makes the rest of the pattern literal, and the missing quote is
            // added so that Qt gets a balanced format: "HH 'at" becomes "HH 'at'".
            if (end < 0) {
                out += pattern.mid(i) + u'\'';
                break;
            }
            out += pattern.mid(i, end - i + 1);
            i = end + 1;
            continue;
        }
        if (isPatternLetter(c)) {
            qsizetype run = 1;
            while (i + run < pattern.size() && pattern.at(i + run) == c)
                ++run;
            out += qtField(c, run);
            i += run;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

bool hasTextFields(const QString &pattern)
{
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            // A doubled quote flips this twice and so leaves the state as it was.
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == u'E' || c == u'c' || c == u'e' || c == u'a')
            return true;
        if ((c == u'M' || c == u'L') && i + 2 < pattern.size() && pattern.at(i + 1) == c && pattern.at(i + 2) == c)
            return true;
    }
    return false;
}

} // namespace DatePattern
