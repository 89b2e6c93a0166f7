#pragma once

#include "frame/services/FirmwareList.h"

// The firmware list of the cloud client and the two upgrade dialogs, as the shell installs
// them for the parameter panel.
class FirmwareUpgradeService : public FirmwareList
{
public:
    void getCorvaneLogDeviceUpdateList() override;
    bool readDeviceListJSONFile(const QString &model, const QString &firmwareVersion) const override;
    QVariantMap readDeviceDetailDict(const QString &model) const override;
    // The notice runs modally; onUpgrade runs once it has closed, when Upgrade was chosen.
    void showUpgradeNotice(QWidget *parent, const QVariantMap &detail, std::function<void()> onUpgrade) override;
    // The flash dialog runs modally, then its result message (if any) in an alert.
    void showUpgradeDownload(QWidget *parent, const QString &url, DevicePtr device) override;
};
