/*
 * Builds the widgets of the serial forms with one look. makeRows turns a page into a scrolling
 * grid of pairs, and the caption and field makers supply what goes into it; popUpField and
 * textField both take their size from sizeField, so a change there reaches both kinds.
 */
#include "pages/devicesetting/serial/SerialFormLayout.h"

#include "toolkit/CaptionedRows.h"
#include "toolkit/FormFields.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTextField.h"

#include <QGridLayout>
#include <QLabel>

namespace SerialFormLayout {

CaptionedRows *makeRows(QWidget *page)
{
    QWidget *content = FormFields::makeVerticalScroll(page);
    // The rows go on the scroll area's content widget, not on the page, so that they scroll.
    auto *rows = new CaptionedRows(content, 0, 14, 16);
    rows->grid()->setContentsMargins(30, 26, 30, 20);
    rows->setCaptionAlignment(Qt::AlignRight);
    // The pairs 24 points apart.
    rows->setPairsPerLine(2, 24);
    return rows;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular14());
    // The palette is changed in a copy and set back, which keeps its other colours.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, PZColorManager::sharedManager().mainTextColor());
    label->setPalette(palette);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

void sizeField(QWidget *field)
{
    FormFields::sizeField(field, kFieldHeight, kFieldWidth, kFieldMinimumWidth);
}

QVPopUpButton *popUpField(QWidget *parent)
{
    auto *button = new QVPopUpButton(parent);
    sizeField(button);
    return button;
}

QVTextField *textField(QWidget *parent)
{
    auto *field = new QVTextField(parent);
    sizeField(field);
    return field;
}

} // namespace SerialFormLayout
