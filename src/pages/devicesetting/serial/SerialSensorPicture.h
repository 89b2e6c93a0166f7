#pragma once

#include <QPixmap>
#include <QString>

// The small pictures of the sensor types: "sensor1" a logger with its sensor inside,
// "sensor2" a logger with an external probe on a cable.
QPixmap serialSensorPicture(const QString &name);
