/*
 * Applies the common colours, title and starting texts to the parts of a progress display and
 * writes later values into them.
 */
#include "frame/progress/ProgressLook.h"

#include "frame/progress/ProgressTexts.h"
#include "toolkit/ColorConvert.h"
#include "toolkit/QVGGProgressBar.h"

#include <QLabel>

// All four parts must be set, as they are used without a check.
void styleProgressParts(const ProgressParts &parts, const QString &title, double barThickness)
{
    showProgressTexts(parts, ProgressTexts::idle());
    parts.bar->setTrackColor(colorWithStringForMac(QStringLiteral("#E0E2E9"), 1));
    parts.bar->setBarColor(colorWithStringForMac(QStringLiteral("#2A64EE"), 1));
    parts.bar->setBarThickness(barThickness);
    // Only a null title gets the default; an empty one that is not null stays blank.
    parts.title->setText(title.isNull() ? QStringLiteral("正在读取") : title);
}

void showProgressTexts(const ProgressParts &parts, const ProgressTexts &texts)
{
    parts.bar->setProgressValue(texts.barValue);
    parts.percent->setText(texts.percent);
    parts.count->setText(texts.count);
}
