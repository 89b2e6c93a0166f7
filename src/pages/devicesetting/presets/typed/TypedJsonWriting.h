#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Both typed catalogues write a field only when it has a value, and a list through the
// elements' own encodeJson.
namespace TypedJsonWriting {

template<typename T>
void putOptional(QJsonObject &object, const QString &key, const std::optional<T> &value)
{
    if (value)
        object.insert(key, *value);
}

template<typename T>
void putOptionalList(QJsonObject &object, const QString &key, const std::optional<QList<T>> &list)
{
    if (!list)
        return;
    QJsonArray array;
    for (const T &element : *list)
        array.append(encodeJson(element));
    object.insert(key, array);
}

} // namespace TypedJsonWriting
