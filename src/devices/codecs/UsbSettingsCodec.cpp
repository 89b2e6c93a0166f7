// The 450-byte USB settings block: entry points for both directions and the normal layout,
// which every model code except 0xD008 uses.

#include "devices/DeviceConfig.h"

#include "devices/ModelDescriptor.h"
#include "devices/codecs/DateBytes.h"
#include "devices/codecs/NumberBytes.h"
#include "devices/codecs/SettingsFieldRules.h"
#include "devices/codecs/TextBytes.h"
#include "devices/codecs/UsbSettingsBlock.h"

#include <array>

using namespace NumberBytes;
using namespace SettingsFieldRules;

namespace {

// Models whose logger takes this computer's time as the configuration time.
bool configuresWithComputerTime(const DeviceConfig::Integer &mode)
{
    // An unread mode counts as no match, so the write then sends the stored deviceTime.
    return mode && (*mode == 0x50 || *mode == 0x40 || *mode == 0x41 || *mode == 0xD006);
}

// The address is split around another field: 24 characters at bytes 265 to 288 and the other 16 at
// 300 to 315. The 11-byte product model fills the gap from 289 to 299, the configure code ends at
// 264 and the device name starts at 316. A change to one width or offset must therefore fit its
// neighbours.
constexpr qsizetype customizedUrlWidth = 40;
constexpr qsizetype customizedUrlFirstPart = 24;
constexpr qsizetype customizedUrlFirstAt = 265;
constexpr qsizetype customizedUrlSecondAt = 300;
constexpr qsizetype deviceNameAt = 316;
constexpr qsizetype deviceNameWidth = 25;

using C = DeviceConfig;
// Pointers to members let one loop fill the separately numbered fields. Entry i of the set, value
// and delay arrays must belong to the same limit, and the order must be that of the block, since
// the loops compute the byte position from i.
const std::array tempSets{&C::tempset1, &C::tempset2, &C::tempset3, &C::tempset4, &C::tempset5, &C::tempset6};
const std::array tempValues{&C::tempvalue1, &C::tempvalue2, &C::tempvalue3, &C::tempvalue4, &C::tempvalue5, &C::tempvalue6};
const std::array tempDelays{&C::tempdelay1, &C::tempdelay2, &C::tempdelay3, &C::tempdelay4, &C::tempdelay5, &C::tempdelay6};
const std::array humSets{&C::humset1, &C::humset2, &C::humset3, &C::humset4, &C::humset5, &C::humset6};
const std::array humValues{&C::humvalue1, &C::humvalue2, &C::humvalue3, &C::humvalue4, &C::humvalue5, &C::humvalue6};
const std::array humDelays{&C::humdelay1, &C::humdelay2, &C::humdelay3, &C::humdelay4, &C::humdelay5, &C::humdelay6};

// Joins the two parts into 40 adjoining bytes before decoding, so the text is treated as one
// field. A block shorter than 316 bytes gives no address at all rather than its first part.
DeviceConfig::Text customizedUrl(QByteArrayView buf)
{
    if (buf.size() < customizedUrlSecondAt + (customizedUrlWidth - customizedUrlFirstPart))
        return std::nullopt;
    QByteArray joined = buf.sliced(customizedUrlFirstAt, customizedUrlFirstPart).toByteArray();
    joined += buf.sliced(customizedUrlSecondAt, customizedUrlWidth - customizedUrlFirstPart);
    return TextBytes::initWithBytes(joined, 0, customizedUrlWidth);
}

// An unset address leaves the buffer's bytes alone. Otherwise the text is laid out in a 40-byte
// area first and then cut at 24, the mirror of customizedUrl().
void writeCustomizedUrl(const DeviceConfig::Text &url, QByteArray &buf)
{
    if (!url)
        return;
    QByteArray area(customizedUrlWidth, '\0');
    TextBytes::writeText(url, area, 0, customizedUrlWidth);
    // Each part is checked by itself and replaced by as many bytes as it had, so the block never
    // grows and the fields behind keep their offsets.
    if (buf.size() >= customizedUrlFirstAt + customizedUrlFirstPart)
        buf.replace(customizedUrlFirstAt, customizedUrlFirstPart, area.first(customizedUrlFirstPart));
    if (buf.size() >= customizedUrlSecondAt + customizedUrlWidth - customizedUrlFirstPart)
        buf.replace(customizedUrlSecondAt, customizedUrlWidth - customizedUrlFirstPart,
                    area.sliced(customizedUrlFirstPart));
}

// The lower nibble counts tenths here: upper 1, lower 2 gives 1.2, but lower 12 gives 2.2, which
// is why the Pro models need their own conversion.
double firmwareFromNibbles(qint64 upper, qint64 lower)
{
    return singleToDecimal(static_cast<float>(lower) / 10.0f + static_cast<float>(upper));
}

// The Pro models print the two nibbles as "%d.%d": upper 1, lower 12 gives 1.12.
double proFirmwareFromNibbles(qint64 upper, qint64 lower)
{
    return singleToDecimal(QStringLiteral("%1.%2").arg(upper).arg(lower).toFloat());
}

} // namespace

DeviceConfig DeviceConfig::initWithBuf(QByteArrayView buf, bool hasHumi, const ModelDescriptor *model)
{
    DeviceConfig config;
    config.fromBuf(buf, hasHumi, model);
    return config;
}

// Reads the mode first because it selects the layout for all that follows; toBuf() later picks the
// layout from the same field. Bytes D0 08 at the start give 0xD008. When the mode cannot be read,
// the comparison is false and the normal layout is tried.
void DeviceConfig::fromBuf(QByteArrayView buf, bool hasHumi, const ModelDescriptor *model)
{
    protolVerNum = unsignedByte(buf, 149);
    protolVer = protolVerNum ? protolVerFromNumber(*protolVerNum) : 0;
    mode = unsignedBE16(buf, 0);
    qCDebug(lcSettingsCodec) << "settings block mode" << Qt::hex << mode.value_or(-1);
    if (mode == ModeD008)
        hDQ8AUSBWithBuf(buf, hasHumi);
    else
        normalUSBWithBuf(buf, hasHumi, model);
}

// Reads the shared identity part, then the bytes whose meaning depends on the model, then the
// fields that both kinds of model place alike. A field moved between these groups changes which
// models it is read for.
void DeviceConfig::normalUSBWithBuf(QByteArrayView buf, bool hasHumi, const ModelDescriptor *model)
{
    UsbSettingsBlock::readIdentityAndTimes(*this, buf);

    // The same bytes are divided differently here. In byte 35, for example, the Pro models keep
    // the backlight time in the upper nibble and the probe type in the lower, while the others
    // read the probe type from bit 0 alone.
    if (modelHas(model, ModelLayout::ProSettingsRead)) {
        deviceProperties = bits(buf, 30, 0, 4);
        lightDetection = bits(buf, 30, 4, 1);
        vibrationDetection = bits(buf, 30, 5, 1);
        parameterUnlocking = bits(buf, 30, 6, 1);
        // Bit 7 of byte 30 fills both StorageModeUSB and LoopWhenFull. For Pro models the write
        // takes that bit from StorageModeUSB.
        StorageModeUSB = bits(buf, 30, 7, 1);
        LoopWhenFull = bits(buf, 30, 7, 1);
        FirmwareVerHightBit = bits(buf, 31, 4, 4);
        FirmwareVerLowBit = bits(buf, 31, 0, 4);
        // Byte 31 of 0x1C gives upper 1 and lower 12, so version 1.12. The nibbles are kept as
        // well because the write sends them and not the combined number.
        if (FirmwareVerHightBit && FirmwareVerLowBit)
            FirmwareVer = proFirmwareFromNibbles(*FirmwareVerHightBit, *FirmwareVerLowBit);
        backLightTimeShow = bits(buf, 35, 4, 4);
        NewProbeType = bits(buf, 35, 0, 4);
        deviceRecordingMode = bits(buf, 36, 5, 3);
        DeviceStatus = bits(buf, 37, 0, 6);
        DailyExtremum6Pro = bits(buf, 119, 3, 4);
        UsbSettingsBlock::readTones(*this, buf);
        // The factor 10 here and 0.1 in the write must stay reciprocal, or a delay read and
        // written back would change.
        StartDelay = fromTwoByteOfInt(buf, 64, 10.0f);
        AllowPause = bits(buf, 32, 3, 1);
        qCDebug(lcSettingsCodec) << "AllowPause" << AllowPause.value_or(-1);
    } else {
        LoopWhenFull = bits(buf, 30, 7, 1);
        deviceProperties = bits(buf, 30, 0, 5);
        // Both nibbles sit in byte 31, so the check on the upper one stands for the lower one too.
        if (const auto upper = bits(buf, 31, 4, 4))
            FirmwareVer = firmwareFromNibbles(*upper, *bits(buf, 31, 0, 4));
        NewProbeType = bits(buf, 35, 0, 1);
        DeviceStatus = bits(buf, 37, 0, 5);
        TagSwitch = unsignedByte(buf, 119);
        AllowPause = bits(buf, 32, 7, 1);
    }

    // Must be read before the check at the end, which drops the delay only for a start mode of 0.
    // An unread start mode is not equal to 0 and leaves the delay as it is.
    StartMode = bits(buf, 32, 0, 3);
    TempUnits = bits(buf, 33, 3, 1);
    TProbeType = bits(buf, 33, 1, 1);
    HProbeType = bits(buf, 33, 2, 1);
    MultiBoot = bits(buf, 32, 6, 1);
    TimeZone = bits(buf, 36, 0, 5);
    TimeZoneMin = unsignedByte(buf, 47);
    TemporaryPDF = bits(buf, 38, 3, 1);
    PDFLanguage = unsignedByte(buf, 29);
    LedFlashing = unsignedByte(buf, 118);
    USBStop = unsignedByte(buf, 92);
    ConfigureCode = TextBytes::initWithBytes(buf, 253, 12);
    customizedProductModel = TextBytes::initWithBytes(buf, 289, 11);
    deviceName = trimBlanks(TextBytes::initWithBytes(buf, deviceNameAt, deviceNameWidth));
    customizedURL = customizedUrl(buf);
    qCDebug(lcSettingsCodec) << "customised model" << customizedProductModel.value_or(QString())
                             << "address" << customizedURL.value_or(QString())
                             << "name" << deviceName.value_or(QString());
    UpgradePassword = unsignedByte(buf, 151);
    Capaticy = byteWithInt(buf, 66);
    actualNumber = byteWithInt(buf, 70);
    StopModeActual = bits(buf, 38, 0, 3);
    StopMode = bits(buf, 32, 3, 3);
    Power = bits(buf, 39, 0, 4);
    CalibrationTemp = fromTwoByteOfFloat(buf, 78, true);
    CalibrationHumi = fromTwoByteOfFloat(buf, 94, true);
    TempAlarmType = bits(buf, 33, 4, 2);
    HumiAlarmType = bits(buf, 33, 6, 2);

    UsbSettingsBlock::readAlarmSettings(*this, buf, hasHumi);
    TimeShow = bits(buf, 38, 4, 4);
    numberAfterStop = fromTwoByteOfInt(buf, 74, 1.0f);

    for (qsizetype i = 0; i < 6; ++i) {
        // Each limit takes five bytes: one for the set, two for the value, two for the delay. The
        // third (i = 2) starts at 358, with its value at 359 and its delay at 361. The sixth ends
        // at 377, before the humidity limits at 380.
        const qsizetype at = 348 + 5 * i;
        this->*tempSets[i] = unsignedByte(buf, at);
        this->*tempValues[i] = fromTwoByteOfFloat(buf, at + 1, true);
        this->*tempDelays[i] = fromTwoByteOfInt(buf, at + 3, 10.0f);
    }
    // Without humidity these fields are not touched, so a fresh configuration keeps them unset.
    if (hasHumi) {
        for (qsizetype i = 0; i < 6; ++i) {
            const qsizetype at = 380 + 5 * i;
            this->*humSets[i] = unsignedByte(buf, at);
            this->*humValues[i] = fromTwoByteOfFloat(buf, at + 1, false);
            this->*humDelays[i] = fromTwoByteOfInt(buf, at + 3, 10.0f);
        }
    }

    // Without a delayed start the block's delay bytes mean nothing.
    if (StartMode == 0)
        StartDelay.reset();
}

// Adjusts a copy, so the rules for sending do not alter the limits and alarm types of the
// configuration the caller holds. Only the low limits go through the sentinel rule.
DeviceConfig DeviceConfig::forUsbWrite(const ModelDescriptor *model) const
{
    DeviceConfig sent = *this;
    const double s = limitSentinel();
    applyLowLimitRule(sent.TempAlarmLow1, s);
    applyLowLimitRule(sent.TempAlarmLow2, s);
    applyLowLimitRule(sent.HumiAlarmLow, s);
    // The Pro loggers take these alarm types only.
    if (mode != ModeD008 && modelHas(model, ModelLayout::ProSettingsWrite)) {
        // These replace whatever was chosen. In byte 33 type 2 goes to bits 4 and 5 and type 1 to
        // bits 6 and 7, which together make 0x60.
        sent.TempAlarmType = 2;
        sent.HumiAlarmType = 1;
    }
    return sent;
}

void DeviceConfig::toBuf(QByteArray &buf, const ModelDescriptor *model) const
{
    const DeviceConfig sent = forUsbWrite(model);
    if (mode == ModeD008)
        sent.hdq8AUSBTobuf(buf);
    else
        sent.normalUSBTobuf(buf, model);
}

// Writes into the caller's block in place. Several fields share a byte, and what is not written
// here, such as actualNumber at byte 70, stays as the buffer had it.
void DeviceConfig::normalUSBTobuf(QByteArray &buf, const ModelDescriptor *model) const
{
    UsbSettingsBlock::writeIdentity(*this, buf);
    intToOneBit(MultiBoot, buf, 32, 6);
    intToFourBit(deviceProperties, buf, 30, 0);

    if (modelHas(model, ModelLayout::ProSettingsWrite)) {
        intToOneBit(lightDetection, buf, 30, 4);
        intToOneBit(vibrationDetection, buf, 30, 5);
        intToOneBit(parameterUnlocking, buf, 30, 6);
        intToFourBit(FirmwareVerHightBit, buf, 31, 4);
        intToFourBit(FirmwareVerLowBit, buf, 31, 0);
        intToOneBit(TL3Type, buf, 34, 5);
        intToFourBit(backLightTimeShow, buf, 35, 4);
        intToFourBit(NewProbeType, buf, 35, 0);
        intToThreeBit(deviceRecordingMode, buf, 36, 5);
        intToFourBit(DailyExtremum6Pro, buf, 119, 3);
        intToOneBit(StorageModeUSB, buf, 30, 7);
        intToTwoByte(StartDelay, buf, 64, 0.1f);
        intToOneBit(AllowPause, buf, 32, 3);
        qCDebug(lcSettingsCodec) << "AllowPause" << AllowPause.value_or(-1);
    } else {
        // For models without this layout flag, the status bit and the loop bit keep the buffer's
        // values.
        if (modelHas(model, ModelLayout::StatusAndLoopWrite)) {
            intToOneBit(DeviceStatus, buf, 37, 0);
            intToOneBit(LoopWhenFull, buf, 30, 7);
        }
        intToOneBit(NewProbeType, buf, 35, 0);
        intToFourBit(backLightTimeShow, buf, 35, 4);
        intToByte(TagSwitch, buf, 119);
        intToTwoByte(StartDelay, buf, 64, 0.1f);
        // StopMode covers bits 3 to 5 of byte 32, and the Pro models keep AllowPause in bit 3.
        // Writing it for them as well would overwrite that flag.
        intToThreeBit(StopMode, buf, 32, 3);
        intToOneBit(AllowPause, buf, 32, 7);
    }

    intToFourBit(TimeShow, buf, 38, 4);
    intToOneBit(TemporaryPDF, buf, 38, 3);
    intToTwoBit(TempAlarmType, buf, 33, 4);
    intToTwoBit(HumiAlarmType, buf, 33, 6);
    intToTwoByte(Interval, buf, 76, 0.1f);
    DateBytes::toBytes(StartTime, buf, 48);
    floatToTwoByte(CalibrationHumi, buf, 94, 10.0f, true);
    floatToTwoByte(CalibrationTemp, buf, 78, 10.0f, true);
    intToThreeBit(StartMode, buf, 32, 0);
    intToOneBit(TempUnits, buf, 33, 3);
    intToByte(PDFLanguage, buf, 29);
    intToFiveBit(TimeZone, buf, 36, 0);
    intToByte(TimeZoneMin, buf, 47);
    intToByte(LedFlashing, buf, 118);
    intToByte(USBStop, buf, 92);
    TextBytes::writeText(ConfigureCode, buf, 253, 12);
    TextBytes::writeText(customizedProductModel, buf, 289, 11);
    writeCustomizedUrl(customizedURL, buf);
    TextBytes::writeText(deviceName, buf, deviceNameAt, deviceNameWidth);

    UsbSettingsBlock::writeAlarmSettings(*this, buf);
    // The clock is read at this moment and goes only into the buffer; deviceTime itself is not
    // updated. The std::optional wrapper gives both branches the same type. The date must end
    // before byte 47, where TimeZoneMin has already been written.
    DateBytes::toBytes(configuresWithComputerTime(mode) ? std::optional(QDateTime::currentDateTime()) : deviceTime,
                       buf, 40);
    intToOneBit(TProbeType, buf, 33, 1);
    intToOneBit(HProbeType, buf, 33, 2);
    // The logger restarts its count of records made after the stop.
    intToTwoByte(qint64(0), buf, 74, 1.0f);
    intToFourByte(Capaticy, buf, 66, 1.0f);
    UsbSettingsBlock::writeTones(*this, buf);
    qCDebug(lcSettingsCodec) << "writing" << deviceName.value_or(QString()) << "key tone" << KeyTone.value_or(-1)
                             << "alarm tone" << Alarmtone.value_or(-1);
}
