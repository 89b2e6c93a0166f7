/*
 * Passes firmware-list queries on to QVFileNet and runs the two upgrade dialogs. The notice only
 * yields the user's choice; the right to configure devices is checked later, just before the
 * download dialog is built. Both dialogs are local objects whose results are read once
 * showDialogWindow() returns.
 */
#include "pages/firmware/FirmwareUpgradeService.h"

#include "cloud/QVFileNet.h"
#include "foundation/AuditCodes.h"
#include "foundation/UserRights.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "frame/rights/RightGate.h"
#include "pages/firmware/QVFirmWareDownLoadVC.h"
#include "pages/firmware/QVFirmWareTipsVC.h"
#include "toolkit/QVAlertWndController.h"

#include <QLoggingCategory>

// The category itself is defined in QVFirmWareDownLoadVC.cpp.
Q_DECLARE_LOGGING_CATEGORY(lcFirmware)

void FirmwareUpgradeService::getCorvaneLogDeviceUpdateList()
{
    QVFileNet::getCorvaneLogDeviceUpdateList();
}

bool FirmwareUpgradeService::readDeviceListJSONFile(const QString &model, const QString &firmwareVersion) const
{
    return QVFileNet::readDeviceListJSONFile(model, firmwareVersion);
}

QVariantMap FirmwareUpgradeService::readDeviceDetailDict(const QString &model) const
{
    return QVFileNet::readDeviceDetailDict(model);
}

void FirmwareUpgradeService::showUpgradeNotice(QWidget *parent, const QVariantMap &detail, std::function<void()> onUpgrade)
{
    const QVariant version = detail.value(QStringLiteral("version"));
    const QString notes = LocalizedStringManager::sharedInstance()
                              ->getUpgradeInfo(detail.value(QStringLiteral("upgradeLogs")).toMap())
                              .value_or(QString());
    // The upgrade button only sets this flag, and onUpgrade runs after the modal loop. The
    // reference held by the button's callback stays valid, as the notice is destroyed before the
    // flag.
    bool upgrade = false;
    QVFirmWareTipsVC notice(QStringLiteral("发现新固件"), QStringLiteral("V%1").arg(version.toString()),
                            detail.value(QStringLiteral("date")).toString(), notes, QStringLiteral("忽略"),
                            [] { qCInfo(lcFirmware) << "firmware upgrade ignored"; }, QStringLiteral("升级"),
                            [&upgrade] { upgrade = true; }, parent);
    notice.showDialogWindow();
    if (upgrade && onUpgrade)
        onUpgrade();
}

void FirmwareUpgradeService::showUpgradeDownload(QWidget *parent, const QString &url, DevicePtr device)
{
    // Flashing changes the logger as much as its settings do. Checked here, when the flash
    // starts: the notice before it may have waited through a re-login.
    if (!RightGate::allows(UserRights::AuthorityConfigureDevice,
                           {AuditOperation::FirmwareUpgrade, AuditCategory::Device}))
        return;
    // Constructing the dialog already starts the download, so the rights check has to come before
    // this line. The callbacks are empty because the outcome is read from the dialog below.
    QVFirmWareDownLoadVC dialog(QString(), url, std::move(device), QStringLiteral("取消"), [] {},
                                QStringLiteral("确定"), [] {}, parent);
    dialog.showDialogWindow();
    const QString message = dialog.resultMessage();
    // A dialog closed before the flash leaves no message and so raises no alert.
    if (message.isEmpty())
        return;
    const QString title = localizedString(QStringLiteral("固件升级"));
    // A cancelled flash is shown as an error too, since the logger may need the upgrade again.
    if (dialog.outcome() == QVFirmWareDownLoadVC::Outcome::FlashDone)
        QVAlertWndController::showInfoWithTitle(title, message);
    else
        QVAlertWndController::showErrorWithTitle(title, message, {});
}
