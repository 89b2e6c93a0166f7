#pragma once

#include <QtGlobal>

#include <optional>

// How a model class reaches its logger.
enum class ModelFamily {
    Usb,     // HID loggers, subclasses of UsbDevice
    Serial,  // loggers behind a USB-to-serial bridge, subclasses of ComDevice
    Bridged, // serial-protocol loggers behind a HID bridge, subclasses of ComToUsbDevice
};

enum class ModelNameRule {
    Fixed,
    // The customer's model text replaces the fixed name on customised products.
    Customisable,
    // As above, but only a text naming the Bio variant is taken.
    CustomisableBio,
};

// Which of the sensor option codes the parameter page may offer.
enum class SensorOptions {
    All,
    Codes19_21_49,
    Codes19_49,
    ByProtocolGeneration, // more codes with newer serial protocol generations
};

// Positions in ModelDescriptor::answers: the yes/no capability answers of a model.
namespace ModelAnswer {
enum Index : int {
    SupportPassword,
    Disposable,
    AutoDisconnect,
    SupportShadowData,
    SupportFirmwareUpgrade,
    SupportLoopWhenFull,
    SupportMultiBoot,
    SupportRecordMode,
    SupportShowTime,
    RemoveShowTime,
    RemoveRecordMode,
    SupportOnlyChinesePdf,
    ProbeTypeSet,
    LedFlashing,
    Count
};
}

// Answers that only a few models give differently from Device.
namespace ModelQuirk {
enum Flag : quint32 {
    None = 0,
    NoQuickReset = 1u << 0,
    NoKeyTone = 1u << 1,
    NoAlarmVoice = 1u << 2,
    SettingsReadOnly = 1u << 3,  // isAllowSetCofnig NO
    UnusedLimitAt400 = 1u << 4,  // alarmNoMax/alarmNoMin ±400 whatever the protocol
    EnableFormat = 1u << 5,
    AdditionalSettings = 1u << 6,
    SecondTemperatureCapable = 1u << 7, // isSuportDoubleTemp
};
}

// Everything a model class answers. One row per model in ModelCatalogue.
struct ModelDescriptor
{
    const char *className;
    ModelFamily family;
    quint16 vid; // getVid / getPid: 0 where the class answers its transport's identifiers
    quint16 pid;
    const char *deviceName; // exact, blanks included: other code compares it
    ModelNameRule nameRule;
    std::optional<int> capacity; // absent: the Device default
    int probeType;
    int tempMax;
    int tempMin;
    bool hasHumidity;
    // One 'Y' or 'N' per ModelAnswer::Index, in that order.
    const char *answers;
    quint32 quirks = ModelQuirk::None;
    int countPerGroup = 0; // serial record group size; 0: ComDevice's
    SensorOptions sensorOptions = SensorOptions::All;

    bool answer(ModelAnswer::Index index) const { return answers[index] == 'Y'; }
    bool has(ModelQuirk::Flag flag) const { return (quirks & flag) != 0; }
};
