#include "reports/pdf/PdfToUnicode.h"

#include <QRegularExpression>
#include <QString>

namespace {

bool isRadical(char16_t c)
{
    return (c >= 0x2E80 && c <= 0x2EFF) || (c >= 0x2F00 && c <= 0x2FDF);
}

// One destination of the map: UTF-16BE code units in hexadecimal.
QByteArray mapDestination(const QByteArray &hex)
{
    if (hex.size() % 4 != 0)
        return hex;
    QString text;
    bool radical = false;
    for (qsizetype i = 0; i < hex.size(); i += 4) {
        bool ok = false;
        const char16_t unit = char16_t(hex.mid(i, 4).toUShort(&ok, 16));
        if (!ok)
            return hex;
        radical = radical || isRadical(unit);
        text.append(QChar(unit));
    }
    if (!radical)
        return hex;
    QString mapped;
    for (QChar c : std::as_const(text))
        mapped += isRadical(c.unicode()) ? QString(c).normalized(QString::NormalizationForm_KC) : QString(c);
    QByteArray out;
    for (QChar c : std::as_const(mapped))
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out;
}

QByteArray mapTokens(const QByteArray &destinations)
{
    static const QRegularExpression token(QStringLiteral("<([0-9A-Fa-f]+)>"));
    const QString text = QString::fromLatin1(destinations);
    QByteArray out;
    qsizetype from = 0;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += destinations.mid(from, m.capturedStart() - from);
        out += '<' + mapDestination(m.captured(1).toLatin1()) + '>';
        from = m.capturedEnd();
    }
    out += destinations.mid(from);
    return out;
}

} // namespace

namespace PdfToUnicode {

QByteArray withIdeographs(const QByteArray &cmap)
{
    // Lines of a range section: "<first> <last> [<dst> ...]" or "<first> <last> <dst>"; of a
    // character section: "<code> <dst>". Only destinations change; a range with a single
    // destination counts up from it and is left alone unless it covers one code.
    static const QRegularExpression range(QStringLiteral(R"re(^(\s*<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*)(.*)$)re"));
    static const QRegularExpression single(QStringLiteral(R"re(^(\s*<[0-9A-Fa-f]+>\s*)(<[0-9A-Fa-f]+>.*)$)re"));
    enum class Section { None, Ranges, Chars } section = Section::None;
    QList<QByteArray> lines = cmap.split('\n');
    bool changed = false;
    for (QByteArray &line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.endsWith("beginbfrange")) {
            section = Section::Ranges;
            continue;
        }
        if (trimmed.endsWith("beginbfchar")) {
            section = Section::Chars;
            continue;
        }
        if (trimmed == "endbfrange" || trimmed == "endbfchar") {
            section = Section::None;
            continue;
        }
        QByteArray mapped = line;
        if (section == Section::Ranges) {
            const auto m = range.match(QString::fromLatin1(line));
            if (!m.hasMatch())
                continue;
            const QByteArray rest = m.captured(4).toLatin1();
            if (rest.startsWith('[') || m.captured(2).toUInt(nullptr, 16) == m.captured(3).toUInt(nullptr, 16))
                mapped = m.captured(1).toLatin1() + mapTokens(rest);
        } else if (section == Section::Chars) {
            const auto m = single.match(QString::fromLatin1(line));
            if (m.hasMatch())
                mapped = m.captured(1).toLatin1() + mapTokens(m.captured(2).toLatin1());
        }
        if (mapped != line) {
            line = mapped;
            changed = true;
        }
    }
    return changed ? lines.join('\n') : cmap;
}

} // namespace PdfToUnicode
