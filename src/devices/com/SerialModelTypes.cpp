/*
 * Finds a serial model's table entry by its type byte or class name, searching one fixed table
 * from the top.
 */
#include "devices/com/SerialModelTypes.h"

#include <QLatin1StringView>

namespace {

constexpr SerialModelType kTypes[] = {
    {0x3D, "KQ61"},
    {0x28, "KQ4"},
    {0x29, "KQ4HA"},
    {0x2A, "KQ4HC"},
    {0x32, "KQ5Com"},
    {0x3E, "HDQ6"},
    {0x3F, "KQ61g"},
    {0x40, "HDQ6g"},
    {0xBD, "FNB61"},
    {0x50, "HDQ8"},
};

} // namespace

namespace SerialModelTypes {

std::span<const SerialModelType> all()
{
    return kTypes;
}

const SerialModelType *forType(int typeByte)
{
    // Compared as int, so a negative value or one above 255 matches nothing. The returned pointer
    // refers to the static table and needs no freeing.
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
