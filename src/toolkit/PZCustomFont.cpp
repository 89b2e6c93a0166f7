/*
 * Turns a PostScript name and a size into a QFont. The pz_ functions for named faces go through
 * namedFont(), which maps the name to a family and style, checks that both are installed and
 * otherwise falls back to pz_systemFontOfSize() with the caller's weight. Both routes set the size
 * in pixels through pixelSize().
 */
#include "toolkit/PZCustomFont.h"

#include <QFontDatabase>
#include <QHash>

#include <cmath>
#include <optional>

namespace {

struct FaceName
{
    QString family;
    QString style;
};

// PostScript names asked for by the interface and the installed face they stand for.
std::optional<FaceName> faceForPostScriptName(const QString &name)
{
    static const QHash<QString, FaceName> faces{
        {QStringLiteral("PingFangSC-Medium"), {QStringLiteral("PingFang SC"), QStringLiteral("Medium")}},
        {QStringLiteral("PingFangSC-Regular"), {QStringLiteral("PingFang SC"), QStringLiteral("Regular")}},
        {QStringLiteral("MicrosoftYaHei-Bold"), {QStringLiteral("Microsoft YaHei"), QStringLiteral("Bold")}},
        {QStringLiteral("MicrosoftYaHei-Regular"), {QStringLiteral("Microsoft YaHei"), QStringLiteral("Regular")}},
    };
    const auto it = faces.constFind(name);
    if (it == faces.cend())
        return std::nullopt;
    return *it;
}

// Rounds to the nearest whole pixel, halves away from zero, so 12.5 gives 13. The floor of 1 is
// there because Qt rejects a pixel size of zero or less.
int pixelSize(double size)
{
    return std::max(1, int(std::lround(size)));
}

QFont namedFont(const QString &postScriptName, double size, double fallbackWeight)
{
    if (const auto face = faceForPostScriptName(postScriptName)) {
        // The style is checked as well as the family, because QFontDatabase::font() gives some
        // other font instead of failing when the face is missing.
        if (QFontDatabase::families().contains(face->family)
            && QFontDatabase::styles(face->family).contains(face->style)) {
            // The 12 is only a point size the call requires; the pixel size set next replaces it.
            QFont font = QFontDatabase::font(face->family, face->style, 12);
            font.setPixelSize(pixelSize(size));
            return font;
        }
    }
    return pz_systemFontOfSize(size, fallbackWeight);
}

} // namespace

QFont::Weight pz_fontWeight(double weight)
{
    if (weight <= -0.7)
        return QFont::Thin;
    if (weight <= -0.5)
        return QFont::ExtraLight;
    if (weight <= -0.3)
        return QFont::Light;
    if (weight < 0.15)
        return QFont::Normal;
    if (weight < 0.27)
        return QFont::Medium;
    if (weight < 0.35)
        return QFont::DemiBold;
    if (weight < 0.5)
        return QFont::Bold;
    if (weight < 0.6)
        return QFont::ExtraBold;
    return QFont::Black;
}

QFont pz_systemFontOfSize(double size, double weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixelSize(size));
    font.setWeight(pz_fontWeight(weight));
    return font;
}

// The face table has no entry for this name, so the result is the system font.
QFont pz_pingfangFontWithSize(double size)
{
    return namedFont(QStringLiteral("PingFangSC"), size, 0);
}

QFont pz_pingfangMediumFontWithSize(double size)
{
    return namedFont(QStringLiteral("PingFangSC-Medium"), size, 0);
}

QFont pz_pingfangRegularFontWithSize(double size)
{
    return namedFont(QStringLiteral("PingFangSC-Regular"), size, 0);
}

QFont pz_yaheiBoldFontWithSize(double size)
{
    return namedFont(QStringLiteral("MicrosoftYaHei-Bold"), size, 0.4);
}

QFont pz_yaheiRegularFontWithSize(double size)
{
    return namedFont(QStringLiteral("MicrosoftYaHei-Regular"), size, 0);
}
