#pragma once

#include <QString>

#include <functional>
#include <optional>

class QVDeviceManager;

// The dialog asking for the password of a protected logger.
class DevicePasswordDialog
{
public:
    virtual ~DevicePasswordDialog() = default;
    // Runs modally. `onRightPassword` runs only after the right password (compared with
    // `password`, or with the connected logger's when it is absent); cancelling runs nothing.
    virtual void showWithPassword(const std::optional<QString> &password, std::function<void()> onRightPassword) = 0;
    // The same for the logger `manager` holds (the window's own manager, where it is not the
    // shared one); the right password is kept by that manager.
    virtual void showForManager(QVDeviceManager &manager, const std::optional<QString> &password,
                                std::function<void()> onRightPassword)
    {
        (void)manager;
        showWithPassword(password, std::move(onRightPassword));
    }
};
