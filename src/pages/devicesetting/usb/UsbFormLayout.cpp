/*
 * Gives the USB forms' captions and fields one shared font, colour and height.
 */
#include "pages/devicesetting/usb/UsbFormLayout.h"

#include "toolkit/FormFields.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/PZColorManager.h"

#include <QLabel>

namespace UsbFormLayout {

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular14());
    // A copy of the label's palette is changed and set back, so its other colour roles keep their
    // values.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, PZColorManager::sharedManager().mainTextColor());
    label->setPalette(palette);
    return label;
}

void sizeField(QWidget *field, int width, int minimum)
{
    FormFields::sizeField(field, kFieldHeight, width, minimum);
}

} // namespace UsbFormLayout
