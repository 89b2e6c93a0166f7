#pragma once

#include "devices/Device.h"
#include "devices/DeviceClasses.h"
#include "foundation/archive/KeyedArchiver.h"
#include "support/ArchiveTestClasses.h"

// The test classes and the classes of a recording, whose reader is fuzzed as well.
inline void registerUnarchiveCheckClasses()
{
    registerArchiveTestClasses();
    DeviceClasses::registerArchiveClasses();
}

// What must hold for any input: it is refused with a reason, or what it decodes to can be
// archived again and that archive decodes to a value that archives to the same bytes.
// Returns an empty string when that holds, else what went wrong.
inline QString checkUnarchive(const QByteArray &input, bool *accepted = nullptr)
{
    UnarchiveLimits limits;
    limits.maxBytes = 4 * 1024 * 1024;
    limits.maxObjects = 200'000;
    QString error;
    const auto decoded = KeyedUnarchiver::unarchive(input, &error, limits);
    if (accepted)
        *accepted = decoded.has_value();
    if (!decoded)
        return error.isEmpty() ? QStringLiteral("refused without a reason") : QString();
    const QByteArray once = KeyedArchiver::archivedData(*decoded, &error);
    if (once.isEmpty())
        return QStringLiteral("decoded value does not archive again: ") + error;
    const auto again = KeyedUnarchiver::unarchive(once, &error);
    if (!again)
        return QStringLiteral("our own archive is refused: ") + error;
    if (KeyedArchiver::archivedData(*again) != once)
        return QStringLiteral("archiving is not stable across a round trip");
    return {};
}

// The same for a recording, which is read straight from the bytes into its objects.
inline QString checkRecordingUnarchive(const QByteArray &input)
{
    QString error;
    const std::shared_ptr<Device> device = Device::unarchive(input, &error);
    if (!device)
        return error.isEmpty() ? QStringLiteral("recording refused without a reason") : QString();
    const QByteArray once = Device::archivedData(*device);
    const std::shared_ptr<Device> again = Device::unarchive(once, &error);
    if (!again)
        return QStringLiteral("our own recording archive is refused: ") + error;
    if (Device::archivedData(*again) != once)
        return QStringLiteral("recording archive is not stable across a round trip");
    return {};
}
