#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Reads a property list (XML or binary) into Qt values: dictionaries become QVariantMap,
// arrays QVariantList, and strings, integers, reals, booleans, dates and data their Qt
// counterparts. Empty when the file is missing or is not a property list.
std::optional<QVariant> readPropertyList(const QString &path);
