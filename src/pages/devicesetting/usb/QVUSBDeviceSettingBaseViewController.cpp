/*
 * Builds the basic form of a USB logger's settings and moves values between its controls and a
 * DeviceConfig. setDevice fills the pop-ups, then loadConfig shows stored values; genConfig writes
 * the form back, and checkConfig reports the first rule it breaks. Two radio buttons choose
 * between an interval set by hand and one looked up in LogCycleTable by days. Either way the
 * interval pop-ups hold the result, so other methods read the interval there. The partner form
 * from linkPartner receives the temperature limits and handles the time-zone button; until it is
 * linked, those steps do nothing.
 */
#include "pages/devicesetting/usb/QVUSBDeviceSettingBaseViewController.h"

#include "devices/DeviceConfig.h"
#include "devices/MyTool.h"
#include "foundation/NotificationCenter.h"
#include "foundation/QVUserManager.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/devicesetting/usb/HorizontalSwipeFilter.h"
#include "pages/devicesetting/usb/LoadedOptions.h"
#include "pages/devicesetting/usb/LogCycleTable.h"
#include "pages/devicesetting/usb/QVUSBDeviceSettingMoreViewController.h"
#include "pages/devicesetting/usb/UsbAlarmLevels.h"
#include "pages/devicesetting/usb/UsbFormLayout.h"
#include "pages/devicesetting/usb/UsbTextRules.h"
#include "pages/devicesetting/usb/ZonedDateTimeEdit.h"
#include "toolkit/CaptionedRows.h"
#include "toolkit/FormFields.h"
#include "toolkit/PopUpOptions.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTextField.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

namespace {

// Name of the notification that makes the form look again at whether the local time zone is
// followed.
const QString kSyncLocalTimeZone = QStringLiteral("isSyncLocalTimeZone");

constexpr int kUsbBasicTimedStart = 2;
constexpr int kDelayedStart = 1;
} // namespace

// One key for all loggers: daylightSavingChanged writes under it and loadConfig reads it for a
// logger without a choice of its own.
const QString &QVUSBDeviceSettingBaseViewController::daylightSavingKey()
{
    static const QString key = QStringLiteral("QVSupportDST_");
    return key;
}

QVUSBDeviceSettingBaseViewController::QVUSBDeviceSettingBaseViewController(QWidget *parent)
    : QVDeviceSettingForm(parent)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    setTitle(QStringLiteral("基本设置"));
    buildControls();
    // The fields exist only after buildControls, so the callbacks are attached here. An edit of
    // either limit passes both on to the partner form.
    m_highAlertTF->setEditCallback([this](const QString &) { updateAlertStatus(); });
    m_lowAlertTF->setEditCallback([this](const QString &) { updateAlertStatus(); });
    NotificationCenter::sharedInstance().observe(kSyncLocalTimeZone, this,
                                                 [this](const Notification &) { syncTimeZoneChanged(); });
}

QVUSBDeviceSettingBaseViewController::~QVUSBDeviceSettingBaseViewController()
{
    // The observer's callback captures this and must not outlive the form.
    NotificationCenter::sharedInstance().removeObserver(this);
}

void QVUSBDeviceSettingBaseViewController::buildControls()
{
    using UsbFormLayout::caption;
    using UsbFormLayout::sizeField;
    // The form scrolls up and down where the window is low or its rows go under their
    // captions.
    QWidget *content = FormFields::makeVerticalScroll(this);
    m_rows = new CaptionedRows(content, UsbFormLayout::kCaptionWidth, 12, 12);
    m_rows->grid()->setContentsMargins(24, 20, 24, 20);

    // The mode buttons carry their captions as labels: the page walk leaves the titles of
    // disabled buttons untranslated, and the ZI-4 Dad's log-cycle button is disabled.
    m_radio1 = new QRadioButton(content);
    m_radio2 = new QRadioButton(content);
    // Puts each radio button into a box of its own. Qt makes radio buttons exclusive only among
    // siblings, so these two do not switch each other off; selectMode does that by hand.
    const auto radioCaption = [&](QRadioButton *radio, const QString &text) {
        auto *box = new QWidget(content);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        radio->setParent(box);
        row->addWidget(radio);
        row->addWidget(caption(text, box));
        row->addStretch(1);
        return box;
    };
    // Hours, minutes and seconds side by side, each with its unit.
    const auto timeParts = [&](QWidget *box, std::initializer_list<std::pair<QVPopUpButton *, const char *>> parts) {
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        for (auto [popUp, unit] : parts) {
            sizeField(popUp, UsbFormLayout::kTimePartWidth, UsbFormLayout::kTimePartMinimumWidth);
            popUp->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            row->addWidget(popUp);
            row->addWidget(caption(QString::fromUtf8(unit), box));
        }
        row->addStretch(1);
    };

    auto *interval = new QWidget(content);
    m_intervalH = new QVPopUpButton(interval);
    m_intervalM = new QVPopUpButton(interval);
    m_intervalS = new QVPopUpButton(interval);
    timeParts(interval, {{m_intervalH, "时"}, {m_intervalM, "分"}, {m_intervalS, "秒"}});
    m_rows->addRow(radioCaption(m_radio1, QStringLiteral("记录间隔")), interval);

    // Shows how long the logger can record at the chosen interval. selectInterval computes the
    // text, so the field is read-only.
    m_logCycleLabel = new QVTextField(content);
    m_logCycleLabel->setReadOnly(true);
    sizeField(m_logCycleLabel, 240, 150);
    m_logCycleCaption = caption(QStringLiteral("记录时长"), content);
    m_rows->addRow(m_logCycleCaption, m_logCycleLabel);

    auto *cycle = new QWidget(content);
    m_logCycleDay = new QVPopUpButton(cycle);
    sizeField(m_logCycleDay, 100, 80);
    m_logCycleDayLabel = caption(QStringLiteral("天"), cycle);
    auto *cycleRow = new QHBoxLayout(cycle);
    cycleRow->setContentsMargins(0, 0, 0, 0);
    cycleRow->addWidget(m_logCycleDay);
    cycleRow->addWidget(m_logCycleDayLabel);
    cycleRow->addStretch(1);
    m_rows->addRow(radioCaption(m_radio2, QStringLiteral("记录周期")), cycle);

    m_startMode = new QVPopUpButton(content);
    sizeField(m_startMode);
    m_rows->addRow(caption(QStringLiteral("启动方式"), content), m_startMode);

    // The delay and the start time are rows of their own, shown or hidden with their
    // captions as the start mode asks.
    m_delayBox = new QWidget(content);
    m_delayH = new QVPopUpButton(m_delayBox);
    m_delayM = new QVPopUpButton(m_delayBox);
    m_delayS = new QVPopUpButton(m_delayBox);
    timeParts(m_delayBox, {{m_delayH, "时"}, {m_delayM, "分"}, {m_delayS, "秒"}});
    m_rows->addRow(caption(QStringLiteral("延时启动"), content), m_delayBox);

    m_startTimeBox = new QWidget(content);
    auto *start = new QHBoxLayout(m_startTimeBox);
    start->setContentsMargins(0, 0, 0, 0);
    m_startTime = new ZonedDateTimeEdit(m_startTimeBox);
    sizeField(m_startTime, UsbFormLayout::kFieldWidth, 170);
    start->addWidget(m_startTime);
    start->addStretch(1);
    m_rows->addRow(caption(QStringLiteral("启动时间"), content), m_startTimeBox);

    m_timeZone = new QVPopUpButton(content);
    m_timeZone->hide(); // its rows are labels only: the zone is chosen through the button
    m_timeZoneButton = new QPushButton(content);
    sizeField(m_timeZoneButton);
    m_rows->addRow(caption(QStringLiteral("时区"), content), m_timeZoneButton);

    m_tripNo = new QVTextField(content);
    sizeField(m_tripNo);
    m_rows->addRow(caption(QStringLiteral("行程编码"), content), m_tripNo);
    m_tripDesc = new QVTextField(content);
    sizeField(m_tripDesc, 300, 150);
    m_rows->addRow(caption(QStringLiteral("行程描述"), content), m_tripDesc);

    m_daylightSaving = new QVPopUpButton(content);
    sizeField(m_daylightSaving);
    m_daylightSavingTF = caption(QStringLiteral("夏令时"), content);
    m_rows->addRow(m_daylightSavingTF, m_daylightSaving);

    m_highAlertTF = new QVTextField(content);
    sizeField(m_highAlertTF);
    m_rows->addRow(caption(QStringLiteral("温度上限"), content), m_highAlertTF);
    m_lowAlertTF = new QVTextField(content);
    sizeField(m_lowAlertTF);
    m_rows->addRow(caption(QStringLiteral("温度下限"), content), m_lowAlertTF);

    connect(m_radio1, &QRadioButton::clicked, this, [this] { selectMode(m_radio1); });
    connect(m_radio2, &QRadioButton::clicked, this, [this] { selectMode(m_radio2); });
    // activated is emitted for the user's choices only. Filling the pop-ups or selecting loaded
    // values in code therefore does not run these handlers, and such code calls them itself where
    // it needs their effect.
    for (QVPopUpButton *popUp : {m_intervalH, m_intervalM, m_intervalS, m_logCycleDay})
        connect(popUp, &QComboBox::activated, this, [this] { selectInterval(); });
    connect(m_startMode, &QComboBox::activated, this, [this] { setStartModeValue(); });
    connect(m_delayH, &QComboBox::activated, this, [this] { hourSelectionChanged(); });
    connect(m_daylightSaving, &QComboBox::activated, this, [this] { daylightSavingChanged(); });
    connect(m_timeZoneButton, &QPushButton::clicked, this, [this] { timezoomClick(); });
    // Must stay at the end: the filter is installed on the widgets that exist now, and one created
    // later would not be covered.
    HorizontalSwipeFilter::install(this);
}

// Takes the first device of the list as the measure and gives 0 when there is none, a capacity
// that LogCycleTable does not know.
qint64 QVUSBDeviceSettingBaseViewController::deviceCapacity() const
{
    const QList<DevicePtr> devices = deviceList();
    return devices.isEmpty() || !devices.first() ? 0 : devices.first()->deviceCapaticy();
}

// Adds the three pop-ups up in seconds: 1 hour, 30 minutes and 10 seconds give 5410.
qint64 QVUSBDeviceSettingBaseViewController::intervalSeconds() const
{
    return qint64(getSelectOption(m_intervalH)) * 3600 + getSelectOption(m_intervalM) * 60 + getSelectOption(m_intervalS);
}

// Prepares the form for a logger. The order matters: the number lists must be filled before
// loadConfig, because selectLoaded leaves a pop-up without items empty and the loaded value would
// be lost. A null device reaches the base class but leaves the controls as they are.
void QVUSBDeviceSettingBaseViewController::setDevice(DevicePtr device)
{
    QVDeviceSettingForm::setDevice(device);
    if (!device)
        return;
    setDeviceList({device});

    LoadedOptions::fillNumbers(m_intervalH, LoadedOptions::numbers(0, 24));
    LoadedOptions::fillNumbers(m_intervalM, LoadedOptions::numbers(0, 59));
    LoadedOptions::fillNumbers(m_intervalS, LoadedOptions::numbers(0, 50, 10));
    LoadedOptions::fillNumbers(m_logCycleDay, LogCycleTable::days());
    // Checking the button in code emits no clicked signal, so selectMode is called as well. It has
    // to find the button checked, otherwise it would only check it and return.
    m_radio1->setChecked(true);
    selectMode(m_radio1);
    setDictOptions(m_startMode, QStringLiteral("StartType"));
    setDictOptions(m_daylightSaving, QStringLiteral("DaylightSaving"));

    syncTimeZoneChanged();
    if (device->config)
        loadConfig(*device->config);

    // The ZI-4 Dad keeps a fixed interval table of its own: no log-cycle choice.
    const bool zi4Dad = MyTool::isZI4Dad(*device);
    m_radio2->setEnabled(!zi4Dad);
    // Comes last, when the regular options and the extra items for loaded values are all in the
    // pop-ups.
    FormFields::fitChoices(this);
}

// Shows the values a configuration holds; an absent interval, zone, trip text or start mode leaves
// its control untouched. setDevice has switched to interval mode before calling it.
void QVUSBDeviceSettingBaseViewController::loadConfig(const DeviceConfig &config)
{
    if (config.Interval) {
        const qint64 seconds = *config.Interval;
        // 5405 seconds split into 1 hour, 30 minutes and 5 seconds. The seconds list has steps of
        // 10 only, so the 5 appears as an extra item and intervalSeconds still gives 5405.
        LoadedOptions::selectLoaded(m_intervalH, seconds / 3600);
        LoadedOptions::selectLoaded(m_intervalM, seconds % 3600 / 60);
        LoadedOptions::selectLoaded(m_intervalS, seconds % 60);
        // In interval mode this only refreshes the recording time. In log-cycle mode it would
        // replace the interval just loaded by the one from the table.
        selectInterval();
    }
    if (config.TimeZone)
        m_startTime->setZoneOffset(config.timeZoneOffsetSeconds().value_or(0));
    if (config.TravelNum)
        m_tripNo->setText(*config.TravelNum);
    if (config.TravelDesc)
        m_tripDesc->setText(*config.TravelDesc);
    if (config.StartMode) {
        // Only a timed start with a stored time shows that time; in the other cases the field
        // starts from the current time.
        m_startTime->setInstant(*config.StartMode == kUsbBasicTimedStart && config.StartTime ? *config.StartTime : m_clock());
        LoadedOptions::selectLoaded(m_startMode, *config.StartMode);
    }
    m_lowAlertTF->setEnabled(true);
    m_highAlertTF->setEnabled(true);
    // Follows the selection of the start mode because it reads the mode back from the pop-up to
    // show and enable the matching row.
    setStartModeValue();

    // The daylight-saving choice is one setting for every logger: a logger that holds none
    // shows the one chosen last.
    if (const DevicePtr logger = device(); logger && logger->config) {
        if (!logger->config->DaylightSaving) {
            const QVariant stored = QSettings().value(daylightSavingKey());
            // The remembered choice is written into the logger's own configuration, not just
            // shown. With nothing stored the field stays absent and the pop-up gets 0.
            if (stored.isValid())
                logger->config->DaylightSaving = stored.toLongLong();
        }
        LoadedOptions::selectLoaded(m_daylightSaving, logger->config->DaylightSaving.value_or(0));
    }
}

// Switches between the interval set by hand and the log cycle, and unchecks the other button. The
// interval pop-ups are locked in log-cycle mode but stay visible, since they show the interval
// from the table.
void QVUSBDeviceSettingBaseViewController::selectMode(QRadioButton *sender)
{
    // A click on the button that is already chosen toggles it off, as it has no siblings in its
    // box. It is checked again here, and the mode stays as it was.
    if (!sender->isChecked()) {
        sender->setChecked(true);
        return;
    }
    const bool intervalMode = sender == m_radio1;
    (intervalMode ? m_radio2 : m_radio1)->setChecked(false);
    for (QVPopUpButton *popUp : {m_intervalH, m_intervalM, m_intervalS})
        popUp->setEnabled(intervalMode);
    m_logCycleDay->setVisible(!intervalMode);
    m_logCycleDayLabel->setVisible(!intervalMode);
    // Nor an empty line under the radio where the field stands under its caption.
    m_logCycleDay->parentWidget()->setVisible(!intervalMode);
    m_rows->setRowVisible(m_logCycleLabel, intervalMode);
    // Must follow the change of both buttons, because selectInterval decides by the state of
    // m_radio1.
    selectInterval();
}

// Brings the dependent side up to date: the recording time from the interval in interval mode, the
// interval from the number of days in log-cycle mode.
void QVUSBDeviceSettingBaseViewController::selectInterval()
{
    if (m_radio1->isChecked()) {
        // A number of records spans one interval less than its count. 16000 records at 60 seconds
        // last 15999 * 60 = 959940 seconds, shown as "11D 2H 39M 0S".
        m_logCycleLabel->setText(LogCycleTable::formatTime((deviceCapacity() - 1) * intervalSeconds()));
        return;
    }
    // A capacity of 16000 with 30 days selects 0 hours, 3 minutes and 0 seconds. Without a table
    // entry all three become 0, which firstFailure refuses as an interval of 0.
    const std::optional<LogCycleTable::Entry> entry = LogCycleTable::lookup(deviceCapacity(), getSelectOption(m_logCycleDay));
    LoadedOptions::selectLoaded(m_intervalH, 0);
    LoadedOptions::selectLoaded(m_intervalS, 0);
    LoadedOptions::selectLoaded(m_intervalM, entry ? entry->intervalMinutes : 0);
}

// Locks the controls of all start modes first, then opens those of the selected one. A mode that
// is neither delayed nor timed thus shows the delay row, but locked.
void QVUSBDeviceSettingBaseViewController::setStartModeValue()
{
    for (QWidget *control : {static_cast<QWidget *>(m_startTime), static_cast<QWidget *>(m_delayH),
                             static_cast<QWidget *>(m_delayM), static_cast<QWidget *>(m_delayS)})
        control->setEnabled(false);
    const int mode = getSelectOption(m_startMode);
    m_rows->setRowVisible(m_startTimeBox, mode == kUsbBasicTimedStart);
    m_rows->setRowVisible(m_delayBox, mode != kUsbBasicTimedStart);
    if (mode == kDelayedStart) {
        // Has to come before lockDelayAtFullDay, which frees the minutes and seconds only if the
        // hours are enabled.
        m_delayH->setEnabled(true);
        lockDelayAtFullDay(false);
    } else if (mode == kUsbBasicTimedStart) {
        m_startTime->setEnabled(true);
    }
}

// Reached only through the user's choice of an hour, which is why it may clear the minutes and
// seconds.
void QVUSBDeviceSettingBaseViewController::hourSelectionChanged()
{
    lockDelayAtFullDay(true);
}

void QVUSBDeviceSettingBaseViewController::lockDelayAtFullDay(bool clearRest)
{
    // The longest start delay is 24 hours exactly. Only the user's choice of 24 hours clears
    // the minutes and seconds: a delay loaded from a logger is written back as it was.
    const bool fullDay = getSelectOption(m_delayH) == 24;
    if (fullDay && clearRest) {
        LoadedOptions::selectLoaded(m_delayM, 0);
        LoadedOptions::selectLoaded(m_delayS, 0);
    }
    const bool editable = m_delayH->isEnabled() && !fullDay;
    m_delayM->setEnabled(editable);
    m_delayS->setEnabled(editable);
}

void QVUSBDeviceSettingBaseViewController::daylightSavingChanged()
{
    QSettings settings;
    settings.setValue(daylightSavingKey(), getSelectOption(m_daylightSaving));
    // Writes the setting to permanent storage at once instead of leaving that to Qt's own timing.
    settings.sync();
}

// Locks the daylight-saving choice and its caption while the local time zone is followed.
// setDevice calls it for the initial state, the notification for later changes.
void QVUSBDeviceSettingBaseViewController::syncTimeZoneChanged()
{
    const bool sync = QVUserManager::shareInstance()->isSyncLocalTimeZone();
    m_daylightSaving->setEnabled(!sync);
    m_daylightSavingTF->setEnabled(!sync);
}

// Carries the two temperature limits over to the alarm rows of the partner form. Two empty limits
// switch its alarms off; as soon as one has text, the multi-level alarm is chosen and both texts
// are copied, an empty one included.
void QVUSBDeviceSettingBaseViewController::updateAlertStatus()
{
    if (!m_moreVC)
        return;
    UsbAlarmLevels *alarms = m_moreVC->alarms();
    const QString high = m_highAlertTF->text();
    const QString low = m_lowAlertTF->text();
    if (high.isEmpty() && low.isEmpty()) {
        alarms->alarmNo()->setChecked(true);
        alarms->setAlarm();
        return;
    }
    alarms->alarmMuli()->setChecked(true);
    // setAlarm is called after the mode button is checked, and the H1 row is switched on after
    // that, before it gets its text.
    alarms->setAlarm();
    const UsbAlarmLevels::Row &h1 = alarms->row(UsbAlarmLevel::H1);
    h1.check->setChecked(true);
    alarms->setAlarmOn(h1.check);
    // Programmatic texts do not call the advanced fields' callbacks: no echo back here.
    h1.value->setText(high);
    alarms->row(UsbAlarmLevel::L1).value->setText(low);
}

void QVUSBDeviceSettingBaseViewController::timezoomClick()
{
    if (m_moreVC)
        m_moreVC->timezoomClick();
}

// Writes the form into the configuration without checking it; the limits on texts, interval and
// start time are tested in firstFailure.
void QVUSBDeviceSettingBaseViewController::genConfig(DeviceConfig &config)
{
    config.Interval = intervalSeconds();
    config.TravelNum = m_tripNo->text();
    config.TravelDesc = m_tripDesc->text();
    if (m_radio2->isChecked()) {
        const std::optional<LogCycleTable::Entry> entry = LogCycleTable::lookup(deviceCapacity(), getSelectOption(m_logCycleDay));
        // The log cycle stores the record count of the table, 14401 for a capacity of 16000 and 30
        // days, and interval mode the full capacity. Without a table entry the field is cleared.
        config.Capaticy = entry ? DeviceConfig::Integer(entry->count) : std::nullopt;
    } else {
        config.Capaticy = deviceCapacity();
    }
    const int mode = getSelectOption(m_startMode);
    config.StartMode = mode;
    // No delay applies to these two modes, so it is reset in the pop-ups too and the form agrees
    // with what is written.
    if (mode == 0 || mode == kUsbBasicTimedStart) {
        for (QVPopUpButton *popUp : {m_delayH, m_delayM, m_delayS})
            LoadedOptions::selectLoaded(popUp, 0);
        config.StartDelay = 0;
    }
}

// Tests the rules in a fixed order and returns the translated message of the first one broken, or
// nothing when all hold. It shows nothing itself; checkConfig does that, so the user sees one
// message at a time.
std::optional<QString> QVUSBDeviceSettingBaseViewController::firstFailure() const
{
    if (!UsbTextRules::fitsTripNumber(m_tripNo->text()))
        return localizedString(QStringLiteral("行程编码长度不能大于7"));
    if (!UsbTextRules::fitsTripDescription(m_tripDesc->text()))
        return localizedString(QStringLiteral("行程描述长度不能大于99"));
    if (UsbTextRules::hasForbiddenText(m_tripDesc->text()))
        return localizedString(QStringLiteral("行程描述不能输入非法字符"));
    // Also catches a log cycle without a table entry, for which selectInterval has set the
    // interval to 0.
    if (intervalSeconds() == 0)
        return localizedString(QStringLiteral("记录间隔不能为0"));
    if (getSelectOption(m_startMode) == kUsbBasicTimedStart) {
        // The division drops the fraction: 59.9 seconds ahead count as 59 and are refused, exactly
        // 60 pass. A time in the past gives a negative number, or 0, and is refused too.
        const qint64 ahead = m_clock().msecsTo(m_startTime->instant()) / 1000;
        if (ahead < 60)
            return localizedString(QStringLiteral("启动时间必须晚于当前时间一分钟"));
    }
    return std::nullopt;
}

bool QVUSBDeviceSettingBaseViewController::checkConfig()
{
    const std::optional<QString> failure = firstFailure();
    if (failure)
        QVAlertWndController::showInfoMessage(*failure);
    return !failure;
}

void QVUSBDeviceSettingBaseViewController::linkPartner(QVDeviceSettingForm *partner)
{
    // The cast gives null for a form of another type, and the methods that use m_moreVC test it
    // first.
    m_moreVC = qobject_cast<QVUSBDeviceSettingMoreViewController *>(partner);
}

// Applies a preset whose interval and delays are in minutes: an interval of 90 becomes 1 hour and
// 30 minutes. It always ends in interval mode with a delayed start.
void QVUSBDeviceSettingBaseViewController::applicationCategoryConfig(const UsbPresetValues &preset)
{
    LoadedOptions::selectLoaded(m_intervalH, preset.interval / 60);
    LoadedOptions::selectLoaded(m_intervalM, preset.interval % 60);
    LoadedOptions::selectLoaded(m_intervalS, 0);
    m_radio1->setChecked(true);
    // Called after the new interval is selected, so that the recording time it shows belongs to
    // that interval.
    selectMode(m_radio1);

    LoadedOptions::selectLoaded(m_startMode, kDelayedStart);
    LoadedOptions::selectLoaded(m_delayH, preset.startDelay / 60);
    LoadedOptions::selectLoaded(m_delayM, preset.startDelay % 60);
    LoadedOptions::selectLoaded(m_delayS, 0);
    // Needs the delay in place: a preset of 1440 minutes selects 24 hours, and the minutes and
    // seconds are then locked.
    setStartModeValue();

    if (m_moreVC) {
        UsbAlarmLevels *alarms = m_moreVC->alarms();
        // The high and the low alarm row get the same delay.
        for (UsbAlarmLevel level : {UsbAlarmLevel::H1, UsbAlarmLevel::L1}) {
            const UsbAlarmLevels::Row &row = alarms->row(level);
            LoadedOptions::selectLoaded(row.hours, preset.alarmDelay / 60);
            LoadedOptions::selectLoaded(row.minutes, preset.alarmDelay % 60);
            LoadedOptions::selectLoaded(row.seconds, 0);
        }
    }
    m_highAlertTF->setText(QString::number(preset.upperLimit));
    m_lowAlertTF->setText(QString::number(preset.lowerLimit));
    // Called once both limits are set, so the partner form receives them as a pair.
    updateAlertStatus();
}
