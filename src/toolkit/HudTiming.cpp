#include "toolkit/HudTiming.h"

#include <QList>

#include <algorithm>

namespace {
HudTiming g_current;
} // namespace

const HudTiming &HudTiming::current()
{
    return g_current;
}

void HudTiming::setCurrent(const HudTiming &timing)
{
    g_current = timing;
}

std::optional<double> HudTiming::shownSeconds(const QString &message, double requested) const
{
    const QString text = message.trimmed();
    // Characters as the reader sees them: a character outside the basic plane is one.
    const qsizetype characters = text.toUcs4().size();
    const qsizetype lines = text.isEmpty() ? 0 : text.count(u'\n') + 1;
    if (characters > stickyCharacters || lines > stickyLines)
        return std::nullopt;
    return std::max({requested, minimumSeconds, minimumSeconds + secondsPerCharacter * double(characters)});
}
