/*
 * Compares WA_ForceDisabled, which Qt sets for a widget's own disabling and not a parent's, with
 * the last state seen.
 */
#include "toolkit/OwnEnabledWatch.h"

#include <QEvent>
#include <QWidget>

bool OwnEnabledWatch::flipped(const QWidget &widget, const QEvent &event)
{
    if (event.type() != QEvent::EnabledChange)
        return false;
    const bool ownEnabled = !widget.testAttribute(Qt::WA_ForceDisabled);
    if (ownEnabled == m_ownEnabled)
        return false;
    m_ownEnabled = ownEnabled;
    return true;
}
