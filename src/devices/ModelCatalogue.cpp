/*
 * Keeps one constant table with a row for each logger model and offers it in two ways: whole, in
 * row order, or by class name. The rows hold data only, so a model's limits, capacity, flags and
 * quirks are changed here and reach callers through the descriptor. USB models come first, then
 * serial ones, then those behind a HID bridge. Both functions hand out views of or pointers into
 * the same table, and nothing is copied or altered after start. Values are matched to the
 * descriptor's fields by position, so their order within a row matters.
 */
#include "devices/ModelCatalogue.h"

#include <QHash>
#include <QString>

namespace {

using enum ModelFamily;
using enum ModelNameRule;
using namespace ModelAnswer;
using namespace ModelLayout;
using namespace ModelQuirk;
using namespace ModelGroup;

// Short names keep the rows readable. This one marks models whose display name is not fixed, among
// them "DE-5+" and the "MirEx 5" rows; the text in such a row is still the name the catalogue
// itself carries.
constexpr auto Cust = Customisable;
// Used by the MirEX1B row alone. That row has the same USB ids, capacity, limits and flags as
// MirEX1, so apart from the class and display names this rule is what sets the two apart.
constexpr auto Bio = CustomisableBio;
// An empty optional, which is not the same as a capacity of 0: the row states no figure of its
// own, and code that reads the field has to handle that case before using a number. KQ21Device is
// the row that needs it; the others give a count between 8000 and 100000. It must be written out,
// because the probe type, limits and humidity follow it in the row.
constexpr std::optional<int> BaseCapacity = std::nullopt;
// Fills the layout place in a row that has no layout flags but goes on to quirks, as KQ11 does to
// reach MarksProbeFault and the serial rows do to reach EnableFormat. Without it the quirk would
// stand in the layout place and be taken for layout bits. The separate names are also needed
// because the layout, quirk and group namespaces are all opened above and each has a None, so a
// bare None would be ambiguous.
constexpr quint32 NoLayout = ModelLayout::None;
// Fills the quirk place when a group follows and there are no quirks. The two Zi4Dad rows use it:
// they give layout flags, then this, then their group. A row that ends at its layout flags, such
// as KQ17, needs no filler, since the places after the last value given are simply left out.
constexpr quint32 NoQuirk = ModelQuirk::None;
// Needed by serial rows that belong to no group but state a serial group size: KQ5Com writes it
// before 500, and the KQ61 and HDQ6 rows before 200. Sensor options stand after the size, so a row
// that names them has to give both the group and the size first. KQ4 stops at its quirks and
// therefore states neither size nor options.
constexpr quint32 NoGroup = ModelGroup::None;

// Each row:
//   {class, family, vid, pid, display name, name rule, capacity, probe type, highest and
//    lowest temperature limit, humidity,
//    the yes/no answers that are YES,
//    layout flags, quirks, groups, serial group size, sensor options}
// with the trailing ones left out where the model has none.
const ModelDescriptor kModels[] = {
    {"ZI4DadHUsb", Usb, 0x0000, 0x0000, "ZA-4VUde", Fixed, 64000, 0, 95, -45, true,
     SupportPassword | SupportShadowData | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportShowTime | ProbeTypeSet,
     ProSettingsRead | StatusAndLoopWrite, NoQuirk, Zi4Dad},
    {"ZI4DadUsb", Usb, 0x0000, 0x0000, "ZI-4Dad", Fixed, 64000, 0, 95, -45, false,
     SupportPassword | SupportShadowData | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportShowTime | ProbeTypeSet,
     ProSettingsRead | StatusAndLoopWrite, NoQuirk, Zi4Dad},
    {"KQ5", Usb, 0x04D8, 0x3005, "DE-5+", Cust, 32000, 0, 70, -35, false,
     SupportPassword | AutoDisconnect | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | SupportShowTime | ProbeTypeSet,
     RecordCountInStatistics, NoKeyTone | NoAlarmVoice},
    {"KQ11", Usb, 0x04D8, 0xF5BB, "KQ-11", Fixed, 8000, 0, 95, -45, true,
     AutoDisconnect | SupportLoopWhenFull | SupportMultiBoot | SupportShowTime, NoLayout, MarksProbeFault},
    {"KQ17", Usb, 0x0000, 0x0000, "DI-17", Fixed, 16000, 0, 95, -45, false,
     SupportPassword | Disposable | SupportShadowData | RemoveShowTime | RemoveRecordMode,
     StatusAndLoopWrite},
    {"KQ17N", Usb, 0x0000, 0x0000, "DI-17N", Fixed, 16000, 0, 95, -45, false,
     SupportPassword | Disposable | SupportShadowData | RemoveShowTime | RemoveRecordMode,
     StatusAndLoopWrite},
    {"KQ18", Usb, 0x04D8, 0x0012, "KQ-18", Fixed, 16000, 0, 95, -45, false,
     Disposable | AutoDisconnect | SupportLoopWhenFull | SupportMultiBoot | SupportShowTime,
     RecordCountInStatistics, SettingsReadOnly | MarksProbeFault},
    {"KQ19", Usb, 0x04D8, 0x0013, "DA-19", Fixed, 16000, 0, 95, -45, false,
     SupportPassword | Disposable | AutoDisconnect | SupportMultiBoot | SupportShowTime,
     StatusAndLoopWrite},
    {"KQ19N", Usb, 0x04D8, 0x0013, "DA-19N", Fixed, 16000, 0, 95, -45, false,
     SupportPassword | Disposable | AutoDisconnect | SupportMultiBoot | SupportShowTime,
     StatusAndLoopWrite},
    {"KQ21Device", Usb, 0x04D8, 0x0015, "KQ21", Fixed, BaseCapacity, 0, 95, -45, true,
     AutoDisconnect | SupportLoopWhenFull | SupportMultiBoot | SupportShowTime, NoLayout, MarksProbeFault},
    {"KQ51", Usb, 0x04D8, 0x0033, "KQ-51", Fixed, 32000, 0, 95, -45, false,
     SupportPassword | SupportShadowData | SupportLoopWhenFull | SupportMultiBoot | SupportShowTime,
     RecordCountInStatistics, EnableFormat | MarksProbeFault},
    {"KQ51H", Usb, 0x04D8, 0x0133, "KQ-51H", Fixed, 32000, 0, 95, -45, true,
     SupportLoopWhenFull | SupportMultiBoot | SupportShowTime,
     RecordCountInStatistics, MarksProbeFault},
    {"KQ55", Usb, 0x04D8, 0x0037, "KQ-55", Fixed, 32000, 0, 95, -45, false,
     Disposable | AutoDisconnect | SupportMultiBoot | SupportShowTime, NoLayout, MarksProbeFault},
    {"Minipod", Usb, 0x0000, 0x0000, "Minipod-10", Fixed, 10000, 0, 70, -30, false,
     SupportPassword | Disposable | SupportShadowData | SupportLoopWhenFull | RemoveShowTime,
     StatusAndLoopWrite, NoQuickReset},
    {"SunVik20", Usb, 0x04D8, 0x1014, "SunVik20", Fixed, 32000, 0, 95, -45, false,
     AutoDisconnect | SupportLoopWhenFull | RemoveShowTime,
     RecordCountInStatistics},
    {"SunVik20H", Usb, 0x04D8, 0x1114, "SunVik20H", Fixed, 32000, 0, 95, -45, true,
     AutoDisconnect | SupportLoopWhenFull | RemoveShowTime,
     RecordCountInStatistics},
    {"SunVikST5", Usb, 0x04D8, 0x1005, "SunVik ST5", Fixed, 32000, 0, 95, -45, false,
     Disposable | AutoDisconnect | RemoveShowTime,
     RecordCountInStatistics},
    {"FNB51", Usb, 0x04D8, 0x2033, "FNB-51", Fixed, 32000, 0, 95, -45, false,
     SupportLoopWhenFull | RemoveShowTime,
     RecordCountInStatistics},
    {"FNB51H", Usb, 0x04D8, 0x2133, "FNB-51H", Fixed, 32000, 0, 95, -45, true,
     SupportLoopWhenFull | RemoveShowTime,
     RecordCountInStatistics},
    {"MirEX1", Usb, 0x04D8, 0x0201, "MirEx 1", Fixed, 32000, 0, 95, -45, false,
     Disposable | SupportShadowData | SupportLoopWhenFull | RemoveShowTime,
     RecordCountInStatistics},
    {"MirEX1B", Usb, 0x04D8, 0x0201, "MirEx1 Bio", Bio, 32000, 0, 95, -45, false,
     Disposable | SupportShadowData | SupportLoopWhenFull | RemoveShowTime,
     RecordCountInStatistics},
    {"MirEx1Fresh", Usb, 0x0000, 0x0000, "MirEx1Fresh", Cust, 32000, 0, 95, -45, false,
     Disposable | SupportShadowData | SupportLoopWhenFull | RemoveShowTime,
     RecordCountInStatistics},
    {"MirEX1TH", Usb, 0x04D8, 0x0101, "MirEx1 TH", Cust, 32000, 0, 95, -45, true,
     Disposable | SupportShadowData | SupportLoopWhenFull | RemoveShowTime,
     RecordCountInStatistics},
    {"MirEx1THFresh", Usb, 0x0000, 0x0000, "MirEx1THFresh", Cust, 32000, 0, 95, -45, false,
     Disposable | SupportShadowData | SupportLoopWhenFull | RemoveShowTime,
     RecordCountInStatistics},
    {"Mirex5T", Usb, 0x0000, 0x0000, "MirEx 5T", Cust, 32000, 0, 70, -30, false,
     SupportPassword | SupportShadowData | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | RemoveShowTime | RemoveRecordMode | LedFlashing,
     RecordCountInStatistics},
    {"Mirex5TE", Usb, 0x0000, 0x0000, "MirEx 5TE", Cust, 32000, 1, 85, -40, false,
     SupportPassword | SupportShadowData | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | RemoveShowTime | RemoveRecordMode | LedFlashing,
     RecordCountInStatistics},
    {"Mirex5TH", Usb, 0x0000, 0x0000, "MirEx 5TH", Cust, 32000, 0, 70, -30, true,
     SupportPassword | SupportShadowData | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | RemoveShowTime | RemoveRecordMode | LedFlashing,
     RecordCountInStatistics},
    {"Mirex5THE", Usb, 0x0000, 0x0000, "MirEx 5THE", Cust, 32000, 1, 85, -40, true,
     SupportPassword | SupportShadowData | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | RemoveShowTime | RemoveRecordMode | LedFlashing,
     RecordCountInStatistics},
    {"Mirex5TLE", Usb, 0x0000, 0x0000, "MirEx 5TLE", Cust, 32000, 1, 200, -200, false,
     SupportPassword | SupportShadowData | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | RemoveShowTime | RemoveRecordMode | LedFlashing,
     RecordCountInStatistics},
    {"MirEx6PT", Usb, 0x0416, 0x3006, "MirEx 6PT", Fixed, 16000, 0, 70, -90, false,
     SupportPassword | Disposable | SupportLoopWhenFull | RemoveShowTime,
     RecordCountInStatistics, NoQuickReset | UnusedLimitAt400},
    {"MirEx6Pte", Usb, 0x0416, 0x3006, "MirEx 6PTE", Fixed, 16000, 0, 150, -95, false,
     SupportPassword | Disposable | SupportShadowData | SupportLoopWhenFull | RemoveShowTime,
     RecordCountInStatistics, NoQuickReset | UnusedLimitAt400, MirEx6Pte},
    {"MirEx8Ble", Usb, 0x0416, 0x3A01, "MirEx 8 BLE", Fixed, 16000, 0, 95, -45, false,
     SupportPassword | SupportShadowData | SupportLoopWhenFull | SupportMultiBoot | RemoveShowTime,
     RecordCountInStatistics},
    {"Mirex8Device", Usb, 0x0416, 0x3008, "MirEx 8F", Fixed, 16000, 0, 95, -45, false,
     SupportPassword | AutoDisconnect | SupportShadowData | SupportLoopWhenFull | RemoveShowTime,
     RecordCountInStatistics},
    {"MirEx8Gle", Usb, 0x0000, 0x0000, "MirEx 8 GLE", Fixed, 16000, 0, 95, -45, false,
     SupportPassword | SupportShadowData | SupportLoopWhenFull | SupportMultiBoot | RemoveShowTime,
     RecordCountInStatistics},
    {"MirEx8Pte", Usb, 0x04D8, 0xF564, "MirEx 8 PTE", Fixed, 16000, 1, 150, -95, false,
     SupportPassword | SupportShadowData | SupportLoopWhenFull | SupportMultiBoot | RemoveShowTime,
     RecordCountInStatistics, UnusedLimitAt400},
    {"MirEx8S", Usb, 0x0416, 0x4208, "MirEx 8 Life Science", Fixed, 16000, 0, 95, -45, true,
     SupportPassword | SupportShadowData | SupportLoopWhenFull | RemoveShowTime,
     RecordCountInStatistics},
    {"MirEX8T", Usb, 0x04D8, 0xF564, "MirEX8", Fixed, 16000, 0, 95, -45, false,
     SupportShadowData | SupportLoopWhenFull | SupportMultiBoot | RemoveShowTime,
     RecordCountInStatistics},
    {"MirEX8TE", Usb, 0x04D8, 0xF564, "MirEx 8 TE", Fixed, 16000, 0, 95, -45, false,
     SupportPassword | SupportShadowData | SupportLoopWhenFull | SupportMultiBoot | RemoveShowTime | ProbeTypeSet,
     RecordCountInStatistics},
    {"MirEX8TH", Usb, 0x04D8, 0xF564, "MirEx 8 TH", Fixed, 16000, 0, 95, -45, true,
     SupportPassword | SupportShadowData | SupportLoopWhenFull | SupportMultiBoot | RemoveShowTime,
     RecordCountInStatistics},
    {"MirEX8THE", Usb, 0x04D8, 0xF564, "MirEx 8 THE", Fixed, 16000, 0, 85, -40, true,
     SupportPassword | SupportShadowData | SupportLoopWhenFull | SupportMultiBoot | RemoveShowTime,
     RecordCountInStatistics},
    {"MirEX8UTE", Usb, 0x04D8, 0xF564, "MirEx 8 UTE", Fixed, 16000, 0, 150, -196, false,
     SupportPassword | SupportShadowData | SupportLoopWhenFull | SupportMultiBoot | RemoveShowTime,
     RecordCountInStatistics, UnusedLimitAt400},
    {"MirEx_6", Usb, 0x0416, 0x3006, "MirEx 6", Fixed, 16000, 0, 95, -45, false,
     SupportPassword | Disposable | AutoDisconnect | SupportShadowData | SupportLoopWhenFull | RemoveShowTime,
     RecordCountInStatistics},
    {"PRal10", Usb, 0x0000, 0x0000, "Pral 10", Fixed, 32000, 0, 70, -30, false,
     SupportPassword | SupportShadowData | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | RemoveShowTime | RemoveRecordMode | LedFlashing,
     RecordCountInStatistics, SlowFirmwarePace},
    {"Pral10E", Usb, 0x0000, 0x0000, "Pral10E", Fixed, 32000, 1, 85, -40, false,
     SupportPassword | SupportShadowData | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | RemoveShowTime | RemoveRecordMode | LedFlashing,
     RecordCountInStatistics, SlowFirmwarePace},
    {"Pral10EH", Usb, 0x0000, 0x0000, "Pral10EH", Fixed, 32000, 1, 85, -40, true,
     SupportPassword | SupportShadowData | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | SupportShowTime | RemoveShowTime | RemoveRecordMode | LedFlashing,
     RecordCountInStatistics, SlowFirmwarePace},
    {"PRal10H", Usb, 0x0416, 0x3006, "Pral10H", Fixed, 32000, 0, 70, -30, true,
     SupportPassword | SupportShadowData | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | SupportShowTime | RemoveShowTime | RemoveRecordMode | LedFlashing,
     RecordCountInStatistics, SlowFirmwarePace},
    {"Pral100", Usb, 0x0416, 0x3006, "Pral 100", Fixed, 32000, 0, 95, -45, false,
     SupportPassword | SupportShadowData | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | SupportShowTime | RemoveShowTime | RemoveRecordMode | LedFlashing,
     RecordCountInStatistics, SlowFirmwarePace},
    {"Pral100E", Usb, 0x0416, 0x3006, "Pral 100 E", Fixed, 32000, 1, 85, -85, false,
     SupportPassword | SupportShadowData | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | RemoveShowTime | RemoveRecordMode | LedFlashing,
     RecordCountInStatistics, SlowFirmwarePace},
    {"Pral100EC", Usb, 0x0416, 0x3006, "Pral 100 EC", Fixed, 32000, 1, 100, -85, false,
     SupportPassword | SupportShadowData | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | RemoveShowTime | LedFlashing,
     RecordCountInStatistics, SlowFirmwarePace},
    {"Pral100EH", Usb, 0x0416, 0x3006, "Pral 100 EH", Fixed, 32000, 1, 85, -85, true,
     SupportPassword | SupportShadowData | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | SupportShowTime | RemoveShowTime | RemoveRecordMode | LedFlashing,
     RecordCountInStatistics, SlowFirmwarePace},
    {"Pral100EL", Usb, 0x0416, 0x3006, "Pral 100 EL", Fixed, 32000, 1, 200, -200, false,
     SupportPassword | SupportShadowData | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | SupportShowTime | RemoveShowTime | RemoveRecordMode | LedFlashing,
     RecordCountInStatistics, SlowFirmwarePace},
    {"Pral100Gle", Usb, 0x0416, 0x3006, "Pral 100 Gle", Fixed, 32000, 1, 85, -40, false,
     SupportPassword | SupportShadowData | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | RemoveShowTime | RemoveRecordMode | LedFlashing,
     RecordCountInStatistics, SlowFirmwarePace},
    {"Pral100H", Usb, 0x0416, 0x3006, "Pral 100H", Fixed, 32000, 0, 95, -45, true,
     SupportPassword | SupportShadowData | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | SupportShowTime | RemoveShowTime | RemoveRecordMode | LedFlashing,
     RecordCountInStatistics, SlowFirmwarePace},
    {"PRalB100", Usb, 0x0416, 0x3006, "PralB100", Fixed, 32000, 0, 85, -45, false,
     SupportPassword | SupportShadowData | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | RemoveShowTime | SupportOnlyChinesePdf | LedFlashing,
     RecordCountInStatistics, SlowFirmwarePace},
    {"PRalB100E", Usb, 0x0416, 0x3006, "PRalB100E", Fixed, 32000, 1, 95, -45, false,
     SupportPassword | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | RemoveShowTime | SupportOnlyChinesePdf | LedFlashing,
     RecordCountInStatistics, SlowFirmwarePace},
    {"PRalB100EH", Usb, 0x0416, 0x3006, "PRalB100EH", Fixed, 32000, 1, 95, -45, true,
     SupportPassword | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | RemoveShowTime | SupportOnlyChinesePdf | LedFlashing,
     RecordCountInStatistics, SlowFirmwarePace},
    {"PRalB100H", Usb, 0x0416, 0x3006, "PralB100H", Fixed, 32000, 0, 95, -45, true,
     SupportPassword | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | SupportShowTime | RemoveShowTime | SupportOnlyChinesePdf | LedFlashing,
     RecordCountInStatistics, SlowFirmwarePace},
    {"HDQ_8A", Usb, 0x0416, 0x3006, "HDQ-8A", Fixed, 100000, 1, 95, -45, false,
     SupportLoopWhenFull | SupportMultiBoot | SupportShowTime | ProbeTypeSet,
     Statistics13Layout},

    // Serial loggers: no answers of the USB kind beyond the Device defaults.
    {"KQ4", Serial, 0, 0, "KQ-4", Fixed, 16000, 0, 95, -45, false,
     DeviceDefaults,
     NoLayout, EnableFormat},
    {"KQ4HA", Serial, 0, 0, "ZE-4VE", Fixed, 8000, 0, 95, -45, true,
     DeviceDefaults,
     NoLayout, EnableFormat},
    {"KQ4HC", Serial, 0, 0, "KQ-4HC", Fixed, 16000, 0, 95, -45, true,
     DeviceDefaults,
     NoLayout, EnableFormat},
    {"KQ5Com", Serial, 0, 0, "DE-5", Fixed, 32000, 0, 95, -45, false,
     DeviceDefaults,
     NoLayout, EnableFormat | NoKeyTone | NoAlarmVoice | MarksProbeFault, NoGroup, 500},
    {"KQ61", Serial, 0, 0, "RU-61", Fixed, 16000, 1, 95, -45, true,
     DeviceDefaults,
     NoLayout, EnableFormat | AdditionalSettings | SecondTemperatureCapable, NoGroup, 200, SensorOptions::Codes19_21_49},
    {"KQ61g", Serial, 0, 0, "RU-61g", Fixed, 16000, 1, 95, -45, true,
     DeviceDefaults,
     NoLayout, EnableFormat | AdditionalSettings | SecondTemperatureCapable, NoGroup, 200, SensorOptions::Codes19_21_49},
    {"HDQ6", Serial, 0, 0, "HDQ-6", Fixed, 16000, 1, 95, -45, true,
     DeviceDefaults,
     NoLayout, EnableFormat | AdditionalSettings | SecondTemperatureCapable, NoGroup, 200, SensorOptions::ByProtocolGeneration},
    {"HDQ6g", Serial, 0, 0, "HDQ-6G", Fixed, 16000, 1, 95, -45, true,
     DeviceDefaults,
     NoLayout, EnableFormat | AdditionalSettings | SecondTemperatureCapable, NoGroup, 200, SensorOptions::ByProtocolGeneration},
    {"HDQ8", Serial, 0, 0, "HDQ-8", Fixed, 32000, 1, 95, -45, true,
     DeviceDefaults,
     NoLayout, EnableFormat | AdditionalSettings | SecondTemperatureCapable, NoGroup, 200, SensorOptions::Codes19_49},
    {"FNB61", Serial, 0, 0, "FNB-61", Fixed, 16000, 1, 95, -45, true,
     DeviceDefaults,
     NoLayout, EnableFormat | AdditionalSettings | SecondTemperatureCapable, NoGroup, 200, SensorOptions::Codes19_21_49},

    // Serial-protocol loggers behind a HID bridge.
    {"KQ4T", Bridged, 0, 0, "KQ- 4", Fixed, 16000, 0, 85, -35, false,
     DeviceDefaults,
     RecordCountInStatistics, EnableFormat | MarksProbeFault | IgnoresRecordFaultBit, BridgedKq},
    {"KQ4THC", Bridged, 0, 0, "VI- 4ZU", Fixed, 16000, 0, 85, -35, true,
     DeviceDefaults,
     RecordCountInStatistics, EnableFormat, BridgedKq},
    {"KQ5T", Bridged, 0, 0, "DE- 5", Fixed, 32000, 0, 85, -35, false,
     DeviceDefaults,
     RecordCountInStatistics, EnableFormat, BridgedKq},
    {"HDQ6GPro", Bridged, 0, 0, "HDQ-6 Pro", Fixed, 100000, 0, 65, -35, true,
     SupportPassword | SupportShadowData | SupportFirmwareUpgrade | SupportLoopWhenFull | SupportMultiBoot | SupportShowTime | RemoveRecordMode | LedFlashing,
     ProSettingsRead | ProSettingsWrite, EnableFormat | AdditionalSettings | SecondTemperatureCapable, Hdq6Pro},
};

} // namespace

namespace ModelCatalogue {

// Gives the rows in table order, for callers that search by something other than the class name.
// USB ids do not single out a row: 0x0416/0x3006 is shared by MirEx6PT, MirEx_6, Pral100, HDQ_8A
// and others, and a search that stops at the first match would end at MirEx6PT. Several USB rows
// carry 0/0, as do all serial and bridged ones, so a pair of zeros identifies no model either.
std::span<const ModelDescriptor> all()
{
    // The span is formed from the array itself and takes its length from it, so a new row needs no
    // count to be updated. It owns nothing, but the table lives as long as the program, which lets
    // callers keep the span or the address of a row.
    return kModels;
}

// Looks up a row by the class name in its first column, not by the name shown to the user: "KQ11"
// finds the row with 8000 records, while "KQ-11" finds nothing. The comparison is exact, including
// case, and the table mixes spellings such as MirEX8T, MirEx8S and Mirex8Device, so a name has to
// be passed just as its row spells it. An unknown name gives a null pointer, which the caller must
// check before use.
const ModelDescriptor *find(QStringView className)
{
    // The index is built on the first call and kept. The language makes that initialisation happen
    // once even if several threads arrive together, and the map is const afterwards, so later
    // lookups only read it. Building it here and not at namespace level also avoids depending on
    // the order in which statics of different source files are set up.
    static const QHash<QString, const ModelDescriptor *> byName = [] {
        QHash<QString, const ModelDescriptor *> map;
        // The loop variable has to be a reference: the map stores its address, and a copy would be
        // gone after each turn. The addresses point into kModels and stay valid for the life of
        // the program. Class names must be unique, because inserting an existing key replaces its
        // value: of two rows with one name, find would return only the later, while all would
        // still show both.
        for (const ModelDescriptor &d : kModels)
            map.insert(QString::fromLatin1(d.className), &d);
        return map;
    }();
    // The view is turned into a QString because that is the key type of the map, so each lookup
    // makes a temporary string. The result points at the catalogue's own row; callers neither own
    // nor delete it, and two lookups of one name give the same address.
    return byName.value(className.toString(), nullptr);
}

} // namespace ModelCatalogue
