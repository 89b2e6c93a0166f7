/*
 * Escapes "&" in button titles, except for the two classes that the casts below recognise.
 */
#include "toolkit/ButtonTitle.h"

#include "toolkit/PZButton.h"
#include "toolkit/QVCustomButton.h"

#include <QAbstractButton>

QString mnemonicFreeTitle(const QString &text)
{
    // replace() edits in place, so it works on a copy of the caller's text.
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void setButtonTitle(QAbstractButton *button, const QString &title)
{
    const bool drawsOwnTitle = qobject_cast<PZButton *>(button) || qobject_cast<QVCustomButton *>(button);
    button->setText(drawsOwnTitle ? title : mnemonicFreeTitle(title));
}
