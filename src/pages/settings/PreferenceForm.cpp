/*
 * Supplies the grid, labels and field sizes of a settings page; the caller places the widgets in
 * the grid itself.
 */
#include "pages/settings/PreferenceForm.h"

#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"

#include <QGridLayout>
#include <QLabel>

namespace PreferenceForm {

QGridLayout *makeGrid(QWidget *page)
{
    // Constructing the grid with the page installs it as the page's layout, so the page must not
    // have one already.
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(20, 24, 20, 24);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    // Free space widens the fields up to their width, then goes to the right and below the
    // rows, never between caption and control.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(kFillColumn, 1);
    grid->setRowStretch(kFillRow, 1);
    return grid;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular14());
    // Only the text colour is replaced in a copy of the label's palette, which keeps its other
    // colours.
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

void sizeField(QWidget *field)
{
    // Together with the Expanding policy the two limits let the field follow its column: 200
    // pixels of room give a width of 200, 300 give 240, and below 160 it shrinks no further.
    field->setMinimumWidth(kFieldMinimumWidth);
    field->setMaximumWidth(kFieldWidth);
    field->setFixedHeight(kFieldHeight);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

} // namespace PreferenceForm
