#pragma once

#include "devices/Device.h"

#include <QString>
#include <QVariantMap>

#include <functional>

class QWidget;

// The published firmware list, fetched into the application data folder, and the dialogs that
// offer and carry out an upgrade from it.
class FirmwareList
{
public:
    virtual ~FirmwareList() = default;
    // Returns at once; the list arrives (or its failure is logged) later.
    virtual void getCorvaneLogDeviceUpdateList() = 0;
    // True when the stored list offers the model a firmware other than firmwareVersion (a lower
    // one too: the vendor may roll a release back).
    // An unreadable or missing list answers false.
    virtual bool readDeviceListJSONFile(const QString &model, const QString &firmwareVersion) const = 0;
    // The list's entry for the model ("version", "date", "upgradeLogs", "url"); empty when
    // the list cannot be read or does not name the model.
    virtual QVariantMap readDeviceDetailDict(const QString &model) const = 0;
    // The notice announcing the entry's firmware, modal; onUpgrade runs when the user
    // chooses to upgrade.
    virtual void showUpgradeNotice(QWidget *parent, const QVariantMap &detail, std::function<void()> onUpgrade) = 0;
    // Downloads the image at url and flashes it into device, modal, with its own result
    // message.
    virtual void showUpgradeDownload(QWidget *parent, const QString &url, DevicePtr device) = 0;
};
