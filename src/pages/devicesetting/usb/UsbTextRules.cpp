/*
 * Checks a logger's text fields, counting both characters and UTF-8 bytes where length matters.
 */
#include "pages/devicesetting/usb/UsbTextRules.h"

#include <QStringList>

namespace UsbTextRules {

bool fitsTripNumber(const QString &text)
{
    return text.size() <= 7 && text.toUtf8().size() <= 13;
}

bool fitsTripDescription(const QString &text)
{
    return text.size() <= 99 && text.toUtf8().size() <= 101;
}

bool hasForbiddenText(const QString &text)
{
    // The empty entry that ",," yields must be skipped: contains() finds an empty string in every
    // text, so all descriptions would be refused.
    static const QStringList forbidden =
        QStringLiteral("~,@,%,￥,#,&,*,<,>,《,》,(,),[,],{,},【,】,^,@,/,￡,¤,,|,§,¨,「,」,『,』,￠,￢,￣,（,）,——,+,|,$,_,€,¥")
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &forbiddenText : forbidden) {
        if (text.contains(forbiddenText))
            return true;
    }
    return false;
}

bool isDevicePassword(const QString &text)
{
    return text.size() == 6 && text.toUtf8().size() == 6;
}

} // namespace UsbTextRules
