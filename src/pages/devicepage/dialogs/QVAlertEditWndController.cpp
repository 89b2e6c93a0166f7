/*
 * Shows a modal form of alarm limits for one logger and hands back an edited copy of it. The
 * constructor takes the copy, so neither typing nor saving touches the limits of the logger passed
 * in. On load the rows are built, filled from the copy's config and then switched on or off;
 * saving checks the texts, writes them into the config and runs the save callback. The serial and
 * the USB layout share the same row names, and configField decides which config field a row stands
 * for, so filling and saving always agree.
 */
#include "pages/devicepage/dialogs/QVAlertEditWndController.h"

#include "toolkit/ButtonTitle.h"
#include "toolkit/OMBFontManeger.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVTextField.h"
#include "devices/DeviceConfig.h"
#include "devices/DeviceDict.h"
#include "devices/MyTool.h"
#include "devices/codecs/NumberBytes.h"
#include "devices/com/ComDevice.h"
#include "devices/comToUsb/ComToUsbDevice.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QCheckBox>
#include <QGridLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAlertEditWidth = 460;
constexpr int kAlertEditRowHeight = 44;
constexpr int kBodyMargin = 20;
// Title line and top line above the body, bottom line and button row below it.
constexpr int kFrameHeight = 55 + 81;

// A missing sensor type counts as 0 and so as no second temperature probe. The answer selects both
// the row titles and the rule set used when saving.
bool secondProbeIsTemperature(const DeviceConfig &config)
{
    const qint64 sensor = config.sensorType.value_or(0);
    return sensor == 21 || sensor == 23 || sensor == 25;
}

// A copy of the logger for display: its own parameter set (the whole of it, live fields
// included), the same records, no transport.
DevicePtr displayCopy(const DevicePtr &device)
{
    // Both the logger and its copy need a config here, because the assignment below goes through
    // both pointers.
    DevicePtr copy = device->copy();
    *copy->config = *device->config;
    // Record copies leave out the missing-probe flag that the tables and the graph read.
    copy->RecordList = device->RecordList;
    copy->TagRecordList = device->TagRecordList;
    return copy;
}

// The detour through float decides the rounding: 0.15 is just under its decimal value as a double
// and would print as 0.1, but just over it as a float, so it prints as 0.2.
QString alertEditLimitText(double limit)
{
    return QString::number(double(float(limit)), 'f', 1);
}

} // namespace

// The layout is chosen from the copy, so copy() has to keep the logger's class, and m_device has
// to be declared before m_serial. Bridged serial loggers get the serial layout too. Without a
// device a plain Device stands in, which gets the USB layout.
QVAlertEditWndController::QVAlertEditWndController(const DevicePtr &device, SaveCallback saveCallback, QWidget *parent)
    : QVDialogWindowController(parent)
    , m_device(device ? displayCopy(device) : std::make_shared<Device>())
    , m_saveCallback(std::move(saveCallback))
    , m_serial(dynamic_cast<const ComDevice *>(m_device.get()) || dynamic_cast<const ComToUsbDevice *>(m_device.get()))
{
    setDialogTitle(u"阈值编辑"_s);
    setCancelTitle(u"取消"_s);
    setDefineTitle(u"保存"_s);
    setDefineClickCallback([this] { save(); });
    // Validation keeps the dialog open; save() closes it once the input is accepted.
    setAutoCloseWithDefineButton(false);
}

// The editor lives on the stack and is gone once showDialogWindow returns. The callback runs
// before that and may keep the DevicePtr it is given, but nothing that belongs to the dialog.
void QVAlertEditWndController::showWithDevice(const DevicePtr &device, SaveCallback saveCallback)
{
    QVAlertEditWndController editor(device, std::move(saveCallback));
    editor.showDialogWindow();
}

bool QVAlertEditWndController::isLimitOn(const DeviceConfig &config, const std::optional<double> &limit)
{
    if (!limit || !std::isfinite(*limit))
        return false;
    // Truncation makes the comparison work on whole degrees. With a sentinel of 1000, for
    // instance, 999.9 becomes 999 and is on, while -1000.4 becomes -1000 and is off.
    return std::fabs(std::trunc(*limit)) < config.limitSentinel();
}

// Gives the display order from top to bottom. Filling, switching and saving loop over this list as
// well, so a row left out here is never read or written.
QList<QVAlertEditWndController::Row> QVAlertEditWndController::rowsInOrder() const
{
    if (m_serial)
        return {H3, H2, H1, L1};
    return {H1, H2, H3, L1, L2, HH, HL};
}

std::optional<double> &QVAlertEditWndController::configField(Row row) const
{
    DeviceConfig &c = *m_device->config;
    // For serial loggers the row names do not match the fields: H3 and H2 are the high and low
    // limit of the first probe, H1 and L1 those of the second, kept in the humidity fields even
    // when that probe measures temperature.
    if (m_serial) {
        switch (row) {
        case H3: return c.TempAlarmHigh1;
        case H2: return c.TempAlarmLow1;
        case H1: return c.HumiAlarmHigh;
        case L1: return c.HumiAlarmLow;
        default: break;
        }
    }
    switch (row) {
    case H1: return c.TempAlarmHigh1;
    case H2: return c.TempAlarmHigh2;
    case H3: return c.TempAlarmHigh3;
    case L1: return c.TempAlarmLow1;
    case L2: return c.TempAlarmLow2;
    case HH: return c.HumiAlarmHigh;
    case HL: break;
    case RowCount: break;
    }
    return c.HumiAlarmLow;
}

void QVAlertEditWndController::buildRows()
{
    QWidget *body = bodyView();
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(kBodyMargin + 10, kBodyMargin, kBodyMargin + 10, kBodyMargin);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    const QFont font = OMBFontManeger::sharedInstance().fontPingfangRegular14();
    // All rows get their widgets, including those the serial layout hides, so no entry of the two
    // arrays is left without one. The body owns them.
    for (int row = 0; row < RowCount; ++row) {
        auto *box = new QCheckBox(body);
        box->setFont(font);
        auto *field = new QVTextField(body);
        field->setFixedHeight(32);
        m_boxes[size_t(row)] = box;
        m_fields[size_t(row)] = field;
    }

    const bool secondTemperature = secondProbeIsTemperature(*m_device->config);
    if (m_serial) {
        setButtonTitle(m_boxes[H3], localizedString(u"高于1(温度)"_s));
        setButtonTitle(m_boxes[H2], localizedString(u"低于1(温度)"_s));
        setButtonTitle(m_boxes[H1], secondTemperature ? localizedString(u"高于1(温度)"_s)
                                                      : localizedString(u"高于1(湿度)"_s));
        setButtonTitle(m_boxes[L1], secondTemperature ? localizedString(u"低于1(温度)"_s)
                                                      : localizedString(u"低于1(湿度)"_s));
        for (Row hidden : {L2, HH, HL}) {
            m_boxes[hidden]->hide();
            m_fields[hidden]->hide();
        }
    } else {
        setButtonTitle(m_boxes[H1], localizedString(u"温度高于1"_s));
        setButtonTitle(m_boxes[H2], localizedString(u"温度高于2"_s));
        setButtonTitle(m_boxes[H3], localizedString(u"温度高于3"_s));
        setButtonTitle(m_boxes[L1], localizedString(u"温度低于1"_s));
        setButtonTitle(m_boxes[L2], localizedString(u"温度低于2"_s));
        setButtonTitle(m_boxes[HH], localizedString(u"湿度高于1"_s));
        setButtonTitle(m_boxes[HL], localizedString(u"湿度低于1"_s));
    }
    const QList<Row> order = rowsInOrder();
    for (qsizetype line = 0; line < order.size(); ++line) {
        grid->addWidget(m_boxes[order[line]], int(line), 0);
        grid->addWidget(m_fields[order[line]], int(line), 1);
    }
    grid->setColumnStretch(1, 1);
    // Seven USB rows give a height of 136 + 40 + 308 = 484, four serial rows 136 + 40 + 176 = 352.
    resize(kAlertEditWidth, kFrameHeight + 2 * kBodyMargin + int(order.size()) * kAlertEditRowHeight);
}

void QVAlertEditWndController::windowDidLoad()
{
    QVDialogWindowController::windowDidLoad();
    buildRows();
    const DeviceConfig &config = *m_device->config;
    for (Row row : rowsInOrder()) {
        const std::optional<double> &limit = configField(row);
        if (isLimitOn(config, limit)) {
            m_boxes[row]->setChecked(true);
            m_fields[row]->setText(alertEditLimitText(*limit));
            if (const auto callback = m_fields[row]->editCallback())
                callback(m_fields[row]->text());
        } else {
            m_boxes[row]->setChecked(false);
        }
    }
    // Has to come after the filling loop, since it works from the boxes as just checked.
    setAlarmOn();
}

void QVAlertEditWndController::setAlarmOn()
{
    // A higher step needs the one before it. H2 is settled before H3 is tested, so with H1 off and
    // the other two on, both are cleared in one pass; testing H3 first would leave it checked.
    if (!m_serial) {
        if (!m_boxes[H1]->isChecked())
            m_boxes[H2]->setChecked(false);
        if (!m_boxes[L1]->isChecked())
            m_boxes[L2]->setChecked(false);
        if (!m_boxes[H2]->isChecked())
            m_boxes[H3]->setChecked(false);
    }
    for (Row row : rowsInOrder()) {
        const bool on = m_boxes[row]->isChecked();
        QVTextField *field = m_fields[row];
        field->setEnabled(on);
        if (!on) {
            field->clear();
            if (const auto callback = field->editCallback())
                callback(QString());
        }
        // The boxes are locked whether on or off: the user can change the value of an active
        // limit, but not switch a limit on or off.
        m_boxes[row]->setEnabled(false);
    }
}

ThresholdRow QVAlertEditWndController::formRow(Row row) const
{
    return {m_boxes[row]->isChecked(), m_fields[row]->text()};
}

std::optional<QString> QVAlertEditWndController::checkErrorString() const
{
    const DeviceConfig &config = *m_device->config;
    if (m_serial) {
        // A second temperature probe takes precedence over humidity support, as both would use the
        // same two rows.
        SerialSecondPair second = SerialSecondPair::None;
        if (secondProbeIsTemperature(config))
            second = SerialSecondPair::Temperature;
        else if (MyTool::supportHumidity(*m_device))
            second = SerialSecondPair::Humidity;
        return serialThresholdError({formRow(H3), formRow(H2), formRow(H1), formRow(L1)},
                                    config.TempUnits.value_or(0) == 49, second);
    }
    ThresholdRange range;
    range.min = float(m_device->tempMin());
    range.max = float(m_device->tempMax());
    const qint64 units = config.TempUnits.value_or(0);
    // The logger's range is converted from Celsius to Fahrenheit so that it compares with the
    // typed values: -40 to 85 becomes -40 to 185.
    if (units == 1) {
        range.min = range.min * 1.8f + 32.0f;
        range.max = range.max * 1.8f + 32.0f;
    }
    range.unit = DeviceDict::sharedInstance()->getTempUnits(qint32(units));
    const UsbThresholdForm form{formRow(H1), formRow(H2), formRow(H3), formRow(L1),
                                formRow(L2), formRow(HH), formRow(HL)};
    return usbThresholdError(form, range);
}

// Runs only after checkErrorString has found nothing to object to. Rows that are off are skipped,
// so their fields keep the value they had, a sentinel included.
void QVAlertEditWndController::getConfig()
{
    for (Row row : rowsInOrder()) {
        if (m_boxes[row]->isChecked())
            configField(row) = NumberBytes::singleToDecimal(ThresholdInput::value(m_fields[row]->text()));
    }
}

void QVAlertEditWndController::save()
{
    if (const std::optional<QString> error = checkErrorString()) {
        QVAlertWndController::showInfoMessage(*error);
        return;
    }
    getConfig();
    // The dialog closes before the callback runs, yet m_saveCallback and m_device are still read
    // afterwards, so the editor object has to outlive its window.
    windowModelClose();
    if (m_saveCallback)
        m_saveCallback(m_device);
}
