#pragma once

#include <QPixmap>
#include <QString>

// An image of the application's resources by its name (":/images/<name>.png"). The files
// are drawn at twice their size in points, so they stay sharp on scaled screens; the
// pixmap's device pixel ratio is 2 and its device-independent size is the size in points.
// A missing image gives a null pixmap.
QPixmap pz_imageNamed(const QString &name);
