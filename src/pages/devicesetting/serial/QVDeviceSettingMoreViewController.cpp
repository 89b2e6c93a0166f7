/*
 * Fills, checks and writes the advanced parameters of a serial logger, together with the start
 * delay, key stop and limits that sit on the basic form and are reached through pointers set by
 * linkPartner(). Filling has a fixed order: controlSetUp() gives the pop-ups the family's choices,
 * viewSetUp() enables the controls, and loadConfig() selects the values and locks what the logger
 * lacks. m_shownUnit records the unit the temperature texts are in, so that a change of unit can
 * convert them. genConfig() has to run after the basic form's, which sets the same limits to
 * unused.
 */
#include "pages/devicesetting/serial/QVDeviceSettingMoreViewController.h"

#include "devices/DeviceConfig.h"
#include "devices/MyTool.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/devicesetting/serial/QVDeviceSettingBaseViewController.h"
#include "pages/devicesetting/serial/SerialFormLayout.h"
#include "pages/devicesetting/serial/SerialLimitChecks.h"
#include "pages/devicesetting/serial/SerialSensorPicture.h"
#include "toolkit/CaptionedRows.h"
#include "toolkit/FormFields.h"
#include "toolkit/PopUpOptions.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTextField.h"
#include "toolkit/ViewTag.h"

#include <QGridLayout>
#include <QLabel>

namespace {

// An absent value keeps the present selection, so a partial configuration changes only what it
// holds.
void serialMoreSelect(QVPopUpButton *popUp, const std::optional<qint64> &value)
{
    if (popUp && value)
        setSelectOption(popUp, qint32(*value));
}

// Accepts null, because the limit fields are missing until the basic form is linked.
void enable(QWidget *control, bool enabled)
{
    if (control)
        control->setEnabled(enabled);
}

// "HDQ-6", "HDQ-6G", "RU-61", "RU-61g" show their probe; the other models have none to choose.
bool showsSensorControls(const Device &device)
{
    const QString name = device.deviceName().value_or(QString());
    return name.contains(QLatin1StringView("HDQ-6")) || name.contains(QLatin1StringView("RU-61"));
}

// One decimal is always shown, so 8 reads "8.0".
QString serialMoreLimitText(double value)
{
    return QString::asprintf("%0.1f", value);
}

// A converted value in the field's own form; a text that is no number stays as it is.
void convertField(QVTextField *field, const std::function<double(double)> &convert, double sentinel)
{
    if (!field || !QVDeviceSettingForm::checkIsNum(field->text()))
        return;
    const double value = SerialFamilyRules::floatValue(field->text());
    // A value at or beyond the sentinel marks an unused limit, not a temperature. Converted to
    // Celsius, a sentinel of 300 would turn into 148.9 and pass for a real limit.
    if (std::abs(value) >= sentinel)
        return;
    // Rounding to tenths means that a value may not survive the way there and back: 32.1 °F
    // becomes 0.1 °C, which returns as 32.2 °F.
    field->setText(QString::number(std::round(convert(value) * 10.0) / 10.0, 'f', 1));
}

} // namespace

QVDeviceSettingMoreViewController::QVDeviceSettingMoreViewController(QWidget *parent)
    : QVDeviceSettingForm(parent)
{
    setTitle(QStringLiteral("高级设置"));
    build();
}

// Only creates and places the controls; their choices depend on the logger and come with
// controlSetUp().
void QVDeviceSettingMoreViewController::build()
{
    using namespace SerialFormLayout;
    CaptionedRows *rows = makeRows(this);

    m_stationNO = SerialFormLayout::textField(this);
    setViewTag(m_stationNO, kLocalizationSkipTag);
    rows->addRow(caption(QStringLiteral("设备名称"), this), m_stationNO);
    m_IntervalShort = SerialFormLayout::popUpField(this);
    rows->addRow(caption(QStringLiteral("间隔缩短"), this), m_IntervalShort);

    m_tempUnit = SerialFormLayout::popUpField(this);
    rows->addRow(caption(QStringLiteral("温度单位"), this), m_tempUnit);
    m_showTime = SerialFormLayout::popUpField(this);
    rows->addRow(caption(QStringLiteral("显示时间"), this), m_showTime);

    m_tempCalibration = SerialFormLayout::textField(this);
    rows->addRow(caption(QStringLiteral("校正(温度)"), this), m_tempCalibration);
    m_humiCalibration = SerialFormLayout::textField(this);
    m_humiCapLabel = caption(QStringLiteral("校正(湿度)"), this);
    rows->addRow(m_humiCapLabel, m_humiCalibration);

    m_keyTone = SerialFormLayout::popUpField(this);
    rows->addRow(caption(QStringLiteral("按键音"), this), m_keyTone);
    m_alarm = SerialFormLayout::popUpField(this);
    rows->addRow(caption(QStringLiteral("报警音"), this), m_alarm);

    m_alarmInterval = SerialFormLayout::popUpField(this);
    rows->addRow(caption(QStringLiteral("报警间隔"), this), m_alarmInterval);
    m_storageMode = SerialFormLayout::popUpField(this);
    rows->addRow(caption(QStringLiteral("存储模式"), this), m_storageMode);

    m_DailyExtremum = SerialFormLayout::popUpField(this);
    rows->addRow(caption(QStringLiteral("日极值"), this), m_DailyExtremum);
    rows->endLine();

    m_sensorType = SerialFormLayout::popUpField(this);
    m_sensorTypeTitleLabel = caption(QStringLiteral("探头类型"), this);
    rows->addRow(m_sensorTypeTitleLabel, m_sensorType);
    m_sensorImage = new QLabel(this);
    m_sensorImage->setFixedSize(96, 48);
    rows->addRow(nullptr, m_sensorImage);

    // The probe the logger is told it has; it follows the sensor type and is not shown.
    m_changeSensorType = new QVPopUpButton(this);
    m_changeSensorType->hide();


    // activated reports only choices made by the user. Code that selects an alarm tone or a sensor
    // type has to call the matching handler itself, as loadConfig() does.
    connect(m_alarm, &QComboBox::activated, this, &QVDeviceSettingMoreViewController::setWarningEnable);
    connect(m_sensorType, &QComboBox::activated, this, [this] {
        changeSensorType();
        // The Pro's probe choice may bring a humidity channel with it.
        if (family() == SerialFamily::Pro) {
            enable(m_humiUpLimit, true);
            enable(m_humiLowLimit, true);
        }
    });
    // Selecting a unit in code does not lead here, and must not: loaded limits already stand in
    // the loaded unit and would be converted a second time.
    connect(m_tempUnit, &QComboBox::activated, this, &QVDeviceSettingMoreViewController::tempUnitChanged);
}

// Gives Other when no logger is set, so callers that leave on Other also cover the empty device
// list.
SerialFamily QVDeviceSettingMoreViewController::family() const
{
    return deviceList().isEmpty() ? SerialFamily::Other : SerialFamilyRules::familyOf(*deviceList().first());
}

// Goes by the unit the texts are in, not by the pop-up's selection; false without a logger or for
// family Other.
bool QVDeviceSettingMoreViewController::showsFahrenheit() const
{
    const SerialFamily f = family();
    return f != SerialFamily::Other && !SerialFamilyRules::isCelsius(f, m_shownUnit);
}

bool QVDeviceSettingMoreViewController::hasAdditional() const
{
    return !deviceList().isEmpty() && deviceList().first()->isSupportAdditional();
}

// The device list is set first because the set-up steps read the logger from it. A null logger
// ends here, before any control of this form is refilled.
void QVDeviceSettingMoreViewController::setDevice(DevicePtr device)
{
    QVDeviceSettingForm::setDevice(device);
    if (!device)
        return;
    setDeviceList({device});
    controlSetUp();
    viewSetUp();
    FormFields::fitChoices(this);
}

// Without a basic form all the borrowed pointers become null, so this form no longer reaches
// controls that are not its own. The link works one way: the basic form takes this form's name
// field and switch in its own linkPartner().
void QVDeviceSettingMoreViewController::linkPartner(QVDeviceSettingForm *partner)
{
    auto *base = qobject_cast<QVDeviceSettingBaseViewController *>(partner);
    m_startDelay = base ? base->startDelay() : nullptr;
    m_keyStop = base ? base->keyStop() : nullptr;
    m_tempUpLimit = base ? base->tempUpLimit() : nullptr;
    m_tempLowLimit = base ? base->tempLowLimit() : nullptr;
    m_humiUpLimit = base ? base->humiUpLimit() : nullptr;
    m_humiLowLimit = base ? base->humiLowLimit() : nullptr;
    m_humiMaxLabel = base ? base->humiMaxLabel() : nullptr;
    m_humiMinLabel = base ? base->humiMinLabel() : nullptr;
    // These controls are this form's to fill: the logger was set before the link.
    if (!deviceList().isEmpty()) {
        controlSetUp();
        viewSetUp();
    }
}

// Option codes differ between families, so each pop-up gets the table of the logger's family
// before anything is selected in it. For family Other, which includes having no logger, the
// choices are left as they are.
void QVDeviceSettingMoreViewController::controlSetUp()
{
    const SerialFamily f = family();
    if (f == SerialFamily::Other)
        return;
    const bool pro = f == SerialFamily::Pro;
    if (pro)
        setDictOptions(m_startDelay, QStringLiteral("StartDelayHDQ6Pro"));
    else
        setDictOptionsWithArr(m_startDelay, SerialFamilyRules::startDelayChoices(f));
    setDictOptions(m_changeSensorType, pro ? QStringLiteral("SensorTypeHDQ6Pro") : QStringLiteral("SensorType"));
    setDictOptions(m_alarm, QStringLiteral("AlarmTone"));
    setDictOptions(m_alarmInterval, pro ? QStringLiteral("AlarmInterval6Pro") : QStringLiteral("AlarmInterval"));
    setDictOptions(m_showTime, pro ? QStringLiteral("ShowTime") : QStringLiteral("COMShowTime"));
    // The key tone uses this table for the Pro as well; only the Pro's key stop has a table of its
    // own.
    const QString switches = f == SerialFamily::Serial ? QStringLiteral("ComDeviceSwitch") : QStringLiteral("DeviceSwitch");
    setDictOptions(m_keyTone, switches);
    setDictOptions(m_keyStop, pro ? QStringLiteral("DeviceSwitch6Pro") : switches);
    setDictOptions(m_tempUnit, f == SerialFamily::Serial ? QStringLiteral("COMTempUnit") : QStringLiteral("TempUnits"));
    setDictOptions(m_DailyExtremum, pro ? QStringLiteral("DailyExtremum6Pro") : QStringLiteral("DailyExtremum"));
    setDictOptions(m_storageMode, pro ? QStringLiteral("StoreModeUSB") : QStringLiteral("StoreMode"));
    if (pro) {
        setDictOptions(m_sensorType, QStringLiteral("SensorTypeHDQ6Pro"));
    } else {
        // The logger's own filter narrows the common sensor table to what it offers. A missing
        // table counts as an empty list.
        const QList<DeviceDictEntry> all = DeviceDict::sharedInstance()->getDictArray(QStringLiteral("SensorType"))
                                               .value_or(QList<DeviceDictEntry>{});
        setDictOptionsWithArr(m_sensorType, deviceList().first()->filterDict(QStringLiteral("sensor"), all));
    }
}

// Needs a logger in the device list. The order matters: enable everything, load the values, then
// lock and clear what the logger lacks.
void QVDeviceSettingMoreViewController::viewSetUp()
{
    const Device &device = *deviceList().first();
    // Every logger starts with what its model offers; what an earlier logger switched off
    // comes back here, and the rules below switch off again what this one lacks.
    for (QWidget *control : std::initializer_list<QWidget *>{
             m_showTime, m_storageMode, m_alarmInterval, m_DailyExtremum, m_sensorType, m_humiCalibration,
             m_tempCalibration, m_humiUpLimit, m_humiLowLimit, m_keyTone, m_alarm})
        enable(control, true);
    if (!device.isSupportAdditional())
        m_showTime->setEnabled(false);

    const bool shown = showsSensorControls(device);
    m_sensorTypeTitleLabel->setVisible(shown);
    m_sensorType->setVisible(shown);
    m_sensorImage->setVisible(shown && family() != SerialFamily::Pro);

    // Has to follow the enabling above, since loading locks controls and that would be undone.
    loadConfig(*device.config);

    // Has to follow loadConfig(), which writes limits and offset into these fields. Locking the
    // offset field also has an effect on saving: genConfig() writes the humidity offset only while
    // that field is enabled.
    if (!MyTool::supportHumidity(device)) {
        for (QVTextField *field : {m_humiUpLimit, m_humiLowLimit, m_humiCalibration}) {
            if (!field)
                continue;
            field->setEnabled(false);
            field->clear();
        }
    }
    m_keyTone->setEnabled(device.keyToneEnable());
    m_alarm->setEnabled(device.alarmVoiceEnable());
}

// Turns the stored delay into the family's option code and selects the entry with that code,
// adding one if there is none.
void QVDeviceSettingMoreViewController::selectStartDelay(qint64 stored)
{
    if (!m_startDelay)
        return;
    const SerialFamily f = family();
    const qint64 choice = SerialFamilyRules::startDelayChoiceFor(f, stored);
    for (int i = 0; i < m_startDelay->count(); ++i) {
        if (m_startDelay->itemData(i).toLongLong() == choice) {
            setSelectOption(m_startDelay, qint32(choice));
            return;
        }
    }
    // A delay the choices do not hold is offered as it is, so that saving keeps it.
    QList<DeviceDictEntry> items;
    for (int i = 0; i < m_startDelay->count(); ++i)
        items.append({m_startDelay->itemText(i), m_startDelay->itemData(i).toInt()});
    // The list is rebuilt with the extra entry at its end. It stays there until controlSetUp()
    // fills the pop-up again, so loading the same delay once more finds it in the loop above.
    items.append({SerialFamilyRules::startDelayTitle(f, stored), qint32(choice)});
    setDictOptionsWithArr(m_startDelay, items);
    setSelectOption(m_startDelay, qint32(choice));
}

// Shows a configuration, which may be the logger's own or a template's. Absent values leave their
// controls alone, while the locks follow the connected logger and not the configuration.
void QVDeviceSettingMoreViewController::loadConfig(const DeviceConfig &config)
{
    if (deviceList().isEmpty())
        return;
    const Device &device = *deviceList().first();
    const SerialFamily f = family();
    const bool pro = f == SerialFamily::Pro;
    // What the logger can do is the connected logger's, also for a template's settings.
    const quint32 comProtolVer = device.config->comProtolVer;

    serialMoreSelect(m_keyStop, config.AllowPause);
    if (config.StartDelay)
        selectStartDelay(*config.StartDelay);
    // The limits below come from the same configuration, so the remembered unit changes along with
    // the pop-up. Without a stored unit both stay as they were.
    serialMoreSelect(m_tempUnit, config.TempUnits);
    if (config.TempUnits)
        m_shownUnit = *config.TempUnits;
    serialMoreSelect(m_alarm, config.Alarmtone);

    // The Pro's value sits in a different field and is selected further down; here its pop-up is
    // only unlocked. Among the other models only protocol version 1 has this setting.
    if (pro)
        m_DailyExtremum->setEnabled(true);
    else if (comProtolVer == 1)
        serialMoreSelect(m_DailyExtremum, config.dailyExtremum);
    else
        m_DailyExtremum->setEnabled(false);

    // The storage mode is read from one of two fields, depending on the family. Without the
    // additional block all three pop-ups are locked and keep their selection.
    if (device.isSupportAdditional()) {
        serialMoreSelect(m_alarmInterval, config.WarningInterval);
        serialMoreSelect(m_showTime, config.TimeShow);
        serialMoreSelect(m_storageMode, pro ? config.StorageModeUSB : config.StorageMode);
    } else {
        m_alarmInterval->setEnabled(false);
        m_showTime->setEnabled(false);
        m_storageMode->setEnabled(false);
    }
    serialMoreSelect(m_keyTone, config.KeyTone);

    const std::pair<QVTextField *, const std::optional<double> *> limits[] = {
        {m_tempUpLimit, &config.TempAlarmHigh1},
        {m_tempLowLimit, &config.TempAlarmLow1},
        {m_humiUpLimit, &config.HumiAlarmHigh},
        {m_humiLowLimit, &config.HumiAlarmLow}};
    // The pointers to the fields are null until the basic form is linked, so both the field and
    // the value are tested.
    for (const auto &[field, value] : limits) {
        if (field && *value)
            field->setText(serialMoreLimitText(**value));
    }
    if (config.CalibrationTemp)
        m_tempCalibration->setText(QString::number(*config.CalibrationTemp));
    if (config.CalibrationHumi)
        m_humiCalibration->setText(QString::number(*config.CalibrationHumi));

    // Called after the alarm tone has been selected, because the lock on the alarm interval
    // depends on it.
    setWarningEnable();

    // For the Pro the visible sensor pop-up shows the probe type, for the other models the sensor
    // type.
    if (pro) {
        serialMoreSelect(m_sensorType, config.NewProbeType);
        serialMoreSelect(m_DailyExtremum, config.DailyExtremum6Pro);
    } else {
        serialMoreSelect(m_sensorType, config.sensorType);
    }
    serialMoreSelect(m_changeSensorType, config.NewProbeType);
    // A logger that cannot take two temperatures shows its sensor type but does not let the user
    // change it.
    if (!device.isSuportDoubleTemp())
        m_sensorType->setEnabled(false);
    // Comes after the sensor type has been selected, as captions and picture are derived from that
    // selection.
    changeSensorType();
}

// An alarm tone of code 0 locks the interval as well. Its selection is kept, and genConfig() still
// writes it.
void QVDeviceSettingMoreViewController::setWarningEnable()
{
    // Without the additional block the logger keeps no alarm interval.
    m_alarmInterval->setEnabled(getSelectOption(m_alarm) != 0 && hasAdditional());
}

// The second channel's fields serve for humidity or for a second temperature. This rewords their
// captions to match the sensor type and leaves the numbers in them untouched.
void QVDeviceSettingMoreViewController::changeSensorType()
{
    const bool secondTemperature = SerialLimitChecks::isSecondTemperature(getSelectOption(m_sensorType));
    const auto caption = [](QLabel *label, const QString &text) {
        if (label)
            label->setText(localizedString(text));
    };
    caption(m_humiMaxLabel, secondTemperature ? QStringLiteral("温度报警高限(T)") : QStringLiteral("湿度报警高限(H)"));
    caption(m_humiMinLabel, secondTemperature ? QStringLiteral("温度报警低限(T)") : QStringLiteral("湿度报警低限(H)"));
    caption(m_humiCapLabel, secondTemperature ? QStringLiteral("校正(温度)2") : QStringLiteral("校正(湿度)"));
    // Type 19 has its own picture; any other type shows the first one.
    m_sensorImageName = getSelectOption(m_sensorType) == 19 ? QStringLiteral("sensor2") : QStringLiteral("sensor1");
    m_sensorImage->setPixmap(serialSensorPicture(m_sensorImageName));
}

void QVDeviceSettingMoreViewController::tempUnitChanged()
{
    const SerialFamily f = family();
    const qint64 chosen = getSelectOption(m_tempUnit);
    // Must be read before m_shownUnit is overwritten two lines below, or the old scale would be
    // lost and nothing would ever be converted.
    const bool wasCelsius = SerialFamilyRules::isCelsius(f, m_shownUnit);
    const bool nowCelsius = SerialFamilyRules::isCelsius(f, chosen);
    m_shownUnit = chosen;
    // Nothing to do when both codes mean the same scale. Family Other also covers the empty device
    // list, so first() below is reached only with a logger.
    if (wasCelsius == nowCelsius || f == SerialFamily::Other)
        return;
    const double sentinel = double(deviceList().first()->alarmNoMax());
    // A limit is a point on the scale and needs the shift by 32: 25 °C becomes 77 °F.
    const auto limit = [nowCelsius](double v) { return nowCelsius ? (v - 32.0) / 1.8 : v * 1.8 + 32.0; };
    // A calibration is a difference between temperatures, so only the factor applies: 0.5 °C
    // becomes 0.9 °F, not 32.9.
    const auto offset = [nowCelsius](double v) { return nowCelsius ? v / 1.8 : v * 1.8; };
    convertField(m_tempUpLimit, limit, sentinel);
    convertField(m_tempLowLimit, limit, sentinel);
    convertField(m_tempCalibration, offset, sentinel);
}

// Collects the texts with the family, unit and sensor type they have to be judged by, and shows
// the message if there is one. A missing field counts as an empty text. The unit is the one
// selected now, which the texts follow through tempUnitChanged().
bool QVDeviceSettingMoreViewController::checkTemp(QVTextField *upper, QVTextField *lower, QVTextField *calibration,
                                                  bool isTemp2)
{
    SerialLimitChecks::TemperatureInput input;
    input.upper = upper ? upper->text() : QString();
    input.lower = lower ? lower->text() : QString();
    input.calibration = calibration ? calibration->text() : QString();
    input.family = family();
    input.unitCode = getSelectOption(m_tempUnit);
    input.sensorType = getSelectOption(m_sensorType);
    input.secondChannel = isTemp2;
    if (const auto message = SerialLimitChecks::checkTemp(input)) {
        QVAlertWndController::showInfoMessage(*message);
        return false;
    }
    return true;
}

// Works like checkTemp(), but humidity needs neither unit nor family.
bool QVDeviceSettingMoreViewController::checkHumi(QVTextField *upper, QVTextField *lower, QVTextField *calibration)
{
    if (const auto message = SerialLimitChecks::checkHumi(upper ? upper->text() : QString(),
                                                          lower ? lower->text() : QString(),
                                                          calibration ? calibration->text() : QString())) {
        QVAlertWndController::showInfoMessage(*message);
        return false;
    }
    return true;
}

// The first temperature channel is checked for every logger. The sensor type then decides how the
// second channel's fields are read.
bool QVDeviceSettingMoreViewController::checkConfig()
{
    if (!checkTemp(m_tempUpLimit, m_tempLowLimit, m_tempCalibration, false))
        return false;
    // Asked before the humidity support, so that a second temperature is checked even on a logger
    // without humidity.
    if (SerialLimitChecks::isSecondTemperature(getSelectOption(m_sensorType)))
        return checkTemp(m_humiUpLimit, m_humiLowLimit, m_humiCalibration, true);
    if (deviceList().isEmpty() || !MyTool::supportHumidity(*deviceList().first()))
        return true;
    return checkHumi(m_humiUpLimit, m_humiLowLimit, m_humiCalibration);
}

// Writes the form into the configuration without checking it, so checkConfig() has to pass first.
// Locked pop-ups are written too, with the selection they show.
void QVDeviceSettingMoreViewController::genConfig(DeviceConfig &config)
{
    const double unused = deviceList().isEmpty() ? 300.0 : double(deviceList().first()->alarmNoMax());
    config.TempAlarmType = 0;
    config.HumiAlarmType = 0;
    // All limits are first marked unused, then the four in use are overwritten below.
    // TempAlarmHigh3, TempAlarmHigh2 and TempAlarmLow2 therefore keep the sentinel.
    for (auto *limit : {&config.TempAlarmHigh3, &config.TempAlarmHigh2, &config.TempAlarmHigh1, &config.TempAlarmLow1,
                        &config.TempAlarmLow2, &config.HumiAlarmHigh, &config.HumiAlarmLow})
        *limit = unused;
    for (auto *value : {&config.TempAlarmHighDelay3, &config.TempAlarmHighDelay2, &config.TempAlarmHighDelay1,
                        &config.TempAlarmLowDelay1, &config.TempAlarmLowDelay2, &config.HumiAlarmHighDelay,
                        &config.HumiAlarmLowDelay, &config.TH3Type, &config.TH2Type, &config.TH1Type, &config.TL1Type,
                        &config.TL2Type, &config.HHType, &config.HLType})
        *value = 0;

    // A field that is not linked counts as 0.
    const auto number = [](QVTextField *field) { return field ? SerialFamilyRules::floatValue(field->text()) : 0.0; };
    config.TempAlarmHigh1 = number(m_tempUpLimit);
    config.TempAlarmLow1 = number(m_tempLowLimit);
    config.HumiAlarmHigh = number(m_humiUpLimit);
    config.HumiAlarmLow = number(m_humiLowLimit);
    // Both settings blocks carry the offsets; a channel the logger lacks keeps its own.
    config.CalibrationTemp = number(m_tempCalibration);
    if (m_humiCalibration->isEnabled())
        config.CalibrationHumi = number(m_humiCalibration);

    // Without a linked basic form the key stop and the start delay keep what the configuration
    // already holds.
    if (m_keyStop)
        config.AllowPause = getSelectOption(m_keyStop);
    if (m_startDelay)
        config.StartDelay = getSelectOption(m_startDelay);
    config.KeyTone = getSelectOption(m_keyTone);
    config.Alarmtone = getSelectOption(m_alarm);
    config.TempUnits = getSelectOption(m_tempUnit);
    // The one selection goes into both storage fields; loadConfig() reads back the one that
    // belongs to the family.
    config.StorageMode = getSelectOption(m_storageMode);
    config.StorageModeUSB = getSelectOption(m_storageMode);
    config.WarningInterval = getSelectOption(m_alarmInterval);
    // The Pro's probe is what its sensor-type pop-up shows; the other models keep the probe
    // they have unless one was chosen.
    if (family() == SerialFamily::Pro)
        config.NewProbeType = getSelectOption(m_sensorType);
    else if (m_changeSensorType->findData(getSelectOption(m_changeSensorType)) >= 0)
        config.NewProbeType = getSelectOption(m_changeSensorType);
    // Written for every family, although only the Pro reads it back; the other models' field
    // follows below under the same version condition as in loadConfig().
    config.DailyExtremum6Pro = getSelectOption(m_DailyExtremum);
    config.sensorType = getSelectOption(m_sensorType);
    config.TimeShow = getSelectOption(m_showTime);
    if (!deviceList().isEmpty() && deviceList().first()->config->comProtolVer == 1)
        config.dailyExtremum = getSelectOption(m_DailyExtremum);
}
