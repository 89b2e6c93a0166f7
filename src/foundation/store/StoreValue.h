#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTimeZone>
#include <QVariant>

#include <optional>
#include <type_traits>

// Conversion between attribute values and what a column holds. Dates are stored as
// milliseconds since the Unix epoch (UTC): exact, zone-free and ordered as numbers.
// Absent values are SQL NULL.
//
// Texts are kept exactly as given, unit for unit. SQLite turns a text bound as UTF-16 into
// its own UTF-8 and back, and that is not exact for every text: a surrogate standing alone
// takes the unit after it along or becomes U+FFFD, a byte-order mark that opens a text is
// dropped (U+FFFE swaps the bytes of every unit after it), U+FFFE and U+FFFF come back as
// U+FFFD. Such a text is held as a BLOB of its own in the text's column (heldForm()): every
// other text is a TEXT value as before, and no build wrote a BLOB into a text column, so a
// stored text is never taken for the other form. Equal texts are equal values either way, so
// conditions and unique indexes compare texts exactly.
namespace StoreValue {

// Whether SQLite gives `text` back exactly as it was bound (most texts): no surrogate
// standing alone, no U+FFFE or U+FFFF, no byte-order mark first.
bool keptAsText(QStringView text);
// The BLOB a text that is not kept as text is held as: its code points in UTF-8, a surrogate
// standing alone written as its own three bytes (as UTF-8 would write the code point) and a
// pair as the one character it makes, so the units come back as they were.
QByteArray heldForm(QStringView text);
// The text a held form stands for; a BLOB that is no held form (nothing wrote one) is read as
// UTF-8, each byte that is none as U+FFFD.
QString fromHeldForm(QByteArrayView bytes);

// The dates of the instants one read of the store gives, in local time, made with the
// system zone looked up once for the read. Qt makes a local-time date by asking the C
// library, which looks the system zone up again for every date (where no TZ is set, a call
// to the file system): microseconds a date, a good share of a read of tens of thousands of
// rows. The first dates of a read are made so (a read of a row or two costs no zone look-up);
// from then on a date is made in the system zone as QTimeZone reads it from the zone
// database: the same instant, wall clock, offset, daylight-saving state and abbreviation, a
// date in that zone (Qt::TimeZone) rather than in Qt::LocalTime, whose toLocalTime() is the
// plain date. Each stretch between two changes of the zone's offset is checked once against
// the plain conversion, at the date that leads to it and at both of its ends, and used only
// where they agree: elsewhere, or where Qt does not know the system zone, the date is made
// the plain way, so a zone the two read otherwise costs only speed.
//
// One object per read; not for use from two threads at once.
class LocalDates
{
public:
    QDateTime at(qint64 msecs);
    // Dates a read makes the plain way before it looks the zone up.
    static constexpr int kPlainFirst = 8;

private:
    void findStretch(qint64 msecs);

    int m_made = 0;
    std::optional<QTimeZone> m_zone;
    // The instants [from, to) of the stretch found last, and whether it agrees.
    qint64 m_from = 0;
    qint64 m_to = 0;
    bool m_trusted = false;
};

inline QVariant toSql(const QString &v)
{
    if (v.isNull())
        return QVariant(QMetaType::fromType<QString>());
    return keptAsText(v) ? QVariant(v) : QVariant(heldForm(v));
}

inline QVariant toSql(const QByteArray &v)
{
    return v.isNull() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(v);
}

inline QVariant toSql(const std::optional<QDateTime> &v)
{
    if (!v || !v->isValid())
        return QVariant(QMetaType::fromType<qint64>());
    return QVariant(qint64(v->toMSecsSinceEpoch()));
}

template<class T>
    requires std::is_arithmetic_v<T>
QVariant toSql(const std::optional<T> &v)
{
    if (!v)
        return QVariant(QMetaType::fromType<T>());
    if constexpr (std::is_same_v<T, bool>)
        return QVariant(int(*v ? 1 : 0));
    else if constexpr (std::is_floating_point_v<T>)
        return QVariant(double(*v));
    else
        return QVariant(qint64(*v));
}

// A column kept as the store holds it, whatever its storage type and size (an integer of any
// width, a real, a text, a blob or NULL), so that reading it decides on what is there and
// nothing read is ever narrowed on its way back. An invalid variant is NULL.
inline QVariant toSql(const QVariant &v)
{
    return v.isNull() ? QVariant() : v;
}

inline void fromSql(const QVariant &in, QVariant &out)
{
    out = in.isNull() ? QVariant() : in;
}

inline void fromSql(const QVariant &in, QString &out)
{
    if (!in.isNull() && in.metaType() == QMetaType::fromType<QByteArray>()) {
        out = fromHeldForm(in.toByteArray());
        if (out.isNull())
            out = QLatin1String("");
        return;
    }
    out = in.isNull() ? QString() : in.toString();
    if (!in.isNull() && out.isNull())
        out = QLatin1String(""); // a stored empty text stays set
}

inline void fromSql(const QVariant &in, QByteArray &out)
{
    out = in.isNull() ? QByteArray() : in.toByteArray();
    if (!in.isNull() && out.isNull())
        out = QByteArray("");
}

inline void fromSql(const QVariant &in, std::optional<QDateTime> &out)
{
    if (in.isNull())
        out.reset();
    else
        out = QDateTime::fromMSecsSinceEpoch(in.toLongLong());
}

template<class T>
    requires std::is_arithmetic_v<T>
void fromSql(const QVariant &in, std::optional<T> &out)
{
    if (in.isNull())
        out.reset();
    else if constexpr (std::is_same_v<T, bool>)
        out = in.toLongLong() != 0;
    else if constexpr (std::is_floating_point_v<T>)
        out = static_cast<T>(in.toDouble());
    else
        out = static_cast<T>(in.toLongLong());
}

// fromSql() of a column of a read whose dates `dates` makes.
template<class T>
void fromSql(const QVariant &in, T &out, LocalDates &dates)
{
    if constexpr (std::is_same_v<T, std::optional<QDateTime>>) {
        if (in.isNull())
            out.reset();
        else
            out = dates.at(in.toLongLong());
    } else {
        fromSql(in, out);
    }
}

// A value given to a query condition, in the form its column holds.
inline QVariant queryValue(const QVariant &v)
{
    if (v.isNull())
        return QVariant();
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return QVariant(qint64(v.toDateTime().toMSecsSinceEpoch()));
    case QMetaType::Bool:
        return QVariant(int(v.toBool() ? 1 : 0));
    case QMetaType::QString:
        return toSql(v.toString());
    default:
        return v;
    }
}

} // namespace StoreValue
