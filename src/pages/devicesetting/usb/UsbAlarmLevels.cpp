/*
 * Shows the alarm levels as a table with one row each and moves them between the controls and a
 * DeviceConfig. One static table ties each level to its caption and config fields, so loading and
 * writing are loops over the levels. setAlarm applies the choice between no alarm and multiple
 * alarms, and setAlarmOn then keeps ticks, enabled states and values consistent; the loaders call
 * them explicitly, since setting a control from code does not emit clicked. writeLevels and
 * fillCheckInput read the rows back. The device given to setDevice decides which levels are
 * usable, and the table rearranges itself when its width, font or language changes.
 */
#include "pages/devicesetting/usb/UsbAlarmLevels.h"

#include "devices/DeviceConfig.h"
#include "devices/MyTool.h"
#include "devices/codecs/NumberBytes.h"
#include "pages/devicesetting/usb/LoadedOptions.h"
#include "pages/devicesetting/usb/UsbFormLayout.h"
#include "toolkit/PopUpOptions.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTextField.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QResizeEvent>

#include <cmath>

namespace {

using Level = UsbAlarmLevel;

// Pointers to members let one loop reach a different config field for each level. The entries must
// stay in the enum's order, or one level's limit would be loaded and written as another's.
struct LevelFields
{
    const char *caption;
    DeviceConfig::Decimal DeviceConfig::*limit;
    DeviceConfig::Integer DeviceConfig::*type;
    DeviceConfig::Integer DeviceConfig::*delay;
};

// By levelIndex.
const LevelFields kFields[7] = {
    {"高于1", &DeviceConfig::TempAlarmHigh1, &DeviceConfig::TH1Type, &DeviceConfig::TempAlarmHighDelay1},
    {"高于2", &DeviceConfig::TempAlarmHigh2, &DeviceConfig::TH2Type, &DeviceConfig::TempAlarmHighDelay2},
    {"高于3", &DeviceConfig::TempAlarmHigh3, &DeviceConfig::TH3Type, &DeviceConfig::TempAlarmHighDelay3},
    {"低于1", &DeviceConfig::TempAlarmLow1, &DeviceConfig::TL1Type, &DeviceConfig::TempAlarmLowDelay1},
    {"低于2", &DeviceConfig::TempAlarmLow2, &DeviceConfig::TL2Type, &DeviceConfig::TempAlarmLowDelay2},
    {"湿度高于1", &DeviceConfig::HumiAlarmHigh, &DeviceConfig::HHType, &DeviceConfig::HumiAlarmHighDelay},
    {"湿度低于1", &DeviceConfig::HumiAlarmLow, &DeviceConfig::HLType, &DeviceConfig::HumiAlarmLowDelay},
};

const LevelFields &fieldsOf(Level level)
{
    return kFields[levelIndex(level)];
}

// The screen order: upper levels from the highest down, then the lower ones, then humidity.
constexpr std::array<Level, 7> kScreenOrder{Level::H3, Level::H2, Level::H1, Level::L1, Level::L2, Level::HH, Level::HL};

} // namespace

UsbAlarmLevels::UsbAlarmLevels(QWidget *parent)
    : QWidget(parent)
{
    m_grid = new QGridLayout(this);
    // The table takes the width it is given, also below what one line a level needs: that
    // is when each level takes three lines.
    m_grid->setSizeConstraint(QLayout::SetNoConstraint);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(8);

    m_alarmNo = new QRadioButton(QStringLiteral("不报警"), this);
    m_alarmMuli = new QRadioButton(QStringLiteral("多级报警"), this);
    auto *choice = new QHBoxLayout;
    choice->addWidget(m_alarmNo);
    choice->addWidget(m_alarmMuli);
    choice->addStretch(1);
    m_grid->addLayout(choice, 0, 0, 1, 7);

    for (const char *header : {"报警等级", "报警类型", "报警值", "时", "分", "秒"})
        m_headers.append(UsbFormLayout::caption(QString::fromUtf8(header), this));
    // Rows are created in screen order because Qt's default tab order follows creation; they are
    // still stored by levelIndex.
    for (Level level : kScreenOrder)
        buildRow(level);
    // Column 7 holds nothing and takes the spare width, which keeps the fields together on the
    // left.
    m_grid->setColumnStretch(7, 1);
    place(false);

    connect(m_alarmNo, &QRadioButton::clicked, this, [this] { setAlarm(); });
    connect(m_alarmMuli, &QRadioButton::clicked, this, [this] { setAlarm(); });
}

void UsbAlarmLevels::buildRow(Level level)
{
    Row &row = m_rows[size_t(levelIndex(level))];
    // The level's name is a label of its own: the page walk leaves the titles of disabled
    // buttons untranslated, and most rows start disabled.
    row.check = new QCheckBox(this);
    row.caption = UsbFormLayout::caption(QString::fromUtf8(fieldsOf(level).caption), this);
    row.type = new QVPopUpButton(this);
    row.value = new QVTextField(this);
    row.hours = new QVPopUpButton(this);
    row.minutes = new QVPopUpButton(this);
    row.seconds = new QVPopUpButton(this);
    for (QWidget *field : {static_cast<QWidget *>(row.type), static_cast<QWidget *>(row.value),
                           static_cast<QWidget *>(row.hours), static_cast<QWidget *>(row.minutes),
                           static_cast<QWidget *>(row.seconds)}) {
        const int width = field == row.value ? 64 : (field == row.type ? 76 : 52);
        UsbFormLayout::sizeField(field, width, width);
    }
    // The handler needs to know which box was clicked, because setAlarmOn copies its state to the
    // paired level.
    QCheckBox *check = row.check;
    connect(check, &QCheckBox::clicked, this, [this, check] { setAlarmOn(check); });
}

void UsbAlarmLevels::place(bool narrow)
{
    QList<QWidget *> widgets = m_headers;
    for (const Row &row : m_rows)
        widgets << row.check << row.caption << row.type << row.value << row.hours << row.minutes << row.seconds;
    // removeWidget only takes a widget out of the grid; it stays a child of the table and keeps
    // its contents.
    for (QWidget *widget : std::as_const(widgets))
        m_grid->removeWidget(widget);

    if (!narrow) {
        // One line a level, under one line of headers.
        m_grid->addWidget(m_headers[0], 1, 0, 1, 2);
        // The first header spans the check box and name columns, so header n sits in column n + 1:
        // header 1 over the type in column 2, header 5 over the seconds in column 6.
        for (int column = 1; column < m_headers.size(); ++column)
            m_grid->addWidget(m_headers[column], 1, column + 1);
        int line = 2;
        for (Level level : kScreenOrder) {
            const Row &row = m_rows[size_t(levelIndex(level))];
            int column = 0;
            for (QWidget *widget : {static_cast<QWidget *>(row.check), static_cast<QWidget *>(row.caption),
                                    static_cast<QWidget *>(row.type), static_cast<QWidget *>(row.value),
                                    static_cast<QWidget *>(row.hours), static_cast<QWidget *>(row.minutes),
                                    static_cast<QWidget *>(row.seconds)})
                m_grid->addWidget(widget, line, column++);
            ++line;
        }
    } else {
        // Three lines a level: its name, then type and limit, then the delay; the headers
        // take the same three lines.
        const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
        m_grid->addWidget(m_headers[0], 1, 0, 1, 4, left);
        m_grid->addWidget(m_headers[1], 2, 1, left);
        m_grid->addWidget(m_headers[2], 2, 2, left);
        m_grid->addWidget(m_headers[3], 3, 1, left);
        m_grid->addWidget(m_headers[4], 3, 2, left);
        m_grid->addWidget(m_headers[5], 3, 3, left);
        int line = 4;
        for (Level level : kScreenOrder) {
            const Row &row = m_rows[size_t(levelIndex(level))];
            m_grid->addWidget(row.check, line, 0);
            // The name spans six columns so that a long one does not set the width of the type
            // column alone.
            m_grid->addWidget(row.caption, line++, 1, 1, 6, left);
            m_grid->addWidget(row.type, line, 1, left);
            m_grid->addWidget(row.value, line++, 2, left);
            m_grid->addWidget(row.hours, line, 1, left);
            m_grid->addWidget(row.minutes, line, 2, left);
            m_grid->addWidget(row.seconds, line++, 3, left);
        }
    }
    m_narrow = narrow;
    updateGeometry();
}

void UsbAlarmLevels::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fit();
}

// A new language or font changes the width the texts need without a resize, so the fit is measured
// again.
void UsbAlarmLevels::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange)
        fit();
}

void UsbAlarmLevels::fit()
{
    // One line a level where it fits, else three; whether it fits is measured in the wide
    // arrangement, whose width the texts decide.
    if (m_narrow) {
        place(false);
        // Drops the grid's cached sizes, so the minimum below belongs to the wide arrangement.
        m_grid->invalidate();
    }
    // If one line a level needs 520 and the table has 480, it goes narrow; an exact fit stays
    // wide.
    const bool narrow = m_grid->minimumSize().width() > width();
    if (narrow)
        place(true);
}

void UsbAlarmLevels::setDevice(DevicePtr device)
{
    m_device = std::move(device);
    for (const Row &row : m_rows) {
        setDictOptions(row.type, QStringLiteral("AlarmType"));
        // One hour short of a day: a level's delay stays below 24 hours.
        LoadedOptions::fillNumbers(row.hours, LoadedOptions::numbers(0, 23));
        LoadedOptions::fillNumbers(row.minutes, LoadedOptions::numbers(0, 59));
        LoadedOptions::fillNumbers(row.seconds, LoadedOptions::numbers(0, 50, 10));
    }
}

// The check box is left out on purpose: a row that is switched off must still be able to be
// ticked.
void UsbAlarmLevels::setRowEnabled(const Row &row, bool enabled)
{
    row.type->setEnabled(enabled);
    row.value->setEnabled(enabled);
    row.hours->setEnabled(enabled);
    row.minutes->setEnabled(enabled);
    row.seconds->setEnabled(enabled);
}

void UsbAlarmLevels::setAlarm()
{
    if (m_alarmNo->isChecked()) {
        m_alarmMuli->setChecked(false);
        // Forgetting the loaded types means that a later switch back to multiple alarms writes the
        // default types.
        m_loadedTempType.reset();
        m_loadedHumiType.reset();
        for (const Row &row : m_rows) {
            row.check->setChecked(false);
            row.check->setEnabled(false);
            setRowEnabled(row, false);
        }
        // With every box unticked, this clears the limits and returns the pop-ups to option 0.
        setAlarmOn(nullptr);
        return;
    }
    if (!m_alarmMuli->isChecked())
        return;
    m_alarmNo->setChecked(false);
    const bool humidity = m_device && m_device->hasHumidity() && m_device->config
                       && m_device->config->mode.value_or(0) != DeviceConfig::ModeD008;
    // Only the first levels are opened here; H2, H3 and L2 open in setAlarmOn once the level
    // before them is ticked.
    row(Level::H1).check->setEnabled(true);
    row(Level::L1).check->setEnabled(true);
    for (Level level : {Level::HH, Level::HL}) {
        const Row &humidityRow = row(level);
        humidityRow.check->setEnabled(humidity);
        if (!humidity) {
            humidityRow.check->setChecked(false);
            humidityRow.value->clear();
            setRowEnabled(humidityRow, false);
        }
    }
}

// The steps build on each other: pairs first, then dependent levels, then the model's
// restrictions, and last the fields of each row. A null sender matches no box, so the pairing is
// skipped and the rest is just refreshed.
void UsbAlarmLevels::setAlarmOn(QCheckBox *sender)
{
    const auto couple = [&](Level from, Level to) {
        if (sender == row(from).check)
            row(to).check->setChecked(row(from).check->isChecked());
    };
    couple(Level::H1, Level::L1);
    couple(Level::L1, Level::H1);
    couple(Level::HH, Level::HL);
    couple(Level::HL, Level::HH);

    const auto cascade = [&](Level from, Level to) {
        QCheckBox *next = row(to).check;
        if (row(from).check->isChecked()) {
            next->setEnabled(true);
        } else {
            next->setChecked(false);
            next->setEnabled(false);
        }
    };
    // H1 to H2 must come before H2 to H3: unticking H1 unticks H2, and the last call then sees
    // that and unticks H3 in the same pass.
    cascade(Level::H1, Level::H2);
    cascade(Level::L1, Level::L2);
    cascade(Level::H2, Level::H3);

    // Has to follow the cascade, which may just have enabled these boxes. Only the box is
    // disabled; a tick already there stays.
    if (m_device && MyTool::isZI4Dad(*m_device)) {
        for (Level level : {Level::H3, Level::H2, Level::L2})
            row(level).check->setEnabled(false);
    }
    if (m_device && !MyTool::supportHumidity(*m_device)) {
        row(Level::HH).check->setEnabled(false);
        row(Level::HL).check->setEnabled(false);
    }

    for (Level level : kUsbAlarmLevels) {
        const Row &levelRow = row(level);
        const bool on = levelRow.check->isChecked();
        setRowEnabled(levelRow, on);
        if (on)
            continue;
        // Unticking discards the limit, so ticking the level again starts from an empty field. The
        // callback is run by hand with the new text, and may be unset.
        levelRow.value->clear();
        if (levelRow.value->editCallback())
            levelRow.value->editCallback()(QString());
        for (QVPopUpButton *popUp : {levelRow.type, levelRow.hours, levelRow.minutes, levelRow.seconds})
            LoadedOptions::selectLoaded(popUp, 0);
    }
}

void UsbAlarmLevels::loadLevels(DeviceConfig &config)
{
    if (config.TempAlarmType == 2) {
        m_alarmMuli->setChecked(true);
        setAlarm();
    }
    // Copied before limitSentinel() is called, so the sentinel is worked out on a config carrying
    // the device's protocol version. The caller's config is changed by this.
    if (m_device && m_device->config)
        config.protolVer = m_device->config->protolVer;
    const double sentinel = config.limitSentinel();
    for (Level level : kUsbAlarmLevels) {
        const LevelFields &fields = fieldsOf(level);
        const DeviceConfig::Decimal &limit = config.*fields.limit;
        // A level the config says nothing about keeps its row as it is.
        if (!limit)
            continue;
        const Row &levelRow = row(level);
        // Sign and fraction are ignored, so one test covers unused upper and lower levels: were
        // the sentinel 100, both -100 and 100.4 would match.
        if (std::abs(std::trunc(*limit)) == sentinel) {
            levelRow.check->setChecked(false);
            continue;
        }
        levelRow.check->setChecked(true);
        const QString text = QString::number(*limit, 'g', QLocale::FloatingPointShortest);
        levelRow.value->setText(text);
        if (levelRow.value->editCallback())
            levelRow.value->editCallback()(text);
        if (const DeviceConfig::Integer &type = config.*fields.type)
            LoadedOptions::selectLoaded(levelRow.type, *type);
        if (const DeviceConfig::Integer &delay = config.*fields.delay) {
            // A delay of 5420 seconds gives 1 hour, (5420 - 3600) / 60 = 30 minutes and 5420 % 60
            // = 20 seconds.
            const qint64 hours = *delay / 3600;
            LoadedOptions::selectLoaded(levelRow.hours, hours);
            LoadedOptions::selectLoaded(levelRow.minutes, (*delay - hours * 3600) / 60);
            LoadedOptions::selectLoaded(levelRow.seconds, *delay % 60);
        }
    }
    // Brings the rows in line with the loaded ticks; an H2 loaded while H1 is unused is unticked
    // again here.
    setAlarmOn(nullptr);
}

void UsbAlarmLevels::loadChoice(const DeviceConfig &config)
{
    if (config.TempAlarmType) {
        // Every type from 1 up shows as multiple alarms, so the exact number is remembered for
        // writeLevels: a loaded 1 is written back as 1, not as the default 2.
        const bool multiple = *config.TempAlarmType >= 1;
        (multiple ? m_alarmMuli : m_alarmNo)->setChecked(true);
        m_loadedTempType = multiple ? config.TempAlarmType : std::nullopt;
        m_loadedHumiType = multiple ? config.HumiAlarmType : std::nullopt;
    }
    setAlarm();
}

// The device's own values come first; the config's sentinel, negative for lower levels, serves
// only when no device is set.
double UsbAlarmLevels::unusedLimit(Level level, const DeviceConfig &config) const
{
    if (m_device)
        return isUpperLevel(level) ? m_device->alarmNoMax() : m_device->alarmNoMin();
    return isUpperLevel(level) ? config.limitSentinel() : -config.limitSentinel();
}

void UsbAlarmLevels::writeLevels(DeviceConfig &config) const
{
    const bool multiple = m_alarmMuli->isChecked();
    config.TempAlarmType = multiple ? m_loadedTempType.value_or(2) : 0;
    config.HumiAlarmType = multiple ? m_loadedHumiType.value_or(1) : 0;
    for (Level level : kUsbAlarmLevels) {
        const LevelFields &fields = fieldsOf(level);
        const Row &levelRow = row(level);
        if (multiple && levelRow.check->isChecked()) {
            // The limit is narrowed to single precision before it is stored; a text without a
            // number is written as 0.
            config.*fields.limit = NumberBytes::singleToDecimal(float(UsbAdvancedChecks::leadingNumber(levelRow.value->text())));
            config.*fields.type = getSelectOption(levelRow.type);
            // Option numbers count as the amounts themselves: 1 hour, 30 minutes and 20 seconds
            // give 3600 + 1800 + 20 = 5420.
            config.*fields.delay = qint64(getSelectOption(levelRow.hours)) * 3600 + getSelectOption(levelRow.minutes) * 60
                                 + getSelectOption(levelRow.seconds);
        } else {
            // Unused levels are overwritten too, so no earlier limit, type or delay survives in
            // the config.
            config.*fields.limit = unusedLimit(level, config);
            config.*fields.type = 0;
            config.*fields.delay = 0;
        }
    }
}

void UsbAlarmLevels::fillCheckInput(UsbAdvancedCheckInput &input) const
{
    input.multipleAlarms = m_alarmMuli->isChecked();
    for (Level level : kUsbAlarmLevels) {
        UsbAdvancedCheckInput::Level &entry = input.levels[size_t(levelIndex(level))];
        entry.checked = row(level).check->isChecked();
        entry.text = row(level).value->text();
    }
    // Without a device the input keeps the range it came with, which is 0 to 0 in a fresh one.
    if (m_device) {
        input.tempMax = m_device->tempMax();
        input.tempMin = m_device->tempMin();
    }
}
