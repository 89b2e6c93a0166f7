#pragma once

#include <QLatin1StringView>

// Names of the notifications that cross subsystems. They are a format shared with the
// other program (data files, observers written against it), so they keep their spelling.
namespace NotificationName {

// A record read finished; object: the device (std::shared_ptr<Device>).
inline constexpr QLatin1StringView ReadDataFinish{"notification_read_data_finish"};
inline constexpr QLatin1StringView DeviceDataLoaded{"notification_device_data_loaded"};
// A logger was connected or removed; userInfo "connect": bool.
inline constexpr QLatin1StringView DeviceConnectionChanged{"notification_device_disconnct"};
// The connected logger was unplugged; object: its USB location as decimal text.
inline constexpr QLatin1StringView DeviceDisconnect{"DeviceDisconnect"};
// Once a second while a logger is connected; object: the advanced logger clock.
inline constexpr QLatin1StringView DeviceTimeChange{"device_time_change"};
inline constexpr QLatin1StringView RefreshData{"refreshData"};
inline constexpr QLatin1StringView ReloadData{"notification_reload_data"};
inline constexpr QLatin1StringView ReloadDeviceInfo{"reloadDeviceInfo"};
inline constexpr QLatin1StringView DeviceDataboard{"device_databoard"};
inline constexpr QLatin1StringView HistoryReload{"QVHistoryReload"};
inline constexpr QLatin1StringView GoBackHistory{"GoBackHistory"};
inline constexpr QLatin1StringView SignData{"notification_sign_data"};
inline constexpr QLatin1StringView SaveData{"notification_save_data"};
inline constexpr QLatin1StringView SystemSettingChange{"system_setting_change"};
inline constexpr QLatin1StringView CloudLogin{"c-login"};
inline constexpr QLatin1StringView ClosePop{"closePop"};
inline constexpr QLatin1StringView Login{"login"};
inline constexpr QLatin1StringView UserAdded{"user_added"};
// A re-login after idle time let a user in (maybe another one); no object.
inline constexpr QLatin1StringView CurrentUserChanged{"current_user_changed"};
inline constexpr QLatin1StringView NetworkChange{"networkChangeNotification"};
inline constexpr QLatin1StringView ChangeCallback{"changeCallbackNoti"};
inline constexpr QLatin1StringView UploadFileSuccess{"uploadFileSuccess"};
inline constexpr QLatin1StringView ColorChange{"pzColorChangeNotification"};

} // namespace NotificationName
