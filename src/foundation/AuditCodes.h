#pragma once

#include <QtGlobal>

// The codes an audit entry is written with (Constants::addLog). They are stored in the audit
// trail and exported in data files, so a code never changes meaning.

// The category (`type`) of an entry.
namespace AuditCategory {
inline constexpr qint32 Administration = 0; // users, rights, meanings, policy, preferences
inline constexpr qint32 Data = 1;
inline constexpr qint32 Device = 2;
} // namespace AuditCategory

// The operation (`opttype`) of an entry; there is no code 23. Earlier builds show a code they
// do not know with an empty caption and keep it as it is; its entry's details say what it was.
namespace AuditOperation {
inline constexpr qint32 SystemEvent = 1;
inline constexpr qint32 AddUser = 2;
inline constexpr qint32 EditUser = 3;
inline constexpr qint32 LockUser = 4;
inline constexpr qint32 UnlockUser = 5;
inline constexpr qint32 ChangePassword = 6;
inline constexpr qint32 Login = 7;
inline constexpr qint32 Logout = 8;
inline constexpr qint32 AddMeaning = 9;
inline constexpr qint32 EditMeaning = 10;
inline constexpr qint32 ChangeUserMeaning = 11;
inline constexpr qint32 DeleteMeaning = 12;
inline constexpr qint32 ChangeRights = 13;
inline constexpr qint32 ChangeSecurityPolicy = 14;
inline constexpr qint32 ChangeSystemOptions = 15;
inline constexpr qint32 ConfigureDevice = 16;
inline constexpr qint32 DownloadData = 17;
inline constexpr qint32 SaveData = 18;
inline constexpr qint32 SignData = 19;
inline constexpr qint32 ImportData = 20;
inline constexpr qint32 DeleteRecord = 21;
inline constexpr qint32 Calibration = 22;
inline constexpr qint32 QuickFormat = 24;
inline constexpr qint32 ExportData = 25;
inline constexpr qint32 RecordStartTime = 26;
inline constexpr qint32 FirmwareUpgrade = 27;
// An account refused at an action (locked, disabled, or its session ended): the details name
// the account and the action refused, so that the action's own operation lists only what was
// done.
inline constexpr qint32 RefusedAction = 28;
// A session the program ended because its account may not go on.
inline constexpr qint32 ForcedLogout = 29;
} // namespace AuditOperation
