#pragma once

#include <array>

// The seven alarm levels of a USB logger, in the order the form loads, writes and checks
// them: three upper and two lower temperature levels, an upper and a lower humidity level.
enum class UsbAlarmLevel { H1, H2, H3, L1, L2, HH, HL };

inline constexpr std::array<UsbAlarmLevel, 7> kUsbAlarmLevels{UsbAlarmLevel::H1, UsbAlarmLevel::H2, UsbAlarmLevel::H3,
                                                              UsbAlarmLevel::L1, UsbAlarmLevel::L2, UsbAlarmLevel::HH,
                                                              UsbAlarmLevel::HL};

inline constexpr int levelIndex(UsbAlarmLevel level)
{
    return static_cast<int>(level);
}

// Upper levels take the logger's upper sentinel when unused, lower levels the lower one.
inline constexpr bool isUpperLevel(UsbAlarmLevel level)
{
    return level == UsbAlarmLevel::H1 || level == UsbAlarmLevel::H2 || level == UsbAlarmLevel::H3
        || level == UsbAlarmLevel::HH;
}
