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

// The yes/no capability answers of a model: a row lists the flags of the queries its model
// answers YES.
namespace ModelAnswer {
enum Flag : quint32 {
    None = 0,
    SupportPassword = 1u << 0,
    Disposable = 1u << 1,
    AutoDisconnect = 1u << 2,
    SupportShadowData = 1u << 3,
    SupportFirmwareUpgrade = 1u << 4,
    SupportLoopWhenFull = 1u << 5,
    SupportMultiBoot = 1u << 6,
    SupportRecordMode = 1u << 7,
    SupportShowTime = 1u << 8,
    RemoveShowTime = 1u << 9,
    RemoveRecordMode = 1u << 10,
    SupportOnlyChinesePdf = 1u << 11,
    ProbeTypeSet = 1u << 12,
    LedFlashing = 1u << 13,
};
// What Device answers without a model.
inline constexpr quint32 DeviceDefaults = AutoDisconnect | SupportLoopWhenFull | SupportMultiBoot | SupportRecordMode;
}

// Where the bytes a model exchanges with its logger are laid out differently from the
// other models. The codecs ask these, never the display name: a customised product answers
// the customer's name and must keep its model's layout.
namespace ModelLayout {
enum Flag : quint32 {
    None = 0,
    // Reads the richer form of the USB settings block: light, vibration and unlock bits,
    // firmware nibbles, backlight and probe nibbles, recording mode, six state bits, tones,
    // daily extremum, a signed start delay, the pause bit at bit 3.
    ProSettingsRead = 1u << 0,
    // Writes that form, with the alarm types fixed at 2 (temperature) and 1 (humidity).
    ProSettingsWrite = 1u << 1,
    // A writing of the plain form that also carries the state bit and the loop-recording bit.
    StatusAndLoopWrite = 1u << 2,
    // The USB statistics block carries the record count (otherwise the settings' count).
    RecordCountInStatistics = 1u << 3,
    // Firmware 1.3 lays the USB statistics block out its own way.
    Statistics13Layout = 1u << 4,
};
}

// Groups of models that other code treats alike (ModelGroups).
namespace ModelGroup {
enum Flag : quint32 {
    None = 0,
    Hdq6Pro = 1u << 0,   // the HDQ-6 Pro
    Zi4Dad = 1u << 1,    // the two USB variants of the ZI-4 Dad
    BridgedKq = 1u << 2, // the serial KQ loggers behind a HID bridge
    MirEx6Pte = 1u << 3, // the MirEx 6PTE, whose probe is external whatever its probe type says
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
    MarksProbeFault = 1u << 8, // writes exactly -100.0 into a sample of a faulty probe
    SlowFirmwarePace = 1u << 9,      // needs the longer pause between firmware frames
    IgnoresRecordFaultBit = 1u << 10, // its records' fault bit carries no meaning
};
}

// Everything a model class answers. One row per model in ModelCatalogue.
struct ModelDescriptor
{
    const char *className;
    ModelFamily family;
    quint16 vid; // getVid / getPid: 0 where the class answers its transport's identifiers
    quint16 pid;
    const char *deviceName; // exact, blanks included: pages, reports and archives show it
    ModelNameRule nameRule;
    std::optional<int> capacity; // absent: the Device default
    int probeType;
    int tempMax;
    int tempMin;
    bool hasHumidity;
    quint32 answers;      // ModelAnswer flags
    quint32 layout = ModelLayout::None;
    quint32 quirks = ModelQuirk::None;
    quint32 groups = ModelGroup::None;
    int countPerGroup = 0; // serial record group size; 0: ComDevice's
    SensorOptions sensorOptions = SensorOptions::All;

    bool has(ModelLayout::Flag flag) const { return (layout & flag) != 0; }
    bool has(ModelQuirk::Flag flag) const { return (quirks & flag) != 0; }
    bool in(ModelGroup::Flag group) const { return (groups & group) != 0; }
};

// A layout flag of a logger's row; a recording without a model (nullptr) has none.
inline bool modelHas(const ModelDescriptor *model, ModelLayout::Flag flag)
{
    return model && model->has(flag);
}

// A quirk of a logger's row; a recording without a model has none.
inline bool modelHas(const ModelDescriptor *model, ModelQuirk::Flag flag)
{
    return model && model->has(flag);
}
