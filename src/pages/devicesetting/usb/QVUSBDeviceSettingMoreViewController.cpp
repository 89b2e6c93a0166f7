/*
 * Builds the advanced form of a USB logger, offers the choices the set model supports and keeps
 * the form in step with its basic partner. Setting a device fills the option lists, then loads the
 * device's config into them, then locks what the model lacks; each step relies on the one before.
 * The start delay and time zone controls belong to the partner but are filled from here, either
 * when the device is set or when the forms are linked, whichever comes later. The chosen zone is
 * held here as an hour index and minutes.
 */
#include "pages/devicesetting/usb/QVUSBDeviceSettingMoreViewController.h"

#include "devices/DeviceConfig.h"
#include "devices/MyTool.h"
#include "pages/devicesetting/usb/LoadedOptions.h"
#include "pages/devicesetting/usb/QVUSBDeviceSettingBaseViewController.h"
#include "pages/devicesetting/usb/UsbAlarmLevels.h"
#include "pages/devicesetting/usb/UsbFormLayout.h"
#include "pages/devicesetting/usb/UsbModelTraits.h"
#include "pages/devicesetting/usb/ZonedDateTimeEdit.h"
#include "toolkit/ButtonTitle.h"
#include "toolkit/CaptionedRows.h"
#include "toolkit/FormFields.h"
#include "toolkit/PZColorManager.h"
#include "toolkit/PopUpOptions.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTextField.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "foundation/collections/TRWSafeMethod.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>

namespace {

// Height of the HDQ-8A's own options; they take more where their fields go under their
// captions in a narrow column.
constexpr int kModelContainerHeight = 144;
// Where the column is wide, the captions of the model's options take this width.
constexpr int kModelCaptionWidth = 130;

} // namespace

QVUSBDeviceSettingMoreViewController::QVUSBDeviceSettingMoreViewController(QWidget *parent)
    : QVDeviceSettingForm(parent)
{
    setTitle(QStringLiteral("高级设置"));
    buildControls();
}

// Creates the pop-ups without options, since these depend on the model and come with
// setupControllers. Rows appear in the order of the calls, so moving a call moves its row.
void QVUSBDeviceSettingMoreViewController::buildControls()
{
    using UsbFormLayout::caption;
    using UsbFormLayout::sizeField;
    QWidget *content = FormFields::makeVerticalScroll(this);
    auto *column = new QVBoxLayout(content);
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    m_alarms = new UsbAlarmLevels(content);
    column->addWidget(m_alarms);

    // One captioned field per line, or the field under its caption in a narrow column.
    auto *fields = new QWidget(content);
    // The captions' column is as wide as the widest of them.
    auto *rows = new CaptionedRows(fields, 0, 12, 10);
    rows->grid()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(fields);
    const auto popUp = [&](const QString &text) {
        auto *field = new QVPopUpButton(fields);
        sizeField(field);
        rows->addRow(caption(text, fields), field);
        return field;
    };
    const auto textField = [&](const QString &text) {
        auto *field = new QVTextField(fields);
        sizeField(field);
        rows->addRow(caption(text, fields), field);
        return field;
    };

    m_tempUnit = popUp(QStringLiteral("温度单位"));
    m_probeType = popUp(QStringLiteral("探头类型"));
    m_calibrationTemp = textField(QStringLiteral("温度校准"));
    m_calibrationHumi = textField(QStringLiteral("湿度校准"));
    m_stopByButton = popUp(QStringLiteral("按键停止"));
    m_usbStopButton = popUp(QStringLiteral("USB停止"));
    m_pdfLanguage = popUp(QStringLiteral("PDF语言"));
    m_temporaryPDF = popUp(QStringLiteral("临时PDF"));
    m_multiBoot = popUp(QStringLiteral("重复启动"));
    m_loopWhenFull = popUp(QStringLiteral("循环记录"));
    m_allowPause = popUp(QStringLiteral("允许暂停"));
    m_showTime = popUp(QStringLiteral("显示时间"));
    m_ledPopButton = popUp(QStringLiteral("LED闪烁"));
    m_recordMode = popUp(QStringLiteral("记录模式"));
    m_beamPopButton = popUp(QStringLiteral("蜂鸣器"));

    // Check boxes carry their caption as a label beside them: the page walk leaves the titles
    // of disabled buttons untranslated, and these are disabled for many models.
    const auto checkCaption = [&](QCheckBox *check, const QString &text) {
        auto *box = new QWidget(fields);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        check->setParent(box);
        row->addWidget(check);
        row->addWidget(caption(text, box));
        row->addStretch(1);
        return box;
    };
    m_setPassword = new QCheckBox(fields);
    m_password = new QVVerticalSecureTextField(fields);
    sizeField(m_password);
    rows->addRow(checkCaption(m_setPassword, QStringLiteral("启用密码")), m_password);
    m_csv = new QCheckBox(fields);
    rows->addRow(checkCaption(m_csv, QStringLiteral("CSV文件")), nullptr);

    // The model's own options two pairs to a line where they fit.
    m_hideContainerView = new QWidget(content);
    auto *model = m_modelRows = new CaptionedRows(m_hideContainerView, kModelCaptionWidth, 12, 6);
    model->grid()->setContentsMargins(0, 0, 0, 0);
    model->setPairsPerLine(2);
    const auto modelField = [&](const QString &text, QWidget *field) {
        sizeField(field, 120, 110);
        model->addRow(caption(text, m_hideContainerView), field);
    };
    m_recordNameTF = new QVTextField(m_hideContainerView);
    modelField(QStringLiteral("记录名称"), m_recordNameTF);
    m_backLight = new QVPopUpButton(m_hideContainerView);
    modelField(QStringLiteral("背光时间"), m_backLight);
    m_keyPromptTone = new QVPopUpButton(m_hideContainerView);
    modelField(QStringLiteral("按键提示音"), m_keyPromptTone);
    m_voiceAlarm = new QVPopUpButton(m_hideContainerView);
    modelField(QStringLiteral("报警提示音"), m_voiceAlarm);
    m_voiceAlarmInterval = new QVPopUpButton(m_hideContainerView);
    modelField(QStringLiteral("报警提示间隔"), m_voiceAlarmInterval);
    m_overrunInterval = new QVPopUpButton(m_hideContainerView);
    modelField(QStringLiteral("超限缩短间隔"), m_overrunInterval);
    column->addWidget(m_hideContainerView);
    column->addStretch(1);

    // clicked is emitted on a click and not by setChecked, so code that ticks the box must call
    // setPassowrdEnabled itself, as loadConfig and initCusView do.
    connect(m_setPassword, &QCheckBox::clicked, this, [this] { setPassowrdEnabled(); });
}

// Null while no device has been set. The setup methods reached from setDevice use the result
// unchecked, so they may run only once a device is stored.
DevicePtr QVUSBDeviceSettingMoreViewController::logger() const
{
    const QList<DevicePtr> devices = deviceList();
    return devices.isEmpty() ? DevicePtr() : devices.first();
}

// A null device is passed to the base class but leaves the controls as they were. The list must be
// set before initCusView, because logger() reads the device from it.
void QVUSBDeviceSettingMoreViewController::setDevice(DevicePtr device)
{
    QVDeviceSettingForm::setDevice(device);
    if (!device)
        return;
    setDeviceList({device});
    m_alarms->setDevice(device);
    initCusView();
    if (MyTool::isZI4Dad(*device))
        m_usbStopButton->setEnabled(false);
    FormFields::fitChoices(this);
}

// Runs the setup in its required order and then settles which controls are enabled. The last lines
// replace states that setupControllers, setupView and loadConfig gave the same controls on the
// way, so they must stay at the end.
void QVUSBDeviceSettingMoreViewController::initCusView()
{
    const DevicePtr device = logger();
    setupControllers();
    setupView();
    // setupView may have unticked the password box after loading; this clears the text that was
    // loaded with it.
    setPassowrdEnabled();
    const bool ledGeneration = device->config && device->config->protolVer == 3;
    m_ledPopButton->setEnabled(ledGeneration && device->isLedFlashing());
    m_probeType->setEnabled(device->isProbeTypeSet());
    m_showTime->setEnabled(device->isSupportShowTime() && !device->isDisposable());
    m_recordMode->setEnabled(device->isSupportRecordMode());
    m_multiBoot->setEnabled(device->isSupportMultiBoot() && !device->isDisposable());
    m_loopWhenFull->setEnabled(device->isSupportLoopWhenFull() && !device->isDisposable());
}

void QVUSBDeviceSettingMoreViewController::setupControllers()
{
    const DevicePtr device = logger();
    setupSharedControls();

    QList<DeviceDictEntry> displayTimes;
    // Each time is stored as seconds / 15: 15, 30, 45 and 60 give 1 to 4, and 225 gives 15 under
    // the title for permanent display. ZI4Dad models lack the 45 s entry, so 3 is not offered to
    // them.
    const QList<int> seconds = MyTool::isZI4Dad(*device) ? QList<int>{15, 30, 60, 225} : QList<int>{15, 30, 45, 60, 225};
    for (int value : seconds) {
        displayTimes.append({value == 225 ? QStringLiteral("一直显示") : QStringLiteral("%1S").arg(value), value / 15});
    }
    // Lists are complete before anything is loaded into them, so that a loaded value is
    // looked up in the list the model really offers.
    setDictOptionsWithArr(m_showTime, device->isRemoveShowTime() ? QList<DeviceDictEntry>{} : displayTimes);
    setDictOptions(m_backLight, QStringLiteral("BackLight"));
    setDictOptions(m_overrunInterval, QStringLiteral("OverrunIntervalLow"));
    setDictOptions(m_voiceAlarmInterval, QStringLiteral("AlarmInterval"));
    setDictOptions(m_voiceAlarm, QStringLiteral("AlarmTone"));
    setDictOptions(m_keyPromptTone, QStringLiteral("KeyPromptTone"));
    setDictOptions(m_ledPopButton, QStringLiteral("LedFlashing"));
    setDictOptions(m_usbStopButton, QStringLiteral("USBStop"));
    setDictOptionsWithArr(m_beamPopButton, QList<DeviceDictEntry>{{QStringLiteral("禁止"), 0}});
    m_beamPopButton->setEnabled(false);
    setDictOptions(m_pdfLanguage, device->isSupportOnlyChinesepdf() ? QStringLiteral("LanguageOnlyChinese")
                                                                    : QStringLiteral("Language"));
    for (QVPopUpButton *popUp : {m_allowPause, m_temporaryPDF, m_multiBoot, m_loopWhenFull})
        setDictOptions(popUp, QStringLiteral("DeviceSwitch"));
    setDictOptions(m_tempUnit, QStringLiteral("TempUnits"));
    setDictOptions(m_probeType, UsbModelTraits::hasModelContainer(*device) ? QStringLiteral("SensorTypeHDQ8A")
                                                                           : QStringLiteral("ProbeType"));
    // A provisional lock: loadConfig and initCusView open it again where the device lets its probe
    // type be set.
    m_probeType->setEnabled(false);
    if (device->isRemoveRecordMode())
        setDictOptionsWithArr(m_recordMode, QList<DeviceDictEntry>{});
    else
        setDictOptions(m_recordMode, QStringLiteral("RecordMode"));
    m_recordMode->setEnabled(false);
    setDictOptions(m_stopByButton, QStringLiteral("StopByKey"));
}

// Does nothing until a partner is linked; linkPartner then calls it again for a device set
// earlier, so the partner's pop-ups get their lists in either order.
void QVUSBDeviceSettingMoreViewController::setupSharedControls()
{
    if (!m_baseVC)
        return;
    LoadedOptions::fillNumbers(m_baseVC->delayH(), LoadedOptions::numbers(0, 24));
    LoadedOptions::fillNumbers(m_baseVC->delayM(), LoadedOptions::numbers(0, 59));
    LoadedOptions::fillNumbers(m_baseVC->delayS(), LoadedOptions::numbers(0, 50, 10));

    QComboBox *zones = m_baseVC->timeZone();
    // This can run again for another device or partner; without clearing, the names would pile up.
    zones->clear();
    const QStringList names = UsbTimeZone::zoneListNames();
    for (int index = 0; index < names.size(); ++index) {
        zones->addItem(names[index], index);
        // Labels only: the zone is chosen through the time-zone button.
        if (auto *items = qobject_cast<QStandardItemModel *>(zones->model()))
            items->item(index)->setFlags(Qt::NoItemFlags);
    }
}

// Sets the starting state by model, loads the config, then applies the limits of the model.
// Loading has to come before those limits: done last, it could tick a password or CSV switch that
// the model does not support.
void QVUSBDeviceSettingMoreViewController::setupView()
{
    const DevicePtr device = logger();
    const bool container = UsbModelTraits::hasModelContainer(*device);
    if (container)
        m_probeType->setEnabled(true);
    m_modelRows->setLeastHeight(container ? kModelContainerHeight : 0);
    m_hideContainerView->setVisible(container);
    for (QVPopUpButton *popUp : {m_backLight, m_overrunInterval, m_keyPromptTone, m_voiceAlarm, m_voiceAlarmInterval})
        popUp->setEnabled(container);
    // These models lack the block of own options but still have the two tones. loadConfig reads
    // the tones in D008 mode alone, so they are loaded here.
    if (!container && MyTool::isZI4Dad(*device)) {
        m_voiceAlarm->setEnabled(true);
        m_keyPromptTone->setEnabled(true);
        if (device->config && device->config->Alarmtone)
            LoadedOptions::selectLoaded(m_voiceAlarm, *device->config->Alarmtone);
        if (device->config && device->config->KeyTone)
            LoadedOptions::selectLoaded(m_keyPromptTone, *device->config->KeyTone);
    }
    m_loopWhenFull->setEnabled(!device->isDisposable());

    if (device->config)
        loadConfig(*device->config);

    if (device->isSupportPassowrd()) {
        m_setPassword->setEnabled(true);
    } else {
        m_setPassword->setChecked(false);
        m_setPassword->setEnabled(false);
        m_password->setEnabled(false);
    }
    if (!device->isSupportCSV()) {
        // An unticked box makes genConfig write 0, so an unsupported CSV switch is turned off even
        // if the loaded config had it on.
        m_csv->setChecked(false);
        m_csv->setEnabled(false);
    } else {
        m_csv->setEnabled(true);
    }
    if (!device->hasHumidity()) {
        m_calibrationHumi->setEnabled(false);
        // genConfig turns the emptied field into a humidity calibration of 0.
        m_calibrationHumi->clear();
    } else {
        m_calibrationHumi->setEnabled(true);
    }
    m_allowPause->setEnabled(true);
}

// Unticking erases the password, so ticking the box again starts from an empty field and no old
// password stays behind a switch that is off.
void QVUSBDeviceSettingMoreViewController::setPassowrdEnabled()
{
    if (m_setPassword->isChecked()) {
        m_password->setEnabled(true);
    } else {
        m_password->setEnabled(false);
        m_password->clear();
    }
}

// Links the basic form, replaces an earlier link or, for a null or different kind of partner,
// removes it, as qobject_cast then gives null. Linking may come before or after setDevice; in the
// latter case the tail of the method brings the new partner up to date.
void QVUSBDeviceSettingMoreViewController::linkPartner(QVDeviceSettingForm *partner)
{
    auto *base = qobject_cast<QVUSBDeviceSettingBaseViewController *>(partner);
    if (m_baseVC) {
        // Taken off first, since the early return below must leave the rows without callbacks when
        // no basic form is given.
        m_alarms->row(UsbAlarmLevel::H1).value->setEditCallback({});
        m_alarms->row(UsbAlarmLevel::L1).value->setEditCallback({});
    }
    m_baseVC = base;
    if (!m_baseVC)
        return;
    // The first limits mirror into the basic form's two fields at every change.
    m_alarms->row(UsbAlarmLevel::H1).value->setEditCallback([this](const QString &text) {
        if (m_baseVC)
            m_baseVC->highAlertTF()->setText(text);
    });
    m_alarms->row(UsbAlarmLevel::L1).value->setEditCallback([this](const QString &text) {
        if (m_baseVC)
            m_baseVC->lowAlertTF()->setText(text);
    });
    // The shared controls are this form's to fill: a device set before the pair was linked
    // reaches them now.
    const DevicePtr device = logger();
    if (!device)
        return;
    setupSharedControls();
    if (device->config)
        loadSharedControls(*device->config);
    // Filling and loading do not settle which shared controls are enabled; the basic form decides
    // that, so it is asked once the values are in.
    m_baseVC->setStartModeValue();
    // Text that was in the rows before linking did not pass through these callbacks, so each is
    // run once by hand. Both were set above, so neither is empty.
    m_alarms->row(UsbAlarmLevel::H1).value->editCallback()(m_alarms->row(UsbAlarmLevel::H1).value->text());
    m_alarms->row(UsbAlarmLevel::L1).value->editCallback()(m_alarms->row(UsbAlarmLevel::L1).value->text());
}

// The numbers are stored even without a partner, and genConfig writes them; only the button needs
// the basic form.
void QVUSBDeviceSettingMoreViewController::showZone(qint64 hourIndex, qint64 minutes, const QString &title)
{
    m_zoneSelectHours = hourIndex;
    m_zoneSelectMin = minutes;
    if (!m_baseVC)
        return;
    setButtonTitle(m_baseVC->timeZoneButton(), title);
    QPalette palette = m_baseVC->timeZoneButton()->palette();
    palette.setColor(QPalette::ButtonText, PZColorManager::sharedManager().mainTextColor());
    m_baseVC->timeZoneButton()->setPalette(palette);
}

void QVUSBDeviceSettingMoreViewController::timezoomClick()
{
    const UsbTimeZone::Picker &picker = UsbTimeZone::picker();
    if (!picker || !m_baseVC)
        return;
    // The picker may answer after the form is gone; the guarded pointer is then null and the
    // choice is dropped.
    QPointer<QVUSBDeviceSettingMoreViewController> self(this);
    picker(window(), m_baseVC->timeZoneButton()->text(), [self](const UsbTimeZone::Choice &choice) {
        if (self)
            self->applyTimeZoneChoice(choice);
    });
}

// Refuses a choice that lacks its text, hour index or minutes and keeps the former zone, so the
// stored pair is not half replaced.
void QVUSBDeviceSettingMoreViewController::applyTimeZoneChoice(const UsbTimeZone::Choice &choice)
{
    if (!TRWSafeMethod::checkValidString(choice.text) || !choice.hourIndex || !choice.minutes) {
        QVAlertWndController::showInfoMessage(localizedString(QStringLiteral("选择的时区解析异常,请重新选择")));
        return;
    }
    showZone(*choice.hourIndex, *choice.minutes, choice.text);
    // The start-time picker gets its offset from the same hour index and minutes that genConfig
    // writes, so both work with one zone.
    if (m_baseVC)
        m_baseVC->startTime()->setZoneOffset(UsbTimeZone::offsetSeconds(*choice.hourIndex, *choice.minutes));
}
