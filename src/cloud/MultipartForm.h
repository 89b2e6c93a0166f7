#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// A multipart/form-data body (RFC 7578), built part by part in the order the parts are added.
class MultipartForm
{
public:
    MultipartForm();
    // Only for tests that need a body they can write down by hand.
    explicit MultipartForm(const QByteArray &boundary);

    // One part per entry, in ascending order of the key: a dictionary gives one part per
    // inner entry named "key[inner]", a list one part per element named "key[]", null an
    // empty part; numbers and booleans are written as text.
    void addFields(const QJsonObject &fields);
    void addField(const QString &name, const QByteArray &value);
    void addFile(const QString &name, const QString &fileName, const QByteArray &contentType, const QByteArray &bytes);

    QByteArray boundary() const { return m_boundary; }
    // "multipart/form-data; boundary=...".
    QByteArray contentType() const;
    // The parts with the closing delimiter.
    QByteArray body() const;

private:
    void addValue(const QString &name, const QJsonValue &value);

    QByteArray m_boundary;
    QByteArray m_parts;
};
