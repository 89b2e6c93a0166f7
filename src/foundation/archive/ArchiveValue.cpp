/*
 * Holds archive values and archived objects in memory, keeping each value's stored kind. A value
 * is a variant whose active alternative is its kind: the factories choose the alternative, and the
 * typed readers convert only where the kinds fit. An object keeps its fields in an ordered list
 * and records by position which of them are stored inline. Setting a field therefore goes through
 * store(), which yields the position, and then markInline(). Fields are added or overwritten but
 * not removed or reordered here, so recorded positions stay valid.
 */
#include "foundation/archive/ArchiveValue.h"

#include "foundation/i18n/LocalizedStringManager.h"

#include <algorithm>
#include <cmath>

// The static type of the argument picks the variant alternative, and with it the kind. The
// parameter types of these factories must therefore match the alternatives exactly: 1 passed to
// fromReal32() is kept as a float, not as an integer.
ArchiveValue ArchiveValue::fromBool(bool v) { ArchiveValue r; r.m_value = v; return r; }
ArchiveValue ArchiveValue::fromInteger(qint64 v) { ArchiveValue r; r.m_value = v; return r; }
ArchiveValue ArchiveValue::fromReal(double v) { ArchiveValue r; r.m_value = v; return r; }
ArchiveValue ArchiveValue::fromReal32(float v) { ArchiveValue r; r.m_value = v; return r; }
ArchiveValue ArchiveValue::fromString(const QString &v) { ArchiveValue r; r.m_value = v; return r; }
ArchiveValue ArchiveValue::fromData(const QByteArray &v) { ArchiveValue r; r.m_value = v; return r; }
ArchiveValue ArchiveValue::fromDate(const QDateTime &v) { ArchiveValue r; r.m_value = v; return r; }
ArchiveValue ArchiveValue::fromArray(Array v) { ArchiveValue r; r.m_value = std::move(v); return r; }
ArchiveValue ArchiveValue::fromDictionary(Dictionary v) { ArchiveValue r; r.m_value = std::move(v); return r; }

// A null pointer gives the null value, so a value of kind Object made here has an object behind
// it.
ArchiveValue ArchiveValue::fromObject(ArchiveObjectPtr v)
{
    ArchiveValue r;
    if (v)
        r.m_value = std::move(v);
    return r;
}

// Only absence becomes null: an optional holding 0 gives Integer 0. The other optional factories
// work the same way.
ArchiveValue ArchiveValue::fromOptionalInteger(const std::optional<qint64> &v)
{
    return v ? fromInteger(*v) : ArchiveValue();
}

ArchiveValue ArchiveValue::fromOptionalReal(const std::optional<double> &v)
{
    return v ? fromReal(*v) : ArchiveValue();
}

ArchiveValue ArchiveValue::fromOptionalReal32(const std::optional<float> &v)
{
    return v ? fromReal32(*v) : ArchiveValue();
}

ArchiveValue ArchiveValue::fromOptionalString(const std::optional<QString> &v)
{
    return v ? fromString(*v) : ArchiveValue();
}

ArchiveValue ArchiveValue::fromOptionalDate(const std::optional<QDateTime> &v)
{
    return v ? fromDate(*v) : ArchiveValue();
}

// Bool counts as a number because toReal() and toInteger() read it as 1 or 0.
bool ArchiveValue::isNumber() const
{
    const Kind k = kind();
    return k == Kind::Integer || k == Kind::Real || k == Kind::Real32 || k == Kind::Bool;
}

QString ArchiveValue::kindName() const
{
    // Indexed by kind, so the order must follow the Kind enum, which in turn follows the
    // alternatives of the variant. "real" stands twice, for Real and Real32.
    static const char *const names[] = {"null", "boolean", "integer", "real", "real", "string",
                                        "data", "date", "array", "dictionary", "object"};
    return QString::fromLatin1(names[int(kind())]);
}

QString ArchiveValue::kindText() const
{
    switch (kind()) {
    case Kind::Null: return localizedString(QStringLiteral("空值"));
    case Kind::Bool: return localizedString(QStringLiteral("布尔值"));
    case Kind::Integer: return localizedString(QStringLiteral("整数值"));
    case Kind::Real:
    case Kind::Real32: return localizedString(QStringLiteral("实数值"));
    case Kind::String: return localizedString(QStringLiteral("字符串值"));
    case Kind::Data: return localizedString(QStringLiteral("二进制数据"));
    case Kind::Date: return localizedString(QStringLiteral("日期值"));
    case Kind::Array: return localizedString(QStringLiteral("数组值"));
    case Kind::Dictionary: return localizedString(QStringLiteral("字典值"));
    case Kind::Object: return localizedString(QStringLiteral("对象值"));
    }
    return kindName();
}

// Numbers go through toReal(), not toInteger(), so 0.5 is true although it truncates to 0. Strings
// and the other kinds give nullopt, even when their text looks like a number.
std::optional<bool> ArchiveValue::toBool() const
{
    if (const auto *b = std::get_if<bool>(&m_value))
        return *b;
    if (const auto r = toReal())
        return *r != 0.0;
    return std::nullopt;
}

std::optional<qint64> ArchiveValue::toInteger() const
{
    switch (kind()) {
    case Kind::Integer: return std::get<qint64>(m_value);
    case Kind::Bool: return std::get<bool>(m_value) ? 1 : 0;
    case Kind::Real: {
        const double d = std::get<double>(m_value);
        // Converting a double outside the range of qint64 is undefined behaviour, so it is refused
        // before the cast, along with NaN and infinities. The bound lies slightly below 2^63
        // (about 9.223e18), so the few values in between are refused too. What passes is cut
        // towards zero: 2.9 gives 2 and -2.9 gives -2.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    case Kind::Real32: {
        const float f = std::get<float>(m_value);
        if (!std::isfinite(f) || std::fabs(f) >= 9.2e18f)
            return std::nullopt;
        return static_cast<qint64>(f);
    }
    default: return std::nullopt;
    }
}

std::optional<double> ArchiveValue::toReal() const
{
    switch (kind()) {
    // A double holds integers exactly only up to 2^53; beyond that the result is rounded, so
    // 9007199254740993 reads as 9007199254740992. Use toInteger() where every digit matters.
    case Kind::Integer: return static_cast<double>(std::get<qint64>(m_value));
    case Kind::Bool: return std::get<bool>(m_value) ? 1.0 : 0.0;
    case Kind::Real: return std::get<double>(m_value);
    case Kind::Real32: return static_cast<double>(std::get<float>(m_value));
    default: return std::nullopt;
    }
}

std::optional<QString> ArchiveValue::toString() const
{
    if (const auto *s = std::get_if<QString>(&m_value))
        return *s;
    return std::nullopt;
}

std::optional<QByteArray> ArchiveValue::toData() const
{
    if (const auto *d = std::get_if<QByteArray>(&m_value))
        return *d;
    return std::nullopt;
}

std::optional<QDateTime> ArchiveValue::toDate() const
{
    if (const auto *d = std::get_if<QDateTime>(&m_value))
        return *d;
    return std::nullopt;
}

// The pointer leads into this value and is valid only until the value is changed or destroyed;
// nullptr means another kind.
const ArchiveValue::Array *ArchiveValue::array() const { return std::get_if<Array>(&m_value); }
const ArchiveValue::Dictionary *ArchiveValue::dictionary() const { return std::get_if<Dictionary>(&m_value); }

// Hands out shared ownership, not a copy: a change made through the pointer shows in every value
// that holds the same object.
ArchiveObjectPtr ArchiveValue::object() const
{
    if (const auto *o = std::get_if<ArchiveObjectPtr>(&m_value))
        return *o;
    return nullptr;
}

bool ArchiveValue::operator==(const ArchiveValue &other) const
{
    // Kinds must match first, so Integer 1 and Real 1.0 differ although toReal() gives the same
    // number for both.
    if (kind() != other.kind())
        return false;
    // The variant's own comparison would compare the addresses of shared pointers. Objects are
    // compared by content instead, with the same pointer as a shortcut.
    if (kind() == Kind::Object) {
        const auto &a = std::get<ArchiveObjectPtr>(m_value);
        const auto &b = std::get<ArchiveObjectPtr>(other.m_value);
        return a == b || (a && b && *a == *b);
    }
    // Arrays and dictionaries come back to this operator for each member, so objects nested in
    // them also compare by content. Dictionary entries must be in the same order to be equal.
    return m_value == other.m_value;
}

ArchiveObject::ArchiveObject(QString className, QStringList classes)
    : m_className(std::move(className))
    , m_classes(std::move(classes))
{
    // Completes the chain at both ends. "KQ5" with no classes becomes "KQ5", "NSObject", while
    // "NSObject" alone stays a single entry. After this step the list is not empty, which the call
    // to last() below needs.
    if (m_classes.isEmpty() || m_classes.first() != m_className)
        m_classes.prepend(m_className);
    if (m_classes.last() != QLatin1String("NSObject"))
        m_classes.append(QStringLiteral("NSObject"));
}

ArchiveObjectPtr ArchiveObject::create(const QString &className, const QStringList &classes)
{
    return std::make_shared<ArchiveObject>(className, classes);
}

bool ArchiveObject::setInline(const QString &key, ArchiveValue value)
{
    // The kind is checked before anything is stored, so a refused value leaves an existing field
    // and its mark as they were.
    switch (value.kind()) {
    case ArchiveValue::Kind::Bool:
    case ArchiveValue::Kind::Integer:
    case ArchiveValue::Kind::Real:
    case ArchiveValue::Kind::Real32:
    case ArchiveValue::Kind::Data:
        break;
    default:
        return false;
    }
    markInline(store(key, std::move(value)), true);
    return true;
}

void ArchiveObject::set(const QString &key, ArchiveValue value)
{
    // Clears the mark as well, because the key may have been stored by setInline() before.
    markInline(store(key, std::move(value)), false);
}

qsizetype ArchiveObject::store(const QString &key, ArchiveValue value)
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        // A replaced field keeps its position, so the inline marks of the fields after it still
        // fit.
        if (m_fields[i].first == key) {
            m_fields[i].second = std::move(value);
            return i;
        }
    }
    m_fields.append({key, std::move(value)});
    return m_fields.size() - 1;
}

// A new position has no mark yet, so only true needs recording. If the key were already present,
// value() would go on finding the earlier field and the new one would stay hidden.
void ArchiveObject::append(const QString &key, ArchiveValue value, bool isInline)
{
    m_fields.append({key, std::move(value)});
    if (isInline)
        markInline(m_fields.size() - 1, true);
}

void ArchiveObject::markInline(qsizetype index, bool isInline)
{
    if (index < 64) {
        // The 1 must be 64 bits wide, since shifting an int by 32 or more is undefined. Index 3
        // gives the bit with value 8.
        const quint64 bit = quint64(1) << index;
        m_inlineBits = isInline ? m_inlineBits | bit : m_inlineBits & ~bit;
        return;
    }
    // The search gives both the answer whether the index is marked and the place where it belongs.
    // Inserting there keeps the list sorted and free of duplicates, which isInlineAt() needs for
    // its binary search and operator== for comparing the lists directly.
    const auto at = std::lower_bound(m_inlineBeyond.begin(), m_inlineBeyond.end(), index);
    const bool marked = at != m_inlineBeyond.end() && *at == index;
    if (isInline && !marked)
        m_inlineBeyond.insert(at, index);
    else if (!isInline && marked)
        m_inlineBeyond.erase(at);
}

bool ArchiveObject::isInlineAt(qsizetype index) const
{
    // A negative index is answered with false before the shift, which would be undefined for it.
    if (index < 64)
        return index >= 0 && (m_inlineBits >> index) & 1;
    return std::binary_search(m_inlineBeyond.begin(), m_inlineBeyond.end(), index);
}

bool ArchiveObject::isInline(const QString &key) const
{
    // With no field marked, the answer is known without searching the keys.
    if (m_inlineBits == 0 && m_inlineBeyond.isEmpty())
        return false;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].first == key)
            return isInlineAt(i);
    }
    return false;
}

bool ArchiveObject::contains(const QString &key) const
{
    return value(key) != nullptr;
}

// Returns the first field with this key. The pointer leads into the field list, so adding a field
// may invalidate it and replacing this one changes what it shows.
const ArchiveValue *ArchiveObject::value(const QString &key) const
{
    for (const auto &field : m_fields) {
        if (field.first == key)
            return &field.second;
    }
    return nullptr;
}

// A missing key and a stored null look the same in the returned copy; contains() or value() tells
// them apart.
ArchiveValue ArchiveObject::get(const QString &key) const
{
    const ArchiveValue *v = value(key);
    return v ? *v : ArchiveValue();
}

// The fields compare in order, so which are inline compares by position.
bool ArchiveObject::operator==(const ArchiveObject &other) const
{
    return m_className == other.m_className && m_classes == other.m_classes && m_fields == other.m_fields
        && m_inlineBits == other.m_inlineBits && m_inlineBeyond == other.m_inlineBeyond;
}
