/*
 * Turns stored milliseconds into local dates, and texts that SQLite would alter into bytes and
 * back. LocalDates::at() answers from a cached stretch of instants and calls findStretch() when a
 * date falls outside it, so dates close together share one check of the zone. That cache is
 * changed by reading. keptAsText() decides which form a text takes, heldForm() writes the byte
 * form, and fromHeldForm() must accept whatever heldForm() writes, lone surrogates included.
 */
#include "foundation/store/StoreValue.h"

#include <limits>

namespace StoreValue {

namespace {

QDateTime plainDate(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs);
}

// The zone's date agrees with the plain one in every respect shown or computed from it.
bool sameDate(const QDateTime &inZone, const QDateTime &plain)
{
    return inZone.isValid() && plain.isValid() && inZone.toMSecsSinceEpoch() == plain.toMSecsSinceEpoch()
           && inZone.date() == plain.date() && inZone.time() == plain.time()
           && inZone.offsetFromUtc() == plain.offsetFromUtc() && inZone.isDaylightTime() == plain.isDaylightTime()
           && inZone.timeZoneAbbreviation() == plain.timeZoneAbbreviation();
}

} // namespace

QDateTime LocalDates::at(qint64 msecs)
{
    // Only plain dates made here count towards kPlainFirst, so the ninth call is the first to look
    // at the zone.
    if (m_made < kPlainFirst) {
        ++m_made;
        return plainDate(msecs);
    }
    if (!m_zone) {
        m_zone = QTimeZone::systemTimeZone();
        // An empty stretch holds no instant, so the test below is bound to call findStretch()
        // before m_trusted is read.
        m_from = m_to = 0;
    }
    if (!m_zone->isValid())
        return plainDate(msecs);
    if (msecs < m_from || msecs >= m_to)
        findStretch(msecs);
    return m_trusted ? QDateTime::fromMSecsSinceEpoch(msecs, *m_zone) : plainDate(msecs);
}

void LocalDates::findStretch(qint64 msecs)
{
    constexpr qint64 kNone = std::numeric_limits<qint64>::max();
    const QTimeZone &zone = *m_zone;
    m_from = -kNone;
    m_to = kNone;
    if (zone.hasTransitions()) {
        // previousTransition() looks strictly before its argument, hence the extra millisecond:
        // for a change at 1000 and a date at 1000, asking before 1001 finds it and the stretch
        // starts at 1000.
        const QTimeZone::OffsetData previous =
            zone.previousTransition(QDateTime::fromMSecsSinceEpoch(msecs + 1, QTimeZone::utc()));
        if (previous.atUtc.isValid())
            m_from = previous.atUtc.toMSecsSinceEpoch();
        const QTimeZone::OffsetData next = zone.nextTransition(QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc()));
        if (next.atUtc.isValid())
            m_to = next.atUtc.toMSecsSinceEpoch();
    }
    if (m_from > msecs || m_to <= msecs) {
        // The zone's changes do not hold the date: this date alone, the plain way.
        m_from = msecs;
        m_to = msecs + 1;
        m_trusted = false;
        return;
    }
    m_trusted = true;
    // m_to itself belongs to the next stretch, so the last instant checked is m_to - 1. An end
    // still at its kNone limit is no real change and is skipped.
    for (const qint64 at : {msecs, m_from, m_to - 1}) {
        if (at == -kNone || at == kNone - 1)
            continue;
        if (!sameDate(QDateTime::fromMSecsSinceEpoch(at, zone), plainDate(at))) {
            m_trusted = false;
            break;
        }
    }
}

bool keptAsText(QStringView text)
{
    if (text.startsWith(QChar(0xFEFF)))
        return false;
    // Single units are tested here; surrogates lie below 0xFFFE and are left to isValidUtf16().
    for (const QChar c : text) {
        if (c.unicode() >= 0xFFFE)
            return false;
    }
    return text.isValidUtf16();
}

QByteArray heldForm(QStringView text)
{
    QByteArray out;
    // Three bytes a unit is the most needed: a pair takes four bytes for two units.
    out.reserve(text.size() * 3);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = text.at(i).unicode();
        // A surrogate without its partner stays as it is and takes the three-byte branch: 0xD800
        // becomes ED A0 80.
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
        // Length stays 0 for a byte that cannot lead, 0x80 to 0xC1 or 0xF5 and above.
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
        // A value below `least` was written longer than needed: E0 80 80 gives 0, under 0x800.
        // Only one byte is skipped, so the following ones are tried afresh and this input yields
        // three U+FFFD. Surrogate values must pass, or heldForm() could not be undone.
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
