#include "pages/devicesetting/usb/UsbFormLayout.h"

#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace UsbFormLayout {

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular14());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, PZColorManager::sharedManager().mainTextColor());
    label->setPalette(palette);
    return label;
}

void sizeField(QWidget *field, int width, int minimum)
{
    field->setFixedHeight(kFieldHeight);
    field->setMinimumWidth(std::min(minimum, width));
    field->setMaximumWidth(width);
    field->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QWidget *makeVerticalScroll(QWidget *form)
{
    auto *outer = new QVBoxLayout(form);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(form);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    return content;
}

} // namespace UsbFormLayout
