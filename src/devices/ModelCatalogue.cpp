#include "devices/ModelCatalogue.h"

#include <QHash>
#include <QString>

namespace {

using enum ModelFamily;
using enum ModelNameRule;
using namespace ModelQuirk;

constexpr auto Cust = Customisable;
constexpr auto Bio = CustomisableBio;
constexpr std::optional<int> BaseCapacity = std::nullopt;

// answers, one letter each:
//   password, disposable, auto-disconnect, shadow data, firmware upgrade, loop when full,
//   multi-boot, record mode, show time, remove show time, remove record mode,
//   Chinese-only PDF, probe type set, LED flashing
//
// class            family   vid     pid     name                    rule   capacity probe max  min  humi  answers
const ModelDescriptor kModels[] = {
    {"ZI4DadHUsb",    Usb, 0x0000, 0x0000, "ZA-4VUde",             Fixed, 64000,  0,  95,  -45, true,  "YNNYYYNNYNNNYN"},
    {"ZI4DadUsb",     Usb, 0x0000, 0x0000, "ZI-4Dad",              Fixed, 64000,  0,  95,  -45, false, "YNNYYYNNYNNNYN"},
    {"KQ5",           Usb, 0x04D8, 0x3005, "DE-5+",                Cust,  32000,  0,  70,  -35, false, "YNYNYYYNYNNNYN", NoKeyTone | NoAlarmVoice},
    {"KQ11",          Usb, 0x04D8, 0xF5BB, "KQ-11",                Fixed, 8000,   0,  95,  -45, true,  "NNYNNYYNYNNNNN"},
    {"KQ17",          Usb, 0x0000, 0x0000, "DI-17",                Fixed, 16000,  0,  95,  -45, false, "YYNYNNNNNYYNNN"},
    {"KQ17N",         Usb, 0x0000, 0x0000, "DI-17N",               Fixed, 16000,  0,  95,  -45, false, "YYNYNNNNNYYNNN"},
    {"KQ18",          Usb, 0x04D8, 0x0012, "KQ-18",                Fixed, 16000,  0,  95,  -45, false, "NYYNNYYNYNNNNN", SettingsReadOnly},
    {"KQ19",          Usb, 0x04D8, 0x0013, "DA-19",                Fixed, 16000,  0,  95,  -45, false, "YYYNNNYNYNNNNN"},
    {"KQ19N",         Usb, 0x04D8, 0x0013, "DA-19N",               Fixed, 16000,  0,  95,  -45, false, "YYYNNNYNYNNNNN"},
    {"KQ21Device",    Usb, 0x04D8, 0x0015, "KQ21",                 Fixed, BaseCapacity, 0, 95, -45, true, "NNYNNYYNYNNNNN"},
    {"KQ51",          Usb, 0x04D8, 0x0033, "KQ-51",                Fixed, 32000,  0,  95,  -45, false, "YNNYNYYNYNNNNN", EnableFormat},
    {"KQ51H",         Usb, 0x04D8, 0x0133, "KQ-51H",               Fixed, 32000,  0,  95,  -45, true,  "NNNNNYYNYNNNNN"},
    {"KQ55",          Usb, 0x04D8, 0x0037, "KQ-55",                Fixed, 32000,  0,  95,  -45, false, "NYYNNNYNYNNNNN"},
    {"Minipod",       Usb, 0x0000, 0x0000, "Minipod-10",           Fixed, 10000,  0,  70,  -30, false, "YYNYNYNNNYNNNN", NoQuickReset},
    {"SunVik20",      Usb, 0x04D8, 0x1014, "SunVik20",             Fixed, 32000,  0,  95,  -45, false, "NNYNNYNNNYNNNN"},
    {"SunVik20H",     Usb, 0x04D8, 0x1114, "SunVik20H",            Fixed, 32000,  0,  95,  -45, true,  "NNYNNYNNNYNNNN"},
    {"SunVikST5",     Usb, 0x04D8, 0x1005, "SunVik ST5",           Fixed, 32000,  0,  95,  -45, false, "NYYNNNNNNYNNNN"},
    {"FNB51",         Usb, 0x04D8, 0x2033, "FNB-51",               Fixed, 32000,  0,  95,  -45, false, "NNNNNYNNNYNNNN"},
    {"FNB51H",        Usb, 0x04D8, 0x2133, "FNB-51H",              Fixed, 32000,  0,  95,  -45, true,  "NNNNNYNNNYNNNN"},
    {"MirEX1",        Usb, 0x04D8, 0x0201, "MirEx 1",              Fixed, 32000,  0,  95,  -45, false, "NYNYNYNNNYNNNN"},
    {"MirEX1B",       Usb, 0x04D8, 0x0201, "MirEx1 Bio",           Bio,   32000,  0,  95,  -45, false, "NYNYNYNNNYNNNN"},
    {"MirEx1Fresh",   Usb, 0x0000, 0x0000, "MirEx1Fresh",          Cust,  32000,  0,  95,  -45, false, "NYNYNYNNNYNNNN"},
    {"MirEX1TH",      Usb, 0x04D8, 0x0101, "MirEx1 TH",            Cust,  32000,  0,  95,  -45, true,  "NYNYNYNNNYNNNN"},
    {"MirEx1THFresh", Usb, 0x0000, 0x0000, "MirEx1THFresh",        Cust,  32000,  0,  95,  -45, false, "NYNYNYNNNYNNNN"},
    {"Mirex5T",       Usb, 0x0000, 0x0000, "MirEx 5T",             Cust,  32000,  0,  70,  -30, false, "YNNYYYYNNYYNNY"},
    {"Mirex5TE",      Usb, 0x0000, 0x0000, "MirEx 5TE",            Cust,  32000,  1,  85,  -40, false, "YNNYYYYNNYYNNY"},
    {"Mirex5TH",      Usb, 0x0000, 0x0000, "MirEx 5TH",            Cust,  32000,  0,  70,  -30, true,  "YNNYYYYNNYYNNY"},
    {"Mirex5THE",     Usb, 0x0000, 0x0000, "MirEx 5THE",           Cust,  32000,  1,  85,  -40, true,  "YNNYYYYNNYYNNY"},
    {"Mirex5TLE",     Usb, 0x0000, 0x0000, "MirEx 5TLE",           Cust,  32000,  1,  200, -200, false, "YNNYYYYNNYYNNY"},
    {"MirEx6PT",      Usb, 0x0416, 0x3006, "MirEx 6PT",            Fixed, 16000,  0,  70,  -90, false, "YYNNNYNNNYNNNN", NoQuickReset | UnusedLimitAt400},
    {"MirEx6Pte",     Usb, 0x0416, 0x3006, "MirEx 6PTE",           Fixed, 16000,  0,  150, -95, false, "YYNYNYNNNYNNNN", NoQuickReset | UnusedLimitAt400},
    {"MirEx8Ble",     Usb, 0x0416, 0x3A01, "MirEx 8 BLE",          Fixed, 16000,  0,  95,  -45, false, "YNNYNYYNNYNNNN"},
    {"Mirex8Device",  Usb, 0x0416, 0x3008, "MirEx 8F",             Fixed, 16000,  0,  95,  -45, false, "YNYYNYNNNYNNNN"},
    {"MirEx8Gle",     Usb, 0x0000, 0x0000, "MirEx 8 GLE",          Fixed, 16000,  0,  95,  -45, false, "YNNYNYYNNYNNNN"},
    {"MirEx8Pte",     Usb, 0x04D8, 0xF564, "MirEx 8 PTE",          Fixed, 16000,  1,  150, -95, false, "YNNYNYYNNYNNNN", UnusedLimitAt400},
    {"MirEx8S",       Usb, 0x0416, 0x4208, "MirEx 8 Life Science", Fixed, 16000,  0,  95,  -45, true,  "YNNYNYNNNYNNNN"},
    {"MirEX8T",       Usb, 0x04D8, 0xF564, "MirEX8",               Fixed, 16000,  0,  95,  -45, false, "NNNYNYYNNYNNNN"},
    {"MirEX8TE",      Usb, 0x04D8, 0xF564, "MirEx 8 TE",           Fixed, 16000,  0,  95,  -45, false, "YNNYNYYNNYNNYN"},
    {"MirEX8TH",      Usb, 0x04D8, 0xF564, "MirEx 8 TH",           Fixed, 16000,  0,  95,  -45, true,  "YNNYNYYNNYNNNN"},
    {"MirEX8THE",     Usb, 0x04D8, 0xF564, "MirEx 8 THE",          Fixed, 16000,  0,  85,  -40, true,  "YNNYNYYNNYNNNN"},
    {"MirEX8UTE",     Usb, 0x04D8, 0xF564, "MirEx 8 UTE",          Fixed, 16000,  0,  150, -196, false, "YNNYNYYNNYNNNN", UnusedLimitAt400},
    {"MirEx_6",       Usb, 0x0416, 0x3006, "MirEx 6",              Fixed, 16000,  0,  95,  -45, false, "YYYYNYNNNYNNNN"},
    {"PRal10",        Usb, 0x0000, 0x0000, "Pral 10",              Fixed, 32000,  0,  70,  -30, false, "YNNYYYYNNYYNNY"},
    {"Pral10E",       Usb, 0x0000, 0x0000, "Pral10E",              Fixed, 32000,  1,  85,  -40, false, "YNNYYYYNNYYNNY"},
    {"Pral10EH",      Usb, 0x0000, 0x0000, "Pral10EH",             Fixed, 32000,  1,  85,  -40, true,  "YNNYYYYNYYYNNY"},
    {"PRal10H",       Usb, 0x0416, 0x3006, "Pral10H",              Fixed, 32000,  0,  70,  -30, true,  "YNNYYYYNYYYNNY"},
    {"Pral100",       Usb, 0x0416, 0x3006, "Pral 100",             Fixed, 32000,  0,  95,  -45, false, "YNNYYYYNYYYNNY"},
    {"Pral100E",      Usb, 0x0416, 0x3006, "Pral 100 E",           Fixed, 32000,  1,  85,  -85, false, "YNNYYYYNNYYNNY"},
    {"Pral100EC",     Usb, 0x0416, 0x3006, "Pral 100 EC",          Fixed, 32000,  1,  100, -85, false, "YNNYYYYNNYNNNY"},
    {"Pral100EH",     Usb, 0x0416, 0x3006, "Pral 100 EH",          Fixed, 32000,  1,  85,  -85, true,  "YNNYYYYNYYYNNY"},
    {"Pral100EL",     Usb, 0x0416, 0x3006, "Pral 100 EL",          Fixed, 32000,  1,  200, -200, false, "YNNYYYYNYYYNNY"},
    {"Pral100Gle",    Usb, 0x0416, 0x3006, "Pral 100 Gle",         Fixed, 32000,  1,  85,  -40, false, "YNNYYYYNNYYNNY"},
    {"Pral100H",      Usb, 0x0416, 0x3006, "Pral 100H",            Fixed, 32000,  0,  95,  -45, true,  "YNNYYYYNYYYNNY"},
    {"PRalB100",      Usb, 0x0416, 0x3006, "PralB100",             Fixed, 32000,  0,  85,  -45, false, "YNNYYYYNNYNYNY"},
    {"PRalB100E",     Usb, 0x0416, 0x3006, "PRalB100E",            Fixed, 32000,  1,  95,  -45, false, "YNNNYYYNNYNYNY"},
    {"PRalB100EH",    Usb, 0x0416, 0x3006, "PRalB100EH",           Fixed, 32000,  1,  95,  -45, true,  "YNNNYYYNNYNYNY"},
    {"PRalB100H",     Usb, 0x0416, 0x3006, "PralB100H",            Fixed, 32000,  0,  95,  -45, true,  "YNNNYYYNYYNYNY"},
    {"HDQ_8A",        Usb, 0x0416, 0x3006, "HDQ-8A",               Fixed, 100000, 1,  95,  -45, false, "NNNNNYYNYNNNYN"},

    // Serial loggers: no answers of the USB kind beyond the Device defaults.
    {"KQ4",    Serial, 0, 0, "KQ-4",   Fixed, 16000, 0, 95, -45, false, "NNYNNYYYNNNNNN", EnableFormat},
    {"KQ4HA",  Serial, 0, 0, "ZE-4VE", Fixed, 8000,  0, 95, -45, true,  "NNYNNYYYNNNNNN", EnableFormat},
    {"KQ4HC",  Serial, 0, 0, "KQ-4HC", Fixed, 16000, 0, 95, -45, true,  "NNYNNYYYNNNNNN", EnableFormat},
    {"KQ5Com", Serial, 0, 0, "DE-5",   Fixed, 32000, 0, 95, -45, false, "NNYNNYYYNNNNNN", EnableFormat | NoKeyTone | NoAlarmVoice, 500},
    {"KQ61",   Serial, 0, 0, "RU-61",  Fixed, 16000, 1, 95, -45, true,  "NNYNNYYYNNNNNN", EnableFormat | AdditionalSettings | SecondTemperatureCapable, 200, SensorOptions::Codes19_21_49},
    {"KQ61g",  Serial, 0, 0, "RU-61g", Fixed, 16000, 1, 95, -45, true,  "NNYNNYYYNNNNNN", EnableFormat | AdditionalSettings | SecondTemperatureCapable, 200, SensorOptions::Codes19_21_49},
    {"HDQ6",   Serial, 0, 0, "HDQ-6",  Fixed, 16000, 1, 95, -45, true,  "NNYNNYYYNNNNNN", EnableFormat | AdditionalSettings | SecondTemperatureCapable, 200, SensorOptions::ByProtocolGeneration},
    {"HDQ6g",  Serial, 0, 0, "HDQ-6G", Fixed, 16000, 1, 95, -45, true,  "NNYNNYYYNNNNNN", EnableFormat | AdditionalSettings | SecondTemperatureCapable, 200, SensorOptions::ByProtocolGeneration},
    {"HDQ8",   Serial, 0, 0, "HDQ-8",  Fixed, 32000, 1, 95, -45, true,  "NNYNNYYYNNNNNN", EnableFormat | AdditionalSettings | SecondTemperatureCapable, 200, SensorOptions::Codes19_49},
    {"FNB61",  Serial, 0, 0, "FNB-61", Fixed, 16000, 1, 95, -45, true,  "NNYNNYYYNNNNNN", EnableFormat | AdditionalSettings | SecondTemperatureCapable, 200, SensorOptions::Codes19_21_49},

    // Serial-protocol loggers behind a HID bridge.
    {"KQ4T",     Bridged, 0, 0, "KQ- 4",     Fixed, 16000,  0, 85, -35, false, "NNYNNYYYNNNNNN", EnableFormat},
    {"KQ4THC",   Bridged, 0, 0, "VI- 4ZU",   Fixed, 16000,  0, 85, -35, true,  "NNYNNYYYNNNNNN", EnableFormat},
    {"KQ5T",     Bridged, 0, 0, "DE- 5",     Fixed, 32000,  0, 85, -35, false, "NNYNNYYYNNNNNN", EnableFormat},
    {"HDQ6GPro", Bridged, 0, 0, "HDQ-6 Pro", Fixed, 100000, 0, 65, -35, true,  "YNNYYYYNYNYNNY", EnableFormat | AdditionalSettings | SecondTemperatureCapable},
};

} // namespace

namespace ModelCatalogue {

std::span<const ModelDescriptor> all()
{
    return kModels;
}

const ModelDescriptor *find(QStringView className)
{
    static const QHash<QString, const ModelDescriptor *> byName = [] {
        QHash<QString, const ModelDescriptor *> map;
        for (const ModelDescriptor &d : kModels)
            map.insert(QString::fromLatin1(d.className), &d);
        return map;
    }();
    return byName.value(className.toString(), nullptr);
}

} // namespace ModelCatalogue
