#include "pages/settings/PreferenceForm.h"

#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"

#include <QGridLayout>
#include <QLabel>

namespace PreferenceForm {

QGridLayout *makeGrid(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(30, 30, 30, 30);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(18);
    // Free space goes to the right and below the rows, never between caption and control.
    grid->setColumnStretch(kFillColumn, 1);
    grid->setRowStretch(kFillRow, 1);
    return grid;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular14());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, PZColorManager::sharedManager().mainTextColor());
    label->setPalette(palette);
    return label;
}

QLabel *note(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular12());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, PZColorManager::sharedManager().lightTextColor());
    label->setPalette(palette);
    return label;
}

} // namespace PreferenceForm
