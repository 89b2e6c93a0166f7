/*
 * Builds a multipart/form-data body as one growing byte array. JSON fields are flattened
 * recursively into named parts, plain fields and files are appended directly, and the closing
 * delimiter is added only when the body is asked for. The boundary is fixed at construction and
 * shared by the parts and the content type, so both must be taken from the same object.
 */
#include "cloud/MultipartForm.h"

#include <QJsonArray>
#include <QLocale>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

namespace {

// Sixteen random bytes become 32 hex digits, 47 characters with the prefix, within the 70 that
// MIME allows. The content is not searched for the boundary; the randomness is what makes a clash
// improbable.
QByteArray randomBoundary()
{
    QByteArray random(16, '\0');
    for (char &c : random)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return "CorvaneBoundary" + random.toHex();
}

// Names and file names go inside a quoted header parameter: quotes and line breaks would end
// it early, so they are percent-encoded as RFC 7578 suggests.
QByteArray quoted(const QString &text)
{
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

QByteArray valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString().toUtf8();
    case QJsonValue::Bool:
        return value.toBool() ? "true" : "false";
    case QJsonValue::Double:
        // The shortest text that reads back as the same double: 0.1 gives "0.1", not a long row of
        // digits.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest).toUtf8();
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QByteArray();
    // addValue takes lists and dictionaries apart before calling this, so these two cases serve
    // only a direct call.
    case QJsonValue::Array:
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    case QJsonValue::Object:
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    }
    return QByteArray();
}

} // namespace

MultipartForm::MultipartForm()
    : m_boundary(randomBoundary())
{
}

MultipartForm::MultipartForm(const QByteArray &boundary)
    : m_boundary(boundary)
{
}

void MultipartForm::addFields(const QJsonObject &fields)
{
    // keys() is sorted, but by the container's own order; the form promises text order.
    QStringList keys = fields.keys();
    std::sort(keys.begin(), keys.end());
    for (const QString &key : std::as_const(keys))
        addValue(key, fields.value(key));
}

// Recurses until a plain value is left, extending the name at each level: "a" with {"b": [1, 2]}
// gives two parts, both named "a[b][]", with the values 1 and 2. List elements keep their order.
// An empty dictionary or list adds no part at all.
void MultipartForm::addValue(const QString &name, const QJsonValue &value)
{
    if (value.isObject()) {
        const QJsonObject inner = value.toObject();
        QStringList keys = inner.keys();
        std::sort(keys.begin(), keys.end());
        for (const QString &key : std::as_const(keys))
            addValue(name + u'[' + key + u']', inner.value(key));
        return;
    }
    if (value.isArray()) {
        const QJsonArray elements = value.toArray();
        for (const QJsonValue &element : elements)
            addValue(name + QStringLiteral("[]"), element);
        return;
    }
    addField(name, valueText(value));
}

void MultipartForm::addField(const QString &name, const QByteArray &value)
{
    m_parts += "--" + m_boundary + "\r\n";
    m_parts += "Content-Disposition: form-data; name=\"" + quoted(name) + "\"\r\n\r\n";
    // The line break after the value belongs to the next delimiter, which has to start on a line
    // of its own.
    m_parts += value + "\r\n";
}

void MultipartForm::addFile(const QString &name, const QString &fileName, const QByteArray &contentType,
                            const QByteArray &bytes)
{
    m_parts += "--" + m_boundary + "\r\n";
    m_parts += "Content-Disposition: form-data; name=\"" + quoted(name) + "\"; filename=\"" + quoted(fileName) + "\"\r\n";
    // The content type is written as given, without escaping, so it must hold no line breaks.
    m_parts += "Content-Type: " + contentType + "\r\n\r\n";
    m_parts += bytes + "\r\n";
}

QByteArray MultipartForm::contentType() const
{
    return "multipart/form-data; boundary=" + m_boundary;
}

QByteArray MultipartForm::body() const
{
    // The closing delimiter goes into the returned copy, so parts can still be added after a call.
    return m_parts + "--" + m_boundary + "--\r\n";
}
