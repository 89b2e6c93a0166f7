/*
 * Holds the settings in memory and writes changes through to QSettings. reload() fills the fields
 * from their keys or from defaults; the plain setters go through writeAndKeep(), which stores
 * first and updates the field afterwards. Two setters take their own path: the compliance mode is
 * switched on through ComplianceMode, and the continuous-configuration flag is stored together
 * with a device name. The relauncher and the device-name source can be replaced from outside.
 */
#include "foundation/QVUserManager.h"

#include "foundation/ComplianceMode.h"
#include "foundation/archive/PropertyListResource.h"

#include <QLoggingCategory>
#include <QSettings>

Q_LOGGING_CATEGORY(lcUserManager, "corvane.settings")

namespace {

// These strings are the keys in users' stored settings: after a change to one, the value saved
// under the old key is no longer found and the default applies.
const QString kFda = QStringLiteral("fda");
const QString kTryLoginCount = QStringLiteral("trylogincount");
const QString kProtectTime = QStringLiteral("protecttime");
const QString kExpireTime = QStringLiteral("expiretime");
const QString kStartGuide = QStringLiteral("startGuide");
const QString kContinueConfig = QStringLiteral("continueConfig");
const QString kContinueConfigDeviceName = QStringLiteral("continueConfigDeviceName");
const QString kSystemSetting = QStringLiteral("systemSetting");
const QString kCloudSetupArray = QStringLiteral("cloudSetupArray");
const QString kIsSyncLocalTimeZone = QStringLiteral("isSyncLocalTimeZone");

// A stored number, or the default when the key is missing. A value that is not a number
// (a hand-edited file) also gives the default: these numbers are security limits, and a
// garbled one must not turn into 0.
int readCount(const QSettings &settings, const QString &key, int fallback)
{
    if (!settings.contains(key))
        return fallback;
    bool ok = false;
    // toInt() answers 0 for text such as "3x", so `ok` is what tells a real 0 from a garbled
    // value.
    const int value = settings.value(key).toInt(&ok);
    if (!ok) {
        qCWarning(lcUserManager).noquote() << "ignoring the unreadable value of" << key;
        return fallback;
    }
    return value;
}

QVariantMap resourceMap(const QString &path)
{
    const std::optional<QVariant> content = readPropertyList(path);
    return content ? content->toMap() : QVariantMap();
}

QVariantList resourceList(const QString &path)
{
    const std::optional<QVariant> content = readPropertyList(path);
    return content ? content->toList() : QVariantList();
}

bool write(const QString &key, const QVariant &value)
{
    QSettings settings;
    settings.setValue(key, value);
    // setValue() only changes the cached settings; sync() writes them out, so a failed write shows
    // in status() only after it.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qCWarning(lcUserManager).noquote() << "cannot write the setting" << key;
        return false;
    }
    return true;
}

// Keeps the value in memory only once it is stored, so memory never claims what the file
// does not hold.
template <typename T>
bool writeAndKeep(const QString &key, const T &value, T &kept)
{
    if (!write(key, value))
        return false;
    kept = value;
    return true;
}

} // namespace

QVUserManager::QVUserManager()
    : m_relauncher(std::make_unique<ProcessRelauncher>())
{
    reload();
}

QVUserManager *QVUserManager::shareInstance()
{
    // The instance is not deleted, so the pointer stays valid even while other static objects are
    // destroyed at exit.
    static QVUserManager *instance = new QVUserManager;
    return instance;
}

void QVUserManager::reload()
{
    const QSettings settings;
    m_fdaEnable = settings.value(kFda).toBool();
    m_tryLoginCount = readCount(settings, kTryLoginCount, 3);
    m_protectTime = readCount(settings, kProtectTime, 5);
    m_expireTime = readCount(settings, kExpireTime, 30);
    m_skipGuide = settings.value(kStartGuide).toBool();
    m_isContinueConfig = settings.value(kContinueConfig).toBool();
    m_continueConfigDeviceName = settings.contains(kContinueConfigDeviceName)
                                     ? settings.value(kContinueConfigDeviceName).toString()
                                     : QString();

    // An empty stored map counts as missing, so the bundled one takes its place in memory; the
    // server list below works the same way.
    m_settingConfigMap = settings.value(kSystemSetting).toMap();
    if (m_settingConfigMap.isEmpty())
        m_settingConfigMap = resourceMap(QStringLiteral(":/currentIP.plist"));
    m_cloudSetupArray = settings.value(kCloudSetupArray).toList();
    if (m_cloudSetupArray.isEmpty())
        m_cloudSetupArray = resourceList(QStringLiteral(":/Cloudsetup.plist"));

    m_isSyncLocalTimeZone = settings.value(kIsSyncLocalTimeZone).toBool();
}

bool QVUserManager::fdaEnable() const
{
    // Either record is enough, so removing the key from the settings does not end the mode while
    // the store still records it.
    return m_fdaEnable || ComplianceMode::isRecordedInStore();
}

bool QVUserManager::isAuto() const
{
    return m_settingConfigMap.value(QStringLiteral("auto")).toBool();
}

bool QVUserManager::setFdaEnable(bool on)
{
    if (!on) {
        // Asked through fdaEnable() so that a record in the store blocks switching off as well,
        // not just the flag in memory.
        if (fdaEnable()) {
            qCWarning(lcUserManager) << "the compliance mode cannot be switched off";
            return false;
        }
        return write(kFda, false);
    }
    // This class does not write the key itself when switching on; the flag in memory follows only
    // once ComplianceMode reports success.
    if (!ComplianceMode::switchOn())
        return false;
    m_fdaEnable = true;
    return true;
}

bool QVUserManager::setTryLoginCount(int count)
{
    return writeAndKeep(kTryLoginCount, count, m_tryLoginCount);
}

bool QVUserManager::setProtectTime(int minutes)
{
    return writeAndKeep(kProtectTime, minutes, m_protectTime);
}

bool QVUserManager::setExpireTime(int days)
{
    return writeAndKeep(kExpireTime, days, m_expireTime);
}

bool QVUserManager::setSkipGuide(bool skip)
{
    return writeAndKeep(kStartGuide, skip, m_skipGuide);
}

bool QVUserManager::setIsSyncLocalTimeZone(bool sync)
{
    return writeAndKeep(kIsSyncLocalTimeZone, sync, m_isSyncLocalTimeZone);
}

bool QVUserManager::setSettingConfigMap(const QVariantMap &map)
{
    return writeAndKeep(kSystemSetting, map, m_settingConfigMap);
}

bool QVUserManager::setCloudSetupArray(const QVariantList &servers)
{
    return writeAndKeep(kCloudSetupArray, servers, m_cloudSetupArray);
}

bool QVUserManager::setIsContinueConfig(bool on)
{
    QString name = m_deviceNameSource ? m_deviceNameSource() : QString();
    // Null is reserved for a name that was never set, so a missing one is stored as an empty
    // string.
    if (name.isNull())
        name = QLatin1String("");
    // Both keys go out with one sync() and both fields change only after it succeeded, so a
    // failure leaves the flag and the name in memory as the pair they were.
    QSettings settings;
    settings.setValue(kContinueConfig, on);
    settings.setValue(kContinueConfigDeviceName, name);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        qCWarning(lcUserManager) << "cannot write the continuous-configuration setting";
        return false;
    }
    m_isContinueConfig = on;
    m_continueConfigDeviceName = name;
    return true;
}

void QVUserManager::setConnectedDeviceNameSource(std::function<QString()> source)
{
    m_deviceNameSource = std::move(source);
}

bool QVUserManager::restartOurselves()
{
    // Without a relauncher, as after setRelauncher(nullptr), the answer is false and nothing is
    // started.
    return m_relauncher && m_relauncher->relaunch();
}

void QVUserManager::setRelauncher(std::unique_ptr<Relauncher> relauncher)
{
    m_relauncher = std::move(relauncher);
}
