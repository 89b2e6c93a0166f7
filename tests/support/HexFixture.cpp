/*
 * Parses a hand-written fixture into four byte arrays of equal length, in which one index means
 * the same byte of the buffer, and checks a writer against them. Loading goes line by line:
 * comments are cut, settings are noted, and each data line is split into bytes, mask and written
 * value, which are appended after padding up to its offset. The check then encodes over two
 * opposite backgrounds and compares each byte with what the mask and the written value predict.
 */
#include "support/HexFixture.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// The bytes of one part of a line: hex pairs, "text" and XX*N, separated by blanks.
std::optional<QByteArray> parseBytes(const QString &part, QString *error)
{
    QByteArray out;
    qsizetype i = 0;
    while (i < part.size()) {
        const QChar c = part.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('"')) {
            // Texts have no escapes: the next quote ends the text, so a quote itself has to be
            // given as the hex pair 22.
            const qsizetype close = part.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0) {
                *error = QStringLiteral("unterminated text");
                return std::nullopt;
            }
            // A character outside ASCII takes several bytes, so later offsets must count UTF-8
            // bytes, not characters.
            out += part.mid(i + 1, close - i - 1).toUtf8();
            i = close + 1;
            continue;
        }
        // A token also ends at a quote, so 00"A" reads as 00 followed by 41.
        qsizetype end = i;
        while (end < part.size() && !part.at(end).isSpace() && part.at(end) != QLatin1Char('"'))
            ++end;
        const QString token = part.mid(i, end - i);
        i = end;
        static const QRegularExpression repeat(QStringLiteral("^([0-9A-Fa-f]{2})\\*(\\d+)$"));
        // Whole pairs only: "0BB8" gives 0B B8, while "0BB" is refused. The check has to come
        // first, as fromHex skips invalid characters instead of reporting them.
        static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
        if (const auto m = repeat.match(token); m.hasMatch()) {
            out += QByteArray(m.captured(2).toInt(), char(m.captured(1).toInt(nullptr, 16)));
        } else if (hex.match(token).hasMatch()) {
            out += QByteArray::fromHex(token.toLatin1());
        } else {
            *error = QStringLiteral("not a byte: %1").arg(token);
            return std::nullopt;
        }
    }
    return out;
}

QString hexByte(quint8 b)
{
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0'));
}

} // namespace

// On failure the result is empty and `error`, which must not be null, says why.
std::optional<HexFixture> HexFixture::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    HexFixture f;
    std::optional<qsizetype> size;
    char fill = 0;
    int lineNumber = 0;
    // Captures by reference, so a message names the line being read at the time of the call.
    const auto fail = [&](const QString &why) {
        *error = QStringLiteral("%1:%2: %3").arg(path).arg(lineNumber).arg(why);
        return std::nullopt;
    };
    while (!file.atEnd()) {
        ++lineNumber;
        QString line = QString::fromUtf8(file.readLine());
        // A comment starts at a '#' outside quotes.
        bool quoted = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line.at(i) == QLatin1Char('"'))
                quoted = !quoted;
            else if (line.at(i) == QLatin1Char('#') && !quoted) {
                line.truncate(i);
                break;
            }
        }
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // Settings are recognized before the search for a colon, since they have no offset.
        if (line.startsWith(QLatin1String("size "))) {
            size = line.mid(5).trimmed().toLongLong();
            continue;
        }
        if (line.startsWith(QLatin1String("fill "))) {
            // Holds from here on: a gap is padded with the value in force when the line after it
            // is read, and the tail with the last one given.
            fill = char(line.mid(5).trimmed().toInt(nullptr, 16));
            continue;
        }
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        bool ok = false;
        // Without a colon, or with nothing before it, `ok` stays false and the line is refused.
        const qsizetype offset = colon > 0 ? line.left(colon).toLongLong(&ok) : -1;
        if (!ok)
            return fail(QStringLiteral("a line starts with its decimal offset and a colon"));
        // Starting exactly at the end is allowed: after "84: 00 57" the next line may begin at 86.
        // Negative offsets fail here too.
        if (offset < f.bytes.size())
            return fail(QStringLiteral("offset %1 overlaps the line before (which ends at %2)")
                            .arg(offset).arg(f.bytes.size()));

        QString rest = line.mid(colon + 1);
        QString writtenPart;
        QString maskPart;
        // The "=>" part is taken off before the mask, so a line with both has the order bytes |
        // mask => written.
        if (const qsizetype arrow = rest.indexOf(QLatin1String("=>")); arrow >= 0) {
            writtenPart = rest.mid(arrow + 2);
            rest.truncate(arrow);
        }
        if (const qsizetype bar = rest.indexOf(QLatin1Char('|')); bar >= 0) {
            maskPart = rest.mid(bar + 1).trimmed();
            rest.truncate(bar);
        }
        QString why;
        const std::optional<QByteArray> bytes = parseBytes(rest, &why);
        if (!bytes || bytes->isEmpty())
            return fail(why.isEmpty() ? QStringLiteral("no bytes") : why);
        // Without a mask every bit counts as written and gets compared.
        QByteArray mask(bytes->size(), char(0xFF));
        QByteArray unchecked(bytes->size(), '\0');
        if (maskPart == QLatin1String("*")) {
            // The mask stays FF, since the bytes are written; only their comparison is dropped.
            unchecked.fill(char(0xFF));
        } else if (maskPart == QLatin1String("-")) {
            mask.fill('\0');
        } else if (!maskPart.isEmpty()) {
            const std::optional<QByteArray> m = parseBytes(maskPart, &why);
            if (!m || m->size() != bytes->size())
                return fail(why.isEmpty() ? QStringLiteral("the mask needs one byte per byte") : why);
            mask = *m;
        }
        // Without "=>" the writer is expected to put back the bytes that were read.
        QByteArray written = *bytes;
        if (!writtenPart.isEmpty()) {
            const std::optional<QByteArray> w = parseBytes(writtenPart, &why);
            if (!w || w->size() != bytes->size())
                return fail(why.isEmpty() ? QStringLiteral("\"=>\" needs one byte per byte") : why);
            written = *w;
        }

        // All four arrays grow by the gap plus the line's bytes, which keeps their indexes
        // aligned. With 86 bytes so far and offset 90, the gap is 4; its mask of 0 demands that a
        // writer leaves those bytes alone.
        const qsizetype gap = offset - f.bytes.size();
        f.bytes += QByteArray(gap, fill) + *bytes;
        f.writtenMask += QByteArray(gap, '\0') + mask;
        f.written += QByteArray(gap, '\0') + written;
        f.unchecked += QByteArray(gap, '\0') + unchecked;
    }
    // Compared only after the last line, so the size may stand anywhere in the file. Without it
    // the fixture ends with its last data line.
    if (size) {
        if (*size < f.bytes.size())
            return fail(QStringLiteral("size %1 is shorter than the lines (%2 bytes)").arg(*size).arg(f.bytes.size()));
        const qsizetype gap = *size - f.bytes.size();
        f.bytes += QByteArray(gap, fill);
        f.writtenMask += QByteArray(gap, '\0');
        f.written += QByteArray(gap, '\0');
        f.unchecked += QByteArray(gap, '\0');
    }
    return f;
}

QStringList HexFixture::writerDifferences(const std::function<void(QByteArray &)> &encode) const
{
    // One background is not enough: over zeros alone, a written 0 bit looks the same as an
    // untouched one.
    QByteArray zeros(bytes.size(), '\0');
    QByteArray ones(bytes.size(), char(0xFF));
    encode(zeros);
    encode(ones);
    QStringList out;
    // Must come before the loop, which indexes both buffers up to the fixture's size.
    if (zeros.size() != bytes.size() || ones.size() != bytes.size())
        return {QStringLiteral("the writer changed the buffer's size")};
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (unchecked[i])
            continue;
        const quint8 mask = quint8(writtenMask[i]);
        const quint8 value = quint8(written[i]) & mask;
        const quint8 overZeros = value;
        // Bits outside the mask keep the background. For F6 with mask 0F the value is 06, so 06 is
        // expected over zeros and 06 | F0 = F6 over ones.
        const quint8 overOnes = value | quint8(~mask);
        if (quint8(zeros[i]) != overZeros || quint8(ones[i]) != overOnes)
            out << QStringLiteral("byte %1 (mask %2): expected %3 over 00 and %4 over FF, written %5 and %6")
                       .arg(i)
                       .arg(hexByte(mask), hexByte(overZeros), hexByte(overOnes), hexByte(quint8(zeros[i])),
                            hexByte(quint8(ones[i])));
    }
    return out;
}
