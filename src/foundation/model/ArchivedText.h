#pragma once

#include "foundation/archive/ArchiveValue.h"

#include <QString>

// Text fields of the archived models. A null QString is stored as the archive's null value,
// so that a field never set stays apart from an empty one; reading gives a null QString for
// a missing or null value, or one that is not text.
namespace ArchivedText {

inline ArchiveValue toValue(const QString &text)
{
    return text.isNull() ? ArchiveValue() : ArchiveValue::fromString(text);
}

inline QString read(const ArchiveValue &value)
{
    return value.toString().value_or(QString());
}

} // namespace ArchivedText
