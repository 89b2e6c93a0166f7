#pragma once

#include <QColor>
#include <QString>

// The graph's colours: thirty for the recordings shown together (the 31st reuses the
// first), and the fixed colours of its lines.
namespace GraphPalette {

QColor color(int seriesIndex);
// "#RRGGBB" or "RRGGBB"; black for anything else.
QColor hex(const QString &text);
QColor purple();

} // namespace GraphPalette
