#pragma once

#include <QString>

#include <functional>
#include <optional>

// The dialog asking for the password of a protected logger.
class DevicePasswordDialog
{
public:
    virtual ~DevicePasswordDialog() = default;
    // Runs modally. `onRightPassword` runs only after the right password (compared with
    // `password`, or with the connected logger's when it is absent); cancelling runs nothing.
    virtual void showWithPassword(const std::optional<QString> &password, std::function<void()> onRightPassword) = 0;
};
