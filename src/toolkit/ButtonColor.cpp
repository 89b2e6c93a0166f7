/*
 * Recolours a button by whichever route its class offers and then replaces its text.
 */
#include "toolkit/ButtonColor.h"

#include "toolkit/PZButton.h"
#include "toolkit/QVCustomButton.h"

#include <QAbstractButton>

void setTitleWithColor(QAbstractButton *button, const QString &title, const QColor &color)
{
    // An empty but non-null title passes this test: the colour is applied and the text cleared.
    if (!button || title.isNull() || !color.isValid())
        return;
    if (auto *custom = qobject_cast<QVCustomButton *>(button)) {
        custom->setTitleColor(color);
    } else if (auto *pz = qobject_cast<PZButton *>(button)) {
        pz->setNormalTextColor(color);
    } else {
        QPalette palette = button->palette();
        // The Disabled group keeps its own colours, so a disabled button still looks disabled.
        for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text}) {
            palette.setColor(QPalette::Active, role, color);
            palette.setColor(QPalette::Inactive, role, color);
        }
        button->setPalette(palette);
    }
    button->setText(title);
    button->update();
}
