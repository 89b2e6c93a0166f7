#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

class ArchiveObject;
using ArchiveObjectPtr = std::shared_ptr<ArchiveObject>;

// One value inside a keyed archive, kept with its stored kind: an integer stays an integer,
// a 32-bit real stays a 32-bit real, so that what we write back matches what we read.
class ArchiveValue
{
public:
    enum class Kind { Null, Bool, Integer, Real, Real32, String, Data, Date, Array, Dictionary, Object };
    using Array = QList<ArchiveValue>;
    // Keys stay in insertion order; archives list them in that order.
    using Dictionary = QList<QPair<QString, ArchiveValue>>;

    ArchiveValue() = default; // the archive's null value

    static ArchiveValue fromBool(bool v);
    static ArchiveValue fromInteger(qint64 v);
    static ArchiveValue fromReal(double v);
    static ArchiveValue fromReal32(float v);
    static ArchiveValue fromString(const QString &v);
    static ArchiveValue fromData(const QByteArray &v);
    static ArchiveValue fromDate(const QDateTime &v);
    static ArchiveValue fromArray(Array v);
    static ArchiveValue fromDictionary(Dictionary v);
    static ArchiveValue fromObject(ArchiveObjectPtr v);

    // Absent optionals become the null value.
    static ArchiveValue fromOptionalInteger(const std::optional<qint64> &v);
    static ArchiveValue fromOptionalReal(const std::optional<double> &v);
    static ArchiveValue fromOptionalReal32(const std::optional<float> &v);
    static ArchiveValue fromOptionalString(const std::optional<QString> &v);
    static ArchiveValue fromOptionalDate(const std::optional<QDateTime> &v);

    Kind kind() const { return static_cast<Kind>(m_value.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNumber() const;
    // "integer", "string" ... for messages.
    QString kindName() const;
    // The kind in the interface language, for messages ("a string", "an integer").
    QString kindText() const;

    // Typed readers: nullopt (or an empty value) when the kind does not fit.
    std::optional<bool> toBool() const;       // Bool, or a number (non-zero is true)
    std::optional<qint64> toInteger() const;  // Integer or Bool; reals are truncated
    std::optional<double> toReal() const;     // any number kind
    std::optional<QString> toString() const; // String only
    std::optional<QByteArray> toData() const;
    std::optional<QDateTime> toDate() const;
    const Array *array() const;
    const Dictionary *dictionary() const;
    ArchiveObjectPtr object() const;

    bool operator==(const ArchiveValue &other) const;
    bool operator!=(const ArchiveValue &other) const { return !(*this == other); }

private:
    std::variant<std::monostate, bool, qint64, double, float, QString, QByteArray, QDateTime,
                 Array, Dictionary, ArchiveObjectPtr>
        m_value;
};

// An archived object: its class name, the class chain the archive records for it
// (most derived first, e.g. "KQ5", "UsbDevice", "Device", "NSObject") and its keyed fields.
class ArchiveObject
{
public:
    explicit ArchiveObject(QString className, QStringList classes = {});

    static ArchiveObjectPtr create(const QString &className, const QStringList &classes = {});

    const QString &className() const { return m_className; }
    // The chain always starts with className() and ends with "NSObject".
    const QStringList &classes() const { return m_classes; }

    // Replaces an existing key in place, otherwise appends. The value is archived as an
    // object of its own referenced from this one (the platform's encodeObject:forKey:).
    void set(const QString &key, ArchiveValue value);
    // Like set(), but the value is stored in this object's own dictionary, as the platform's
    // encodeInteger:, encodeBool:, encodeDouble:, encodeFloat: and encodeBytes: forms do
    // (e.g. "protolVer"). Only Bool, Integer, Real, Real32 and Data can be inline; false, and
    // nothing changed, for other kinds. Decoding marks keys that were stored inline.
    bool setInline(const QString &key, ArchiveValue value);
    // Appends without looking for an existing key, for decoders that have already made sure
    // the keys are distinct; set() looks at every key and would make large objects quadratic.
    void append(const QString &key, ArchiveValue value, bool isInline = false);
    void reserve(qsizetype fieldCount) { m_fields.reserve(fieldCount); }
    bool isInline(const QString &key) const;
    // The same for the field at `index` of fields().
    bool isInlineAt(qsizetype index) const;
    bool contains(const QString &key) const;
    // nullptr when the key is missing; a present null value is returned as such.
    const ArchiveValue *value(const QString &key) const;
    // The null value when missing.
    ArchiveValue get(const QString &key) const;
    const ArchiveValue::Dictionary &fields() const { return m_fields; }

    bool operator==(const ArchiveObject &other) const;

private:
    // The position of `key` in m_fields after storing `value` under it (replaced in place, or appended).
    qsizetype store(const QString &key, ArchiveValue value);
    void markInline(qsizetype index, bool isInline);

    QString m_className;
    QStringList m_classes;
    ArchiveValue::Dictionary m_fields;
    // Which fields are stored inline, by position: a bit each for the first 64, which costs
    // the many small objects of a large archive no allocation; the positions beyond, sorted.
    quint64 m_inlineBits = 0;
    QList<qsizetype> m_inlineBeyond;
};
