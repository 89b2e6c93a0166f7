#include "pages/devicesetting/forms/QVDeviceSettingForm.h"

bool QVDeviceSettingForm::checkIsNum(const QString &text)
{
    qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    bool sawDigit = false;
    bool sawPoint = false;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            sawDigit = true;
        } else if (c == QLatin1Char('.') && !sawPoint) {
            sawPoint = true;
        } else {
            return false;
        }
    }
    return sawDigit;
}

// Forms must say what a device change does to their controls, and call this first.
void QVDeviceSettingForm::setDevice(DevicePtr device)
{
    QVBaseViewController::setDevice(std::move(device));
}
