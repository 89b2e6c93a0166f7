/*
 * Reads a six-digit colour by cutting it into three pairs, scanning each as a hexadecimal number
 * and scaling it to 0..1.
 */
#include "toolkit/ColorConvert.h"

#include <algorithm>

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    // Zero is a valid digit, so a negative value marks the character that ends the scan.
    return -1;
}

unsigned scanHexPair(QStringView pair)
{
    qsizetype i = 0;
    while (i < pair.size() && pair.at(i).isSpace())
        ++i;
    unsigned value = 0;
    for (; i < pair.size(); ++i) {
        const int digit = hexValue(pair.at(i));
        if (digit < 0)
            break;
        // "5B" gives 5, then 5 * 16 + 11 = 91.
        value = value * 16 + unsigned(digit);
    }
    return value;
}

} // namespace

QColor colorWithStringForMac(const QString &hex, double alpha)
{
    QString digits = hex;
    digits.remove(u'#');
    // Checked after the "#" is removed, so that each mid() below yields exactly two characters.
    if (digits.size() != 6)
        return QColor(Qt::transparent);
    const QStringView view(digits);
    const auto component = [&](qsizetype at) { return double(float(scanHexPair(view.mid(at, 2))) / 255.0f); };
    return QColor::fromRgbF(float(component(0)), float(component(2)), float(component(4)), float(std::clamp(alpha, 0.0, 1.0)));
}

QColor colorWithStringForMac(const QString &hex)
{
    return colorWithStringForMac(hex, 1.0);
}
