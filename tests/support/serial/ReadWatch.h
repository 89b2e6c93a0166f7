#pragma once

#include "devices/Device.h"
#include "devices/DeviceDelegate.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <utility>

// What a serial read tells its delegate: each progress call, each note, and a hook on the
// progress (to cancel, or to change the logger part-way).
class ReadProgressLog : public DeviceDelegate
{
public:
    void readDataProgress(qint64 total, qint64 current) override
    {
        calls.append({total, current});
        if (onProgress)
            onProgress(current);
    }
    void readDataNote(const QString &note) override { notes.append(note); }
    QList<std::pair<qint64, qint64>> calls;
    QStringList notes;
    std::function<void(qint64)> onProgress;
};

// Counts the end-of-read notifications for one device.
class ReadFinishCount : public QObject
{
public:
    explicit ReadFinishCount(const DevicePtr &device)
    {
        NotificationCenter::sharedInstance().observe(NotificationName::ReadDataFinish, this,
                                                     [this, device](const Notification &n) {
                                                         if (n.object.value<DevicePtr>() == device)
                                                             ++count;
                                                     });
    }
    int count = 0;
};
