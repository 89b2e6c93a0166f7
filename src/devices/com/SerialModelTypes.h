#pragma once

#include <QStringView>
#include <QtGlobal>

#include <span>

// The serial logger models by the type byte they report to the type query.
struct SerialModelType
{
    quint8 typeByte;
    const char *className;
};

namespace SerialModelTypes {

// In the order the port scan tests them.
std::span<const SerialModelType> all();
// nullptr for a type byte no model reports.
const SerialModelType *forType(int typeByte);
// nullptr for a class that is not a serial model.
const SerialModelType *forClass(QStringView className);

} // namespace SerialModelTypes
