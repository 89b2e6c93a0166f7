/*
 * Turns a logger's configuration into the caption and value texts of the parameter panel. layoutOf
 * sorts the device into one of three layouts, captions translates that layout's source texts in
 * display order, and values fills a hash keyed by the same translated captions without regard to
 * the layout. The two results meet in valueFor, which puts "--" wherever the hash has no text.
 * Captions and values have to be built under the same language, or the lookups miss.
 */
#include "pages/devicepage/parameter/ParameterRows.h"

#include "devices/DeviceConfig.h"
#include "devices/DeviceDict.h"
#include "devices/MyTool.h"
#include "devices/com/ComDevice.h"
#include "devices/comToUsb/ComToUsbDevice.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "reports/common/ReportValues.h"

using namespace Qt::StringLiterals;

namespace ParameterRows {

namespace {

const QString kNone = u"--"_s;

// An unset setting reads as 0 here, so callers can't tell it from a stored 0; where that matters,
// as with USBStop, they test the optional first.
qint32 code(const std::optional<qint64> &value)
{
    return qint32(value.value_or(0));
}

bool isComDevice(const Device &device)
{
    return dynamic_cast<const ComDevice *>(&device) != nullptr;
}

// Writes into the caller's hash through a reference, so it must not outlive that hash. A second
// text under the same translated caption replaces the first.
class Values
{
public:
    explicit Values(QHash<QString, QString> &out)
        : m_out(out)
    {
    }
    // A value that may be empty: empty leaves the caption without one.
    void text(const char16_t *source, const QString &value)
    {
        if (!value.isEmpty())
            m_out.insert(localizedString(QString::fromUtf16(source)), value);
    }
    void optionalText(const char16_t *source, const std::optional<QString> &value)
    {
        text(source, value.value_or(QString()));
    }

private:
    QHash<QString, QString> &m_out;
};

// A limit in the logger's unit, or nothing when the alarm is off or the limit switched off.
QString parameterLimitText(const DeviceConfig &config, const std::optional<double> &limit, const QString &unit)
{
    // An unset alarm type counts as off. The dereference below needs a limit that is set, so this
    // test has to turn an empty one away.
    if (code(config.TempAlarmType) == 0 || ReportValues::isLimitSwitchedOff(limit, config.limitSentinel()))
        return QString();
    return QString::asprintf("%.1f", *limit) + unit;
}

QString sensorText(const Device &device)
{
    const DeviceConfig &config = *device.config;
    const DeviceDict *dict = DeviceDict::sharedInstance();
    // Outside the Usb layout the sensor comes straight from the configuration, from NewProbeType
    // or sensorType depending on the model.
    if (layoutOf(&device) != Layout::Usb) {
        if (MyTool::isHDQ6GPro(device))
            return dict->getSensorTypeHDQ6Pro(code(config.NewProbeType));
        return dict->getSensorType(code(config.sensorType));
    }
    // The configured probe type counts only when the device says it was set; otherwise the
    // device's own probeType() decides.
    const qint32 probe = device.isProbeTypeSet() ? code(config.TProbeType) : device.probeType();
    if (device.deviceName() == u"HDQ-8A"_s)
        return dict->getProbeTypeHDQ8A(probe);
    return dict->getProbeType(probe);
}

// The display-on time: "N/A" for 0, "一直显示" for 15, steps of 15 s between.
QString showTimeText(const Device &device)
{
    if (device.isRemoveShowTime())
        return QString();
    const qint64 t = device.config->TimeShow.value_or(0);
    if (t == 0)
        return localizedString(u"N/A"_s);
    if (t == DeviceConfig::TimeShowAlwaysOn)
        return localizedString(u"一直显示"_s);
    // A stored 4 gives "60S". Values below 0 or above the always-on code fall through to an empty
    // text, which the panel shows as "--".
    if (t > 0 && t < DeviceConfig::TimeShowAlwaysOn)
        return QStringLiteral("%1S").arg(t * 15);
    return QString();
}

QString zoneText(const DeviceConfig &config)
{
    const qint32 hours = code(config.TimeZone);
    const qint32 minutes = code(config.TimeZoneMin);
    // Hours above 12 stand for zones west of UTC, counted back from 24: a stored 8 gives "UTC
    // +08:00", a stored 19 gives "UTC -05:00". The minutes are printed as stored, and an unset
    // zone reads "UTC +00:00".
    if (hours <= 12)
        return QString::asprintf("UTC +%02d:%02d", hours, minutes);
    return QString::asprintf("UTC -%02d:%02d", 24 - hours, minutes);
}

QString startDelayText(const Device &device)
{
    const DeviceConfig::Integer &delay = device.config->StartDelay;
    // The choice follows the ComDevice type and not layoutOf. Every other device gets hours and
    // minutes, so 5400 seconds read "1H30M".
    if (isComDevice(device))
        return DeviceConfig::serialStartDelayText(delay.value_or(0));
    return formatTime1(delay.value_or(0));
}

} // namespace

Layout layoutOf(const Device *device)
{
    if (!device)
        return Layout::Usb;
    // Tested before the casts, so a device that also matches one of the serial types still gets
    // the Pro layout.
    if (MyTool::isHDQ6GPro(*device))
        return Layout::HDQ6Pro;
    if (isComDevice(*device) || dynamic_cast<const ComToUsbDevice *>(device))
        return Layout::Serial;
    return Layout::Usb;
}

// The lists are built once and returned by reference, so they stay valid for callers. In each of
// them the trip description comes last, and the panel wraps its last line to give that text room.
const QStringList &captionSources(Layout layout)
{
    static const QStringList serial{u"记录间隔"_s, u"启动延时"_s, u"存储方式"_s, u"温度单位"_s, u"显示时间"_s,
                                    u"按键停止"_s, u"固件版本"_s, u"高温报警"_s, u"低温报警"_s, u"行程描述"_s};
    static const QStringList pro{u"启动模式"_s, u"停止模式"_s, u"温度单位"_s, u"记录间隔"_s,
                                 u"传感器类型"_s, u"启动延时"_s, u"定时启动"_s, u"重复启动"_s,
                                 u"屏幕显示"_s, u"临时PDF"_s,   u"设备时区"_s, u"固件版本"_s,
                                 u"高温报警"_s, u"低温报警"_s, u"行程编码"_s, u"行程描述"_s};
    // Derived from the Pro list, which must be initialised before it: the USB stop line goes in
    // just ahead of the trip description.
    static const QStringList usb = [] {
        QStringList list = pro;
        list.insert(list.indexOf(u"行程描述"_s), u"USB停止"_s);
        return list;
    }();
    switch (layout) {
    case Layout::Serial:
        return serial;
    case Layout::HDQ6Pro:
        return pro;
    case Layout::Usb:
        break;
    }
    return usb;
}

QStringList captions(const Device *device)
{
    QStringList list;
    for (const QString &source : captionSources(layoutOf(device)))
        list << localizedString(source);
    return list;
}

// Unless showHistory is set, a device passed here must have a configuration, because it is
// dereferenced unchecked.
QHash<QString, QString> values(const Device *device, bool showHistory)
{
    QHash<QString, QString> out;
    if (!device || showHistory) {
        // These two lists cover all three layouts, since the Usb list contains every Pro caption.
        // Captions found in both simply overwrite each other.
        for (const QString &source : captionSources(Layout::Usb) + captionSources(Layout::Serial))
            out.insert(localizedString(source), kNone);
        return out;
    }
    const Device &d = *device;
    const DeviceConfig &c = *d.config;
    const DeviceDict *dict = DeviceDict::sharedInstance();
    Values v(out);

    v.text(u"启动模式", dict->getStartType(code(c.StartMode)));
    v.text(u"停止模式", dict->getStopModeActual(code(c.StopModeActual)));
    const QString unit = ReportValues::settingTemperatureUnit(c);
    v.text(u"温度单位", unit);
    v.text(u"记录间隔", formatTime(c.Interval.value_or(0)));
    v.text(u"传感器类型", sensorText(d));
    v.text(u"启动延时", startDelayText(d));
    // The leading :: picks the date function of that name instead of this namespace's formatTime
    // for seconds. A start time is listed only under start mode 2.
    v.text(u"定时启动", code(c.StartMode) == 2 && c.StartTime ? ::formatTime(*c.StartTime) : QString());
    v.text(u"重复启动", dict->getDeviceSwitch(code(c.MultiBoot)));
    // One text under two captions, because the serial layout names this setting differently from
    // the other two.
    const QString showTime = showTimeText(d);
    v.text(u"屏幕显示", showTime);
    v.text(u"显示时间", showTime);
    v.text(u"临时PDF", dict->getDeviceSwitch(code(c.TemporaryPDF)));
    v.text(u"设备时区", zoneText(c));
    // The logger's own version text wins. Without it the number is shown with one decimal, 2.0 as
    // "V2.0" and a missing one as "V0.0".
    v.text(u"固件版本", c.FirmwareVerDesc && !c.FirmwareVerDesc->isEmpty()
                            ? *c.FirmwareVerDesc
                            : QString::asprintf("V%.1f", c.FirmwareVer.value_or(0.0)));
    // This model gets no entries for the two limits, so their lines read "--".
    if (d.deviceName() != u"HDQ-8A"_s) {
        v.text(u"高温报警", parameterLimitText(c, c.TempAlarmHigh1, unit));
        v.text(u"低温报警", parameterLimitText(c, c.TempAlarmLow1, unit));
    }
    v.optionalText(u"行程编码", c.TravelNum);
    v.text(u"存储方式", MyTool::isHDQ6GPro(d) ? dict->getStorageModeUSB(code(c.StorageModeUSB))
                                              : dict->getStorageMode(code(c.StorageMode)));
    v.text(u"按键停止", dict->getStopByKey(code(c.StopMode)));
    if (c.USBStop)
        v.text(u"USB停止", dict->getDictValue(u"USBStop"_s, code(c.USBStop)));
    v.optionalText(u"行程描述", c.TravelDesc);
    return out;
}

QString valueFor(const QHash<QString, QString> &values, const QString &caption)
{
    const QString value = values.value(caption);
    return value.isEmpty() ? kNone : value;
}

// 3725 seconds give "1:2:5".
QString formatTime(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(seconds % 3600 / 60).arg(seconds % 60);
}

QString formatTime1(qint64 seconds)
{
    return QStringLiteral("%1H%2M").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

} // namespace ParameterRows
