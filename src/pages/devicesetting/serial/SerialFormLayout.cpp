#include "pages/devicesetting/serial/SerialFormLayout.h"

#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTextField.h"

#include <QGridLayout>
#include <QLabel>

namespace SerialFormLayout {

QGridLayout *makeGrid(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(30, 26, 30, 20);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(16);
    return grid;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular14());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, PZColorManager::sharedManager().mainTextColor());
    label->setPalette(palette);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

void sizeField(QWidget *field)
{
    field->setFixedHeight(kFieldHeight);
    field->setMinimumWidth(kFieldMinimumWidth);
    field->setMaximumWidth(kFieldWidth);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void addRow(QGridLayout *grid, int row, int pair, QWidget *caption, QWidget *field)
{
    // A spacer column keeps the two pairs apart.
    const int column = pair * 3;
    if (caption)
        grid->addWidget(caption, row, column);
    if (field)
        grid->addWidget(field, row, column + 1);
    if (pair == 0)
        grid->setColumnMinimumWidth(2, 24);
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
