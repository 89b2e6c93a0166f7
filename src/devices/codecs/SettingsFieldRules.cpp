/*
 * Brings limits, humidity fields and texts into the one form the settings codecs share. The two
 * limit rules work in opposite directions: one turns both ends of the range into +S, the other
 * turns a lower limit at +S into -S. Absent values stay absent.
 */
#include "devices/codecs/SettingsFieldRules.h"

#include "devices/codecs/NumberBytes.h"

Q_LOGGING_CATEGORY(lcSettingsCodec, "corvane.devices.settings")

namespace SettingsFieldRules {

void applyLimitRule(DeviceConfig::Decimal &limit, double sentinel)
{
    // With a sentinel of 100, both -100 and 120 become 100, and 99.9 stays.
    if (limit && (*limit >= sentinel || *limit <= -sentinel))
        limit = sentinel;
}

void applyLowLimitRule(DeviceConfig::Decimal &limit, double sentinel)
{
    // Only the whole part is compared, so with a sentinel of 100 a limit of 100.4 also becomes
    // -100.
    if (limit && NumberBytes::truncateToInt32(static_cast<float>(*limit)) == static_cast<qint32>(sentinel))
        limit = -sentinel;
}

void clearHumidity(DeviceConfig &config)
{
    const double s = config.limitSentinel();
    config.HumiAlarmHigh = s;
    config.HumiAlarmLow = s;
    config.HumiAlarmHighDelay = 0;
    config.HumiAlarmLowDelay = 0;
    config.HHType = 0;
    config.HLType = 0;
}

DeviceConfig::Text trimBlanks(const DeviceConfig::Text &text)
{
    if (!text)
        return text;
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype begin = 0;
    qsizetype end = text->size();
    while (begin < end && isBlank(text->at(begin)))
        ++begin;
    // Stopping at begin means a text of blanks alone gives an empty text, not an absent one.
    while (end > begin && isBlank(text->at(end - 1)))
        --end;
    return text->mid(begin, end - begin);
}

} // namespace SettingsFieldRules
