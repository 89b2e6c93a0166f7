/*
 * Turns a series number or hex text into a QColor; nothing is kept between calls, and color() goes
 * through hex().
 */
#include "graph/GraphPalette.h"

#include <array>

namespace GraphPalette {

namespace {

constexpr std::array<const char *, 30> kPalette = {
    "000000", "008000", "9ACD32", "800080", "A52A2A", "FFA07A", "8A2BE2", "808000", "4682B4", "F0E68C",
    "696969", "00FF7F", "8FBC8F", "FFDAB9", "BC8F8F", "FA8072", "483D8B", "6B8E23", "B0C4DE", "BDB76B",
    "800000", "008080", "40E0D0", "EE82EE", "FF00FF", "DB7093", "D8BFD8", "90EE90", "008B8B", "FF8C00",
};

} // namespace

QColor color(int seriesIndex)
{
    // C++ remainders keep the sign, so the size is added before the second modulo: -1 gives 29,
    // and 30 gives 0.
    const int i = ((seriesIndex % int(kPalette.size())) + int(kPalette.size())) % int(kPalette.size());
    return hex(QString::fromLatin1(kPalette[size_t(i)]));
}

QColor hex(const QString &text)
{
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    bool ok = false;
    const uint rgb = digits.toUInt(&ok, 16);
    // The length test also turns away text that parses but is too short, such as "FFF".
    if (!ok || digits.size() != 6)
        return QColor(Qt::black);
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

QColor purple()
{
    return QColor::fromRgbF(0.5f, 0.0f, 0.5f);
}

} // namespace GraphPalette
