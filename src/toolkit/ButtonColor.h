#pragma once

#include <QColor>
#include <QString>

class QAbstractButton;

// Shows title on the button in the colour, in the button's own font: the title colour of a
// QVCustomButton, the normal text colour of a PZButton, the palette's text colours of any
// other button. Nothing happens when the title is null or the colour invalid.
void setTitleWithColor(QAbstractButton *button, const QString &title, const QColor &color);
