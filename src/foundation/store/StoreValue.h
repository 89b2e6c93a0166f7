#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>
#include <type_traits>

// Conversion between attribute values and what a column holds. Dates are stored as
// milliseconds since the Unix epoch (UTC): exact, zone-free and ordered as numbers.
// Absent values are SQL NULL.
namespace StoreValue {

inline QVariant toSql(const QString &v)
{
    return v.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v);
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
    default:
        return v;
    }
}

} // namespace StoreValue
