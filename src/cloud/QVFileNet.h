#pragma once

#include "cloud/FileDownload.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

// The published firmware list and firmware images. The list is fetched once per start into
// "Server.json" in the application data folder and read afresh by every decision, so a list
// that arrives late takes effect at the next decision.
class QVFileNet
{
public:
    // The address of the list on the object-storage host.
    static QString firmwareListUrl();
    // "Server.json" in the application data folder.
    static QString serverJsonPath();
    // "Corvane/Bin" in the user's documents folder, where images are stored.
    static QString firmwareFolder();

    // Fetches the list without the cloud token and, when it is a JSON array, replaces the
    // stored file atomically; otherwise the stored list stays and the reason is logged.
    // done (optional) gets whether the file was replaced, on the main thread.
    static void getCorvaneLogDeviceUpdateList(std::function<void(bool stored)> done = {});
    // True when the stored list offers the model a firmware newer than firmwareVersion
    // (see FirmwareUpdateDecision); false when the list is missing, unreadable or no array.
    static bool readDeviceListJSONFile(const QString &model, const QString &firmwareVersion);
    // The first entry naming the model; empty when none does or the list cannot be read.
    static QVariantMap readDeviceDetailDict(const QString &model);

    // An unstarted download of the image at url (HTTPS only) into firmwareFolder(), under
    // the name the server suggests.
    static std::unique_ptr<FileDownload> downloadFW(const QString &url, QObject *parent = nullptr);
};
