#pragma once

#include "foundation/Relauncher.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>

// The application's settings in the user defaults (QSettings). Loaded once when the shared
// instance is made; every setter writes its key at once and synchronises. Defaults of
// missing keys are held in memory only and never written back.
//
// Keys: "fda", "trylogincount", "protecttime", "expiretime", "startGuide", "continueConfig",
// "continueConfigDeviceName", "systemSetting", "cloudSetupArray", "isSyncLocalTimeZone".
// Other modules keep their own keys ("signretry", "lastusername", "dateFormat", ...); do not
// reuse them here.
class QVUserManager
{
public:
    static QVUserManager *shareInstance();

    // On when either the user defaults or the local store records it (see ComplianceMode).
    bool fdaEnable() const;
    int tryLoginCount() const { return m_tryLoginCount; }
    int protectTime() const { return m_protectTime; }   // minutes
    int expireTime() const { return m_expireTime; }     // days
    bool skipGuide() const { return m_skipGuide; }
    bool isContinueConfig() const { return m_isContinueConfig; }
    QString continueConfigDeviceName() const { return m_continueConfigDeviceName; } // null: never set
    QVariantMap settingConfigMap() const { return m_settingConfigMap; } // "ip", "port", "auto", "showAD", "showUploadAlert"
    QVariantList cloudSetupArray() const { return m_cloudSetupArray; }  // {"title", "value"} maps
    bool isSyncLocalTimeZone() const { return m_isSyncLocalTimeZone; }
    // The "auto" entry of settingConfigMap(): save and upload readings without asking.
    bool isAuto() const;

    // Setters return false when the value could not be stored; nothing then changes in memory.
    // The compliance mode only ever goes on: switching it off is refused.
    bool setFdaEnable(bool on);
    bool setTryLoginCount(int count);
    bool setProtectTime(int minutes);
    bool setExpireTime(int days);
    bool setSkipGuide(bool skip);
    bool setIsSyncLocalTimeZone(bool sync);
    bool setSettingConfigMap(const QVariantMap &map);
    bool setCloudSetupArray(const QVariantList &servers);
    // Also records the model name of the logger connected now (empty when none).
    bool setIsContinueConfig(bool on);

    // Where setIsContinueConfig() learns the connected logger's model name; the device
    // manager installs it. Without one, the name is empty.
    void setConnectedDeviceNameSource(std::function<QString()> source);

    // Starts the program again and quits this instance normally; false when that failed.
    bool restartOurselves();
    void setRelauncher(std::unique_ptr<Relauncher> relauncher);

    // Reloads every value from the user defaults, as at creation (for tests).
    void reload();

private:
    QVUserManager();

    bool m_fdaEnable = false;
    int m_tryLoginCount = 3;
    int m_protectTime = 5;
    int m_expireTime = 30;
    bool m_skipGuide = false;
    bool m_isContinueConfig = false;
    QString m_continueConfigDeviceName;
    QVariantMap m_settingConfigMap;
    QVariantList m_cloudSetupArray;
    bool m_isSyncLocalTimeZone = false;
    std::function<QString()> m_deviceNameSource;
    std::unique_ptr<Relauncher> m_relauncher;
};
