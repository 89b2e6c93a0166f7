/*
 * Maps the USB settings block to and from DeviceConfig at fixed offsets, in groups for identity
 * and times, alarms, and tones. Readers overwrite their fields, and a field beyond a short buffer
 * becomes absent. Writers change a block the caller supplies and skip absent values, so bytes
 * without a value keep what the block held. The groups share no state, but a field that is both
 * read and written has its offset in two functions, which must stay in step.
 */
#include "devices/codecs/UsbSettingsBlock.h"

#include "devices/codecs/DateBytes.h"
#include "devices/codecs/NumberBytes.h"
#include "devices/codecs/SettingsFieldRules.h"
#include "devices/codecs/TextBytes.h"

using namespace NumberBytes;
using namespace SettingsFieldRules;

namespace {

// Read as unsigned, so 0xFFFF gives 655350 seconds; the alarm delays go through fromTwoByteOfInt,
// where the top bit is a sign.
std::optional<qint64> tenSecondsUnsigned(QByteArrayView buf, qsizetype at)
{
    const auto v = unsignedBE16(buf, at);
    return v ? std::optional<qint64>(*v * 10) : std::nullopt;
}

} // namespace

namespace UsbSettingsBlock {

void readIdentityAndTimes(DeviceConfig &config, QByteArrayView buf)
{
    config.TravelNum = TextBytes::initWithBytes(buf, 16, 13);
    config.Serial = TextBytes::initWithBytes(buf, 2, 13);
    config.TravelDesc = TextBytes::initWithBytes(buf, 152, 101);
    // No clock is passed for the three dates, so each one is placed on the clock of its own
    // reading.
    config.deviceTime = DateBytes::initWithBytes(buf, 136);
    config.Interval = tenSecondsUnsigned(buf, 76);
    config.ConfigureTime = DateBytes::initWithBytes(buf, 40);
    config.StartTime = DateBytes::initWithBytes(buf, 48);
    config.StartDelay = tenSecondsUnsigned(buf, 64);
}

// Takes no times from the parameter set: the interval, start delay and dates that
// readIdentityAndTimes reads are not written here.
void writeIdentity(const DeviceConfig &config, QByteArray &buf)
{
    // A factor of 1 stores the mode unscaled, cut to its low 16 bits.
    intToTwoByte(config.mode, buf, 0, 1.0f);
    TextBytes::writeText(config.TravelDesc, buf, 152, 101);
    TextBytes::writeText(config.TravelNum, buf, 16, 13);
    TextBytes::writeText(config.Serial, buf, 2, 13);
}

void readAlarmSettings(DeviceConfig &config, QByteArrayView buf, bool hasHumi)
{
    // One sentinel serves all limits of this block, so unused temperature and humidity limits end
    // up with the same value.
    const double s = config.limitSentinel();
    // Temperature limits are sign-magnitude tenths, so 0x80 0x69 is -10.5. The limit rule follows
    // each read so that an unused limit is held as +S whichever sign the logger stored.
    config.TempAlarmHigh3 = fromTwoByteOfFloat(buf, 80, true);
    applyLimitRule(config.TempAlarmHigh3, s);
    config.TempAlarmHigh2 = fromTwoByteOfFloat(buf, 82, true);
    applyLimitRule(config.TempAlarmHigh2, s);
    config.TempAlarmHigh1 = fromTwoByteOfFloat(buf, 84, true);
    applyLimitRule(config.TempAlarmHigh1, s);
    config.TempAlarmLow1 = fromTwoByteOfFloat(buf, 86, true);
    applyLimitRule(config.TempAlarmLow1, s);
    config.TempAlarmLow2 = fromTwoByteOfFloat(buf, 88, true);
    applyLimitRule(config.TempAlarmLow2, s);
    // Delays are stored in units of ten seconds: 60 becomes 600 seconds.
    config.TempAlarmHighDelay3 = fromTwoByteOfInt(buf, 96, 10.0f);
    config.TempAlarmHighDelay2 = fromTwoByteOfInt(buf, 98, 10.0f);
    config.TempAlarmHighDelay1 = fromTwoByteOfInt(buf, 100, 10.0f);
    config.TempAlarmLowDelay1 = fromTwoByteOfInt(buf, 102, 10.0f);
    config.TempAlarmLowDelay2 = fromTwoByteOfInt(buf, 104, 10.0f);

    if (hasHumi) {
        config.HumiAlarmHigh = fromTwoByteOfFloat(buf, 112, false);
        applyLimitRule(config.HumiAlarmHigh, s);
        config.HumiAlarmLow = fromTwoByteOfFloat(buf, 114, false);
        applyLimitRule(config.HumiAlarmLow, s);
        config.HumiAlarmHighDelay = fromTwoByteOfInt(buf, 120, 10.0f);
        config.HumiAlarmLowDelay = fromTwoByteOfInt(buf, 122, 10.0f);
        config.HHType = bits(buf, 34, 6, 1);
        config.HLType = bits(buf, 34, 7, 1);
    } else {
        // Without this, a parameter set that is filled again would keep humidity limits from an
        // earlier read.
        clearHumidity(config);
    }

    // Byte 34 holds one bit per alarm zone: 0 to 5 for temperature here, 6 and 7 for humidity
    // above.
    config.TH3Type = bits(buf, 34, 0, 1);
    config.TH2Type = bits(buf, 34, 1, 1);
    config.TH1Type = bits(buf, 34, 2, 1);
    config.TL1Type = bits(buf, 34, 3, 1);
    config.TL2Type = bits(buf, 34, 4, 1);
    config.TL3Type = bits(buf, 34, 5, 1);
    config.isPasswordEnable = bits(buf, 33, 0, 1);
    config.Password = TextBytes::initWithBytes(buf, 128, 6);
}

// Expects the block to be in the buffer already, because bytes 33, 34 and 37 are changed one bit
// at a time and their other bits are kept.
void writeAlarmSettings(const DeviceConfig &config, QByteArray &buf)
{
    floatToTwoByte(config.TempAlarmHigh3, buf, 80, 10.0f, true);
    floatToTwoByte(config.TempAlarmHigh2, buf, 82, 10.0f, true);
    floatToTwoByte(config.TempAlarmHigh1, buf, 84, 10.0f, true);
    floatToTwoByte(config.TempAlarmLow1, buf, 86, 10.0f, true);
    floatToTwoByte(config.TempAlarmLow2, buf, 88, 10.0f, true);
    // The factor 0.1 reverses the reader's 10 and drops what is left of a unit: 600 and 605
    // seconds are both stored as 60.
    intToTwoByte(config.TempAlarmHighDelay3, buf, 96, 0.1f);
    intToTwoByte(config.TempAlarmHighDelay2, buf, 98, 0.1f);
    intToTwoByte(config.TempAlarmHighDelay1, buf, 100, 0.1f);
    intToTwoByte(config.TempAlarmLowDelay1, buf, 102, 0.1f);
    intToTwoByte(config.TempAlarmLowDelay2, buf, 104, 0.1f);
    floatToTwoByte(config.HumiAlarmHigh, buf, 112, 10.0f, true);
    floatToTwoByte(config.HumiAlarmLow, buf, 114, 10.0f, true);
    intToTwoByte(config.HumiAlarmHighDelay, buf, 120, 0.1f);
    intToTwoByte(config.HumiAlarmLowDelay, buf, 122, 0.1f);
    // Only the lowest bit of the value is stored, so 1 sets the flag and 2 would clear it.
    intToOneBit(config.TH3Type, buf, 34, 0);
    intToOneBit(config.TH2Type, buf, 34, 1);
    intToOneBit(config.TH1Type, buf, 34, 2);
    intToOneBit(config.TL1Type, buf, 34, 3);
    intToOneBit(config.TL2Type, buf, 34, 4);
    intToOneBit(config.HHType, buf, 34, 6);
    intToOneBit(config.HLType, buf, 34, 7);
    intToOneBit(config.isCSVEnable, buf, 37, 4);
    intToOneBit(config.isPasswordEnable, buf, 33, 0);
    // The password is written whether or not its enable bit is set. One longer than six UTF-8
    // bytes is cut at a character boundary, and a shorter one is filled up with zeros.
    TextBytes::writeText(config.Password, buf, 128, 6);
}

// These bytes are unsigned, so 0x80 and above read as 128 to 255; the serial replies read the same
// settings as signed bytes.
void readTones(DeviceConfig &config, QByteArrayView buf)
{
    config.KeyTone = unsignedByte(buf, 117);
    config.Alarmtone = unsignedByte(buf, 124);
    config.WarningInterval = unsignedByte(buf, 125);
    config.IntervalShortened = unsignedByte(buf, 116);
}

// Each value is cut to its low 8 bits, so 0 to 255 come back unchanged through readTones.
void writeTones(const DeviceConfig &config, QByteArray &buf)
{
    intToByte(config.KeyTone, buf, 117);
    intToByte(config.Alarmtone, buf, 124);
    intToByte(config.WarningInterval, buf, 125);
    intToByte(config.IntervalShortened, buf, 116);
}

} // namespace UsbSettingsBlock
