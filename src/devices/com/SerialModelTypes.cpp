#include "devices/com/SerialModelTypes.h"

#include <QLatin1StringView>

namespace {

constexpr SerialModelType kTypes[] = {
    {0x3D, "KQ61", false},
    {0x28, "KQ4", false},
    {0x29, "KQ4HA", false},
    {0x2A, "KQ4HC", false},
    {0x32, "KQ5Com", true},
    {0x3E, "HDQ6", false},
    {0x3F, "KQ61g", false},
    {0x40, "HDQ6g", false},
    {0xBD, "FNB61", false},
    {0x50, "HDQ8", false},
};

} // namespace

namespace SerialModelTypes {

std::span<const SerialModelType> all()
{
    return kTypes;
}

const SerialModelType *forType(int typeByte)
{
    for (const SerialModelType &type : kTypes) {
        if (type.typeByte == typeByte)
            return &type;
    }
    return nullptr;
}

const SerialModelType *forClass(QStringView className)
{
    for (const SerialModelType &type : kTypes) {
        if (className == QLatin1StringView(type.className))
            return &type;
    }
    return nullptr;
}

} // namespace SerialModelTypes
