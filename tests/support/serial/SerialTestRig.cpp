/*
 * Joins a simulated logger to a ComDevice through a real SerialTransport, and folds recorded sleep
 * slices back into whole pauses. The simulator has to start first, since the port opens its slave
 * path and the device then takes over the open port.
 */
#include "support/serial/SerialTestRig.h"

#include "devices/transport/SerialTransport.h"

#include <QDebug>

SerialTestRig::SerialTestRig(const QString &className)
    : simulator(className)
{
}

bool SerialTestRig::connect(QString *error)
{
    if (!simulator.start(error))
        return false;
    auto port = std::make_unique<SerialTransport>();
    const TransportStatus opened = port->open(simulator.slavePath());
    if (!opened) {
        if (error)
            *error = opened.message();
        return false;
    }
    device = ComDevice::initWithHandle(simulator.loggerModel().typeByte, std::move(port));
    if (!device) {
        if (error)
            *error = QStringLiteral("no model for type %1").arg(simulator.loggerModel().typeByte);
        return false;
    }
    device->setSleeper(sleeper);
    return true;
}

bool SerialTestRig::connectAndIdentify()
{
    QString error;
    if (!connect(&error)) {
        qWarning().noquote() << error;
        return false;
    }
    const bool identified = device->readSetting() && device->readStatistics();
    sleeper.clear();
    return identified;
}

QList<std::chrono::microseconds> SerialTestRig::exchangePauses(const QList<std::chrono::microseconds> &slices)
{
    QList<std::chrono::microseconds> pauses;
    std::chrono::microseconds run{0};
    for (const std::chrono::microseconds slice : slices) {
        // With a tail of T, the slices T/2, T, 3T give the pauses 1.5T and 3T: a slice equal to T
        // closes the run, and 3T stands alone because no run is open. A long slice inside an open
        // run is added to it.
        if (run.count() == 0 && slice > ComDevice::kPauseTail) {
            pauses.append(slice);
            continue;
        }
        run += slice;
        if (slice == ComDevice::kPauseTail) {
            pauses.append(run);
            run = {};
        }
    }
    if (run.count() > 0)
        pauses.append(run);
    return pauses;
}
