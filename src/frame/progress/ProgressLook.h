#pragma once

#include <QString>

class QLabel;
class QVGGProgressBar;
struct ProgressTexts;

// The window and the in-page forms of the progress display show the same parts the same way.
struct ProgressParts
{
    QLabel *title = nullptr;
    QLabel *percent = nullptr;
    QLabel *count = nullptr;
    QVGGProgressBar *bar = nullptr;
};

void styleProgressParts(const ProgressParts &parts, const QString &title, double barThickness);
void showProgressTexts(const ProgressParts &parts, const ProgressTexts &texts);
