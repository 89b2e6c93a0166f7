/*
 * Computes the arrow's place and the text colour of a choice field from its arguments alone.
 */
#include "toolkit/ChoiceFieldLook.h"

#include <algorithm>

namespace ChoiceFieldLook {

QRectF arrowRect(const QSize &field, const QPixmap &arrow, double rightPadding)
{
    if (arrow.isNull())
        return {};
    const QSizeF size = arrow.deviceIndependentSize();
    // In a field 30 high the limit is 24, so a 20 by 40 arrow becomes 12 by 24.
    const double h = std::min(size.height(), field.height() - 6.0);
    const double w = size.height() > 0 ? size.width() / size.height() * h : 0;
    return {field.width() - w - rightPadding, (field.height() - h) / 2, w, h};
}

QColor textColor(bool enabled, const QColor &normal, const QColor &disabled)
{
    if (!enabled && disabled.isValid())
        return disabled;
    return normal;
}

} // namespace ChoiceFieldLook
