/*
 * Turns a wanted text into a sheet name that is valid and unique within one workbook, whose names
 * so far the caller keeps in a list.
 */
#include "reports/xlsx/SheetName.h"

using namespace Qt::StringLiterals;

namespace SheetName {

namespace {

constexpr qsizetype kMaxLength = 31;

// Cut to at most `length` UTF-16 units without splitting a surrogate pair.
QString cut(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    qsizetype end = length;
    // A high surrogate in last place would lose its partner, so the cut moves one unit back.
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

QString cleaned(const QString &wanted)
{
    QString name = wanted;
    for (QChar &c : name) {
        if (c == u'\\' || c == u'/' || c == u'?' || c == u'*' || c == u'[' || c == u']' || c == u':'
            || c.category() == QChar::Other_Control)
            c = u'_';
    }
    name = name.trimmed();
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    name = cut(name, kMaxLength);
    // Done after the cut, which can itself leave an apostrophe at the end.
    while (name.endsWith(u'\''))
        name.chop(1);
    return name;
}

bool taken(const QString &name, const QStringList &used)
{
    return name.compare(u"History"_s, Qt::CaseInsensitive) == 0 || used.contains(name, Qt::CaseInsensitive);
}

} // namespace

QString acceptable(const QString &wanted, QStringList &used)
{
    QString base = cleaned(wanted);
    if (base.isEmpty())
        base = u"Sheet"_s;
    QString name = base;
    // Numbering starts at 2. The suffix " (2)" takes 4 units, so a 31-unit base is cut to 27 to
    // make room.
    for (int n = 2; taken(name, used); ++n) {
        const QString suffix = u" (%1)"_s.arg(n);
        name = cut(base, kMaxLength - suffix.size()) + suffix;
    }
    used.append(name);
    return name;
}

} // namespace SheetName
