#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QSize>

// What the two painted choice fields (the editable choice box and the settings pages' pop-up
// field) have in common.
namespace ChoiceFieldLook {

// Where the arrow image goes: at most the field's height less 6 points, aspect kept,
// centred from top to bottom, rightPadding in from the right edge. Null without an image.
QRectF arrowRect(const QSize &field, const QPixmap &arrow, double rightPadding);

// The text colour of the field's state: the disabled colour while disabled, unless it is
// invalid.
QColor textColor(bool enabled, const QColor &normal, const QColor &disabled);

} // namespace ChoiceFieldLook
