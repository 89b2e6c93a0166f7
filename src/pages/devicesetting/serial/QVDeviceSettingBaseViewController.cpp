/*
 * Lays out the basic form of a serial logger, fills it from a DeviceConfig, checks the input and
 * writes it back. The name field and the shortened-interval switch belong to the partner form and
 * are null until linkPartner(), so each use of them is guarded. A choice in the interval pop-ups,
 * a loaded configuration and an industry preset all end in apply24HourRule() followed by
 * intervalChange(), which keeps the log cycle and the switch in step with the interval.
 * genConfig() copies the fields unchecked, so checkConfig() has to pass first.
 */
#include "pages/devicesetting/serial/QVDeviceSettingBaseViewController.h"

#include "devices/DeviceConfig.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/devicesetting/serial/QVDeviceSettingMoreViewController.h"
#include "pages/devicesetting/serial/SerialFamily.h"
#include "pages/devicesetting/serial/SerialFormLayout.h"
#include "toolkit/CaptionedRows.h"
#include "toolkit/FormFields.h"
#include "toolkit/PopUpOptions.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTextField.h"
#include "toolkit/ViewTag.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr int kNameLimit = 24;
// The trip-description field holds 100 bytes with its terminating zero.
constexpr int kDescriptionLimit = 99;
// In seconds: from this interval on the shortened-interval switch can be used, below it the switch
// is off and locked.
constexpr qint64 kShortenedIntervalFrom = 60;

// The list is split once, on first use, and shared afterwards. The comma is the separator, so it
// cannot be listed as a piece itself.
const QStringList &forbiddenPieces()
{
    // The empty piece between "¤" and "|" matches nothing, so a comma is allowed; "——" is
    // two em dashes, so a single one is allowed.
    static const QStringList pieces = QStringLiteral("~,@,%,￥,#,&,*,<,>,《,》,(,),[,],{,},【,】,^,@,/,￡,¤,,|,§,¨,「,」,"
                                                     "『,』,￠,￢,￣,（,）,——,+,|,$,_,€,¥")
                                          .split(QLatin1Char(','));
    return pieces;
}

// Plain substring search. The empty piece has to be skipped, since any text contains the empty
// string and every description would be refused.
bool containsForbidden(const QString &text)
{
    for (const QString &piece : forbiddenPieces()) {
        if (!piece.isEmpty() && text.contains(piece))
            return true;
    }
    return false;
}

// Title and option code are the same number, so the selected code can be used directly as hours,
// minutes or seconds.
void fillNumbers(QVPopUpButton *popUp, const QList<int> &values)
{
    QList<DeviceDictEntry> items;
    for (int value : values)
        items.append({QString::number(value), value});
    setDictOptionsWithArr(popUp, items);
}

// Includes both ends when the step meets them: range(0, 50, 10) gives 0, 10, 20, 30, 40, 50. With
// `from` above `to` the list is empty.
QList<int> range(int from, int to, int step = 1)
{
    QList<int> values;
    for (int v = from; v <= to; v += step)
        values.append(v);
    return values;
}

} // namespace

QVDeviceSettingBaseViewController::QVDeviceSettingBaseViewController(QWidget *parent)
    : QVDeviceSettingForm(parent)
{
    setTitle(QStringLiteral("基本设置"));
    build();
}

void QVDeviceSettingBaseViewController::build()
{
    using namespace SerialFormLayout;
    CaptionedRows *rows = makeRows(this);

    auto *interval = new QWidget(this);
    auto *intervalRow = new QHBoxLayout(interval);
    intervalRow->setContentsMargins(0, 0, 0, 0);
    intervalRow->setSpacing(6);
    m_intervalH = SerialFormLayout::popUpField(interval);
    m_intervalM = SerialFormLayout::popUpField(interval);
    m_intervalS = SerialFormLayout::popUpField(interval);
    const QList<QPair<QVPopUpButton *, QString>> parts{
        {m_intervalH, QStringLiteral("时")}, {m_intervalM, QStringLiteral("分")}, {m_intervalS, QStringLiteral("秒")}};
    for (const auto &[button, unit] : parts) {
        FormFields::sizeField(button, kFieldHeight, 80, 64);
        button->setLeftPading(4);
        button->setRightPading(4);
        intervalRow->addWidget(button);
        intervalRow->addWidget(new QLabel(unit, interval));
    }
    intervalRow->addStretch();
    rows->addWideRow(caption(QStringLiteral("记录间隔"), this), interval);

    // Read-only because intervalChange() computes the text; it is a result, not a caption, hence
    // the skip tag.
    m_deviceCycle = SerialFormLayout::textField(this);
    m_deviceCycle->setReadOnly(true);
    setViewTag(m_deviceCycle, kLocalizationSkipTag);
    rows->addRow(caption(QStringLiteral("记录周期"), this), m_deviceCycle);
    m_startDelay = SerialFormLayout::popUpField(this);
    rows->addRow(caption(QStringLiteral("启动延时"), this), m_startDelay);

    m_tempUpLimit = SerialFormLayout::textField(this);
    m_tempLowLimit = SerialFormLayout::textField(this);
    rows->addRow(caption(QStringLiteral("温度报警高限(T)"), this), m_tempUpLimit);
    rows->addRow(caption(QStringLiteral("温度报警低限(T)"), this), m_tempLowLimit);

    m_humiUpLimit = SerialFormLayout::textField(this);
    m_humiLowLimit = SerialFormLayout::textField(this);
    // The humidity captions are kept as members, unlike the temperature ones, because the advanced
    // form rewords them when the sensor's second channel is a temperature.
    m_humiMaxLabel = caption(QStringLiteral("湿度报警高限(H)"), this);
    m_humiMinLabel = caption(QStringLiteral("湿度报警低限(H)"), this);
    rows->addRow(m_humiMaxLabel, m_humiUpLimit);
    rows->addRow(m_humiMinLabel, m_humiLowLimit);

    m_keyStop = SerialFormLayout::popUpField(this);
    rows->addRow(caption(QStringLiteral("按键停止"), this), m_keyStop);
    rows->endLine();

    m_travelDesc = new QVTextField(this);
    m_travelDesc->setFixedHeight(kFieldHeight);
    // What the user writes is data, never a caption to translate.
    setViewTag(m_travelDesc, kLocalizationSkipTag);
    rows->addWideRow(caption(QStringLiteral("行程描述"), this), m_travelDesc);

    // activated comes only from a choice by the user, so the selections made in code here do not
    // call this again. The 24-hour rule goes first: intervalChange() must read minutes and seconds
    // already set to 0.
    for (QVPopUpButton *button : {m_intervalH, m_intervalM, m_intervalS}) {
        connect(button, &QComboBox::activated, this, [this, button] {
            if (button == m_intervalH)
                apply24HourRule();
            intervalChange();
        });
    }
}

// The device list must be set before the two set-up steps, which take its first entry without
// asking. The choices are fitted last, once the pop-ups hold them.
void QVDeviceSettingBaseViewController::setDevice(DevicePtr device)
{
    QVDeviceSettingForm::setDevice(device);
    if (!device)
        return;
    setDeviceList({device});
    controlSetUp();
    viewSetUp();
    FormFields::fitChoices(this);
}

// A null partner, or one of another class, drops both borrowed controls.
void QVDeviceSettingBaseViewController::linkPartner(QVDeviceSettingForm *partner)
{
    auto *more = qobject_cast<QVDeviceSettingMoreViewController *>(partner);
    m_stationNO = more ? more->stationNO() : nullptr;
    m_IntervalShort = more ? more->IntervalShort() : nullptr;
    // The name and the switch are this form's to fill: the logger was set before the link.
    if (!deviceList().isEmpty()) {
        controlSetUp();
        viewSetUp();
    }
}

// Needs a logger in the device list and runs before viewSetUp(), which selects among these
// choices. Hours go up to 24 to allow a full day, seconds go in steps of ten. The switch takes its
// codes from a table that depends on the family; for family Other it is left alone.
void QVDeviceSettingBaseViewController::controlSetUp()
{
    fillNumbers(m_intervalH, range(0, 24));
    fillNumbers(m_intervalM, range(0, 59));
    fillNumbers(m_intervalS, range(0, 50, 10));
    const SerialFamily family = SerialFamilyRules::familyOf(*deviceList().first());
    if (m_IntervalShort && family == SerialFamily::Serial)
        setDictOptions(m_IntervalShort, QStringLiteral("ComDeviceSwitch"));
    else if (m_IntervalShort && family != SerialFamily::Other)
        setDictOptions(m_IntervalShort, QStringLiteral("DeviceSwitch"));
}

void QVDeviceSettingBaseViewController::viewSetUp()
{
    // A new logger starts from empty texts: what a logger does not hold must not show the
    // previous logger's values.
    m_travelDesc->clear();
    if (m_stationNO)
        m_stationNO->clear();
    loadConfig(*deviceList().first()->config);
}

// A value the configuration does not hold leaves its control as it is, so a partial configuration
// changes only what it names.
void QVDeviceSettingBaseViewController::loadConfig(const DeviceConfig &config)
{
    if (deviceList().isEmpty())
        return;
    const Device &device = *deviceList().first();
    if (m_stationNO && config.deviceName)
        m_stationNO->setText(*config.deviceName);
    if (config.TravelDesc)
        m_travelDesc->setText(*config.TravelDesc);
    // For example 5430 s is split into 1 h, 30 min and 30 s, and 86400 s into 24 h, 0 min and 0 s.
    if (config.Interval) {
        const qint64 seconds = *config.Interval;
        setSelectOption(m_intervalH, qint32(seconds / 3600));
        setSelectOption(m_intervalM, qint32((seconds % 3600) / 60));
        setSelectOption(m_intervalS, qint32(seconds % 60));
    }
    apply24HourRule();
    // A logger without the additional block gets the switch at its family's off code and locked,
    // whatever the configuration says.
    if (m_IntervalShort) {
        if (device.isSupportAdditional()) {
            m_IntervalShort->setEnabled(true);
            if (config.IntervalShortened)
                setSelectOption(m_IntervalShort, qint32(*config.IntervalShortened));
        } else {
            setSelectOption(m_IntervalShort, SerialFamilyRules::switchOff(SerialFamilyRules::familyOf(device)));
            m_IntervalShort->setEnabled(false);
        }
    }
    // Comes last, as it may turn off the switch just selected above when the loaded interval is
    // under a minute.
    intervalChange();
}

qint64 QVDeviceSettingBaseViewController::intervalSeconds() const
{
    return qint64(getSelectOption(m_intervalH)) * 3600 + qint64(getSelectOption(m_intervalM)) * 60
        + getSelectOption(m_intervalS);
}

// Recomputes what depends on the interval. A full memory of n records spans n - 1 intervals: 1000
// records at 60 s give 999 * 60 = 59940 s. A capacity of 0 gives a cycle of 0 instead of a
// negative one.
void QVDeviceSettingBaseViewController::intervalChange()
{
    if (deviceList().isEmpty())
        return;
    const Device &device = *deviceList().first();
    const qint64 seconds = intervalSeconds();
    const qint64 intervals = std::max(device.deviceCapaticy() - 1, 0);
    m_deviceCycle->setText(SerialFamilyRules::formatTime(seconds * intervals));
    if (!m_IntervalShort || !device.isSupportAdditional())
        return;
    // At 60 s the switch is unlocked, at 50 s it is turned off and locked. Going back to a longer
    // interval unlocks it but does not restore the earlier choice.
    if (seconds >= kShortenedIntervalFrom) {
        m_IntervalShort->setEnabled(true);
    } else {
        m_IntervalShort->setEnabled(false);
        setSelectOption(m_IntervalShort, SerialFamilyRules::switchOff(SerialFamilyRules::familyOf(device)));
    }
}

// Leaving 24 hours unlocks minutes and seconds but keeps them at 0. The log cycle is not refreshed
// here, so callers follow with intervalChange().
void QVDeviceSettingBaseViewController::apply24HourRule()
{
    const bool fullDay = getSelectOption(m_intervalH) == 24;
    if (fullDay) {
        setSelectOption(m_intervalM, 0);
        setSelectOption(m_intervalS, 0);
    }
    m_intervalM->setEnabled(!fullDay);
    m_intervalS->setEnabled(!fullDay);
}

// Stops at the first rule that is broken, so the user sees one message at a time. The limits are
// checked by the advanced form.
bool QVDeviceSettingBaseViewController::checkConfig()
{
    const auto refuse = [](const QString &message) {
        QVAlertWndController::showInfoMessage(localizedString(message));
        return false;
    };
    if (intervalSeconds() == 0)
        return refuse(QStringLiteral("记录间隔不能为0"));
    // The bridged loggers keep the name in 25 bytes with its terminating zero.
    const QString name = m_stationNO ? m_stationNO->text() : QString();
    // UTF-8 never takes fewer bytes than the text has QChars, so the byte count decides: 24 Latin
    // letters fit, but only eight Chinese characters of three bytes each.
    if (name.size() > kNameLimit || name.toUtf8().size() > kNameLimit)
        return refuse(QStringLiteral("行程描述长度不能大于24"));
    // Counted in bytes as well: a description of wide characters must not be cut mid-character.
    const QString description = m_travelDesc->text();
    // 33 characters of three bytes fill the 99 bytes; a 34th makes 102 and is refused.
    if (description.size() > kDescriptionLimit || description.toUtf8().size() > kDescriptionLimit)
        return refuse(QStringLiteral("行程描述长度不能大于99"));
    if (containsForbidden(description))
        return refuse(QStringLiteral("行程描述不能输入非法字符"));
    return true;
}

// Overwrites only the fields named here; whatever else the configuration holds stays as it came
// in.
void QVDeviceSettingBaseViewController::genConfig(DeviceConfig &config)
{
    // Only the first upper and lower limits are in use; the advanced form writes them after
    // this. The sentinel is the logger's own: 300 would be a real limit where it is 400.
    const double unused = deviceList().isEmpty() ? 300.0 : double(deviceList().first()->alarmNoMax());
    config.TempAlarmType = 0;
    config.HumiAlarmType = 0;
    for (auto *limit : {&config.TempAlarmHigh3, &config.TempAlarmHigh2, &config.TempAlarmHigh1, &config.TempAlarmLow1,
                        &config.TempAlarmLow2, &config.HumiAlarmHigh, &config.HumiAlarmLow})
        *limit = unused;
    for (auto *value : {&config.TempAlarmHighDelay3, &config.TempAlarmHighDelay2, &config.TempAlarmHighDelay1,
                        &config.TempAlarmLowDelay1, &config.TempAlarmLowDelay2, &config.HumiAlarmHighDelay,
                        &config.HumiAlarmLowDelay, &config.TH3Type, &config.TH2Type, &config.TH1Type, &config.TL1Type,
                        &config.TL2Type, &config.HHType, &config.HLType})
        *value = 0;

    // An interval of 24 hours is written as 86400 seconds.
    config.Interval = intervalSeconds();
    if (m_stationNO)
        config.deviceName = m_stationNO->text();
    if (m_IntervalShort)
        config.IntervalShortened = getSelectOption(m_IntervalShort);
    config.TravelDesc = m_travelDesc->text();
}

// The preset gives minutes, so an interval of 90 becomes 1 h 30 min and one of 1440 becomes the
// full day, which then locks minutes and seconds. The humidity limits are not touched.
void QVDeviceSettingBaseViewController::applicationCategoryConfig(const SerialCategoryPreset &preset)
{
    setSelectOption(m_intervalH, qint32(preset.interval / 60));
    setSelectOption(m_intervalM, qint32(preset.interval % 60));
    setSelectOption(m_intervalS, 0);
    apply24HourRule();
    intervalChange();
    // The code of a start delay depends on the family, so without a logger the pop-up stays as it
    // is.
    if (!deviceList().isEmpty()) {
        const SerialFamily family = SerialFamilyRules::familyOf(*deviceList().first());
        setSelectOption(m_startDelay, qint32(SerialFamilyRules::startDelayForPresetMinutes(family, preset.startDelay)));
    }
    m_tempLowLimit->setText(QString::number(preset.lowerLimit));
    m_tempUpLimit->setText(QString::number(preset.upperLimit));
}
