/*
 * Draws the first page of the data report by moving one SummaryCursor down a fixed grid of label
 * and value columns. draw fills the cursor from the input and runs the device blocks, the alarm
 * blocks and the footer. The usbForm flag chooses between two layouts of the device part, and the
 * marks follow either one. Blocks pass on their position only through y, so the order of calls
 * decides where everything lands.
 */
#include "reports/pdf/PdfSummaryPage.h"

#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/DeviceDict.h"
#include "devices/MyTool.h"
#include "devices/codecs/DurationText.h"
#include "foundation/PlainText.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "reports/common/ReportValues.h"
#include "reports/pdf/PdfSummaryBlocks.h"

#include <QFontMetricsF>

#include <cmath>

using Colors = PdfCanvas::Colors;

namespace {

DeviceDict &dict()
{
    return *DeviceDict::sharedInstance();
}

QString modelName(const Device &device, const DeviceConfig &config)
{
    // An unset deviceProperties counts as 0. Values below 2 show the device's own name, the others
    // the customized model, which stays blank when unset rather than falling back to the name.
    if (config.deviceProperties.value_or(0) < 2)
        return device.deviceName().value_or(QString());
    return config.customizedProductModel.value_or(QString());
}

QString recordDateText(const DeviceDataRecordList &records, bool first)
{
    // constFirst and constLast need a non-empty list, so a device without records gives an empty
    // text.
    if (records.isEmpty())
        return {};
    const DeviceDataRecord &r = first ? records.constFirst() : records.constLast();
    return r.date ? format(*r.date) : QString();
}

void drawTitle(SummaryCursor &c)
{
    c.canvas.drawText(localizedString(QStringLiteral("数据报告")), Colors::blue(), 24, QPointF(100, 780));
    const QString created = ReportValues::creationLine(format(c.context.creationTime));
    c.canvas.drawText(created, Colors::blue(), 10, QPointF(c.context.spanishPortugueseLayout ? 290 : 240, 780));
}

void drawUsbDeviceBlock(SummaryCursor &c)
{
    const DeviceConfig &config = c.config;
    const qreal v = c.context.languageZh ? 420 : 410;
    c.label(localizedString(QStringLiteral("设备型号:")), 70);
    c.value(modelName(c.device, config), 180);
    c.label(localizedString(QStringLiteral("探头类型:")), 310);
    c.value(ReportValues::probeText(c.device), v);

    c.y -= 12;
    c.label(localizedString(QStringLiteral("序列号:")), 70);
    c.value(config.Serial.value_or(QString()), 180);
    c.label(localizedString(QStringLiteral("固件版本:")), 310);
    c.value(ReportValues::firmwareText(config), v);

    // Only this model has the third row: starting at 738, the block ends at 714 instead of 726.
    // The trip block steps on from y, so it needs no case of its own.
    if (MyTool::isHDQ6GPro(c.device)) {
        c.y -= 12;
        // A configured capacity of zero counts as unset, and the device's own figure is printed
        // instead.
        const qint64 capacity = config.Capaticy.value_or(0) != 0 ? *config.Capaticy : c.device.deviceCapaticy();
        c.label(localizedString(QStringLiteral("总空间:")), 70);
        c.value(QString::number(qint32(capacity)), 180);
    }
}

void drawUsbTripAndConfiguration(SummaryCursor &c)
{
    const DeviceConfig &config = c.config;
    const qreal v = c.context.languageZh ? 420 : 410;
    // The trip values start further right in this layout and the wrap width shrinks to match: 530
    // - 165 = 365 instead of 530 - 140 = 390.
    const qreal xt = c.context.spanishPortugueseLayout ? 165 : 140;

    c.y -= 20;
    c.band(localizedString(QStringLiteral("行程描述")));
    c.y -= 12;
    c.label(localizedString(QStringLiteral("行程编码:")), 70);
    // Trip texts are typed by people: a character that is not seen shows as its code.
    c.value(PlainText::shown(config.TravelNum.value_or(QString())), xt);
    c.label(localizedString(QStringLiteral("配置编码:")), 310);
    c.value(config.ConfigureCode.value_or(QString()), v);

    c.y -= 12;
    c.label(localizedString(QStringLiteral("行程描述:")), 70);
    // The description wraps within the page's right margin at x 530 and moves everything
    // below by its height; an empty one still takes its row.
    const qreal width = 530 - xt;
    qreal h = c.canvas.drawTextDownwards(PlainText::shownLines(config.TravelDesc.value_or(QString())), width, 8, xt, c.y);
    h = std::max(h, c.canvas.measureWrapped(QStringLiteral(" "), 8, width, 1000));
    // y is an int, so the cast drops the fraction. That shifts the next band slightly down, away
    // from the text: with y 600 and h 9.5, 600 - 19.5 = 580.5 becomes 580.
    c.y = int(c.y - (10 + h));

    c.band(localizedString(QStringLiteral("配置信息")));
    c.y -= 12;
    const bool pro = MyTool::isHDQ6GPro(c.device);
    c.label(localizedString(QStringLiteral("启动模式:")), 70);
    c.value(dict().getStartType(ReportValues::optionCode(config.StartMode)), 180);
    c.label(localizedString(QStringLiteral("记录间隔:")), 310);
    c.value(DurationText::formatInterval(config.Interval), 420);

    c.y -= 12;
    c.label(localizedString(QStringLiteral("启动延时:")), 70);
    c.value(DurationText::formatDelay(config.StartDelay), 180);
    // Both branches fill the same right-hand cell, here and again on the time zone row, so the
    // block has the same height for either kind of device.
    if (pro) {
        c.label(localizedString(QStringLiteral("超限后间隔缩短")), 310);
        c.value(localizedString(dict().getDeviceSwitch(ReportValues::optionCode(config.IntervalShortened))), 420);
    } else {
        c.label(localizedString(QStringLiteral("循环记录:")), 310);
        c.value(dict().getDeviceSwitch(ReportValues::optionCode(config.LoopWhenFull)), 420);
    }

    c.y -= 12;
    c.label(localizedString(QStringLiteral("时区:")), 70);
    c.value(ReportValues::zoneText(config.TimeZone, config.TimeZoneMin), 180);
    if (pro) {
        c.label(localizedString(QStringLiteral("存储方式:")), 310);
        c.value(localizedString(dict().getStorageModeUSB(ReportValues::optionCode(config.StorageModeUSB))), 420);
    } else {
        c.label(localizedString(QStringLiteral("停止模式:")), 310);
        c.value(ReportValues::stopText(config), 420);
    }
}

void drawSerialBlocks(SummaryCursor &c)
{
    const DeviceConfig &config = c.config;
    // Writes two label and value pairs on the current row and leaves y alone, so each further row
    // needs its own step of 12 first.
    const auto row = [&](const QString &leftLabel, const QString &leftValue, const QString &rightLabel,
                         const QString &rightValue) {
        c.label(leftLabel, 70);
        c.value(leftValue, 180);
        c.label(rightLabel, 310);
        c.value(rightValue, 420);
    };
    row(localizedString(QStringLiteral("设备型号:")), c.device.deviceName().value_or(QString()),
        localizedString(QStringLiteral("记录间隔:")), DurationText::formatInterval(config.Interval));
    c.y -= 12;
    row(localizedString(QStringLiteral("总空间:")), QString::number(c.device.deviceCapaticy()),
        localizedString(QStringLiteral("按键停止:")), dict().getComDeviceSwitch(ReportValues::optionCode(config.AllowPause)));
    c.y -= 12;
    // The start time is the date of the first record the device holds, not a configuration field.
    // It reads RecordList rather than the input's records, so a filtered export does not change
    // it.
    row(localizedString(QStringLiteral("启动时间:")), recordDateText(c.device.RecordList, true),
        localizedString(QStringLiteral("温度单位:")), dict().getComTempUnits(ReportValues::optionCode(config.TempUnits)));
    c.y -= 12;
    row(localizedString(QStringLiteral("存储方式:")), dict().getStorageMode(ReportValues::optionCode(config.StorageMode)),
        localizedString(QStringLiteral("报警音:")), dict().getAlarmTone(ReportValues::optionCode(config.Alarmtone)));
    c.y -= 12;
    row(localizedString(QStringLiteral("提示音设置:")), dict().getComDeviceSwitch(ReportValues::optionCode(config.KeyTone)),
        localizedString(QStringLiteral("间隔缩短:")), dict().getComDeviceSwitch(ReportValues::optionCode(config.IntervalShortened)));

    c.y -= 20;
    c.band(localizedString(QStringLiteral("行程描述")));
    c.y -= 12;
    c.label(localizedString(QStringLiteral("序列号:")), 70);
    c.value(config.Serial.value_or(QString()), 180);
    c.y -= 12;
    c.label(localizedString(QStringLiteral("行程描述:")), 70);
    c.value(PlainText::shown(config.TravelDesc.value_or(QString())), 180);
}

void drawMarks(SummaryCursor &c)
{
    c.y -= 20;
    c.band(localizedString(QStringLiteral("标记时间")));
    c.y -= 12;
    const DeviceDataRecordList &marks = c.device.TagRecordList;
    if (marks.isEmpty()) {
        c.label(ReportValues::notAvailable(), 70);
        return;
    }
    const bool secondChannel = c.rules.secondTemperature || MyTool::supportHumidity(c.device);
    int i = 0;
    for (const DeviceDataRecord &mark : marks) {
        const QString text = ReportValues::markLine(i + 1, mark.date ? format(*mark.date) : QString(), mark, c.rules,
                                                    c.unit, secondChannel);
        // Three marks share a row, at x 70, 230 and 390. The fifth mark has i = 4, so it stands at
        // 70 + 1 * 160 = 230 on the second row. y steps down after each third mark, which means
        // three marks already leave it one row below them.
        c.canvas.drawText(text, Colors::green(), 7, QPointF(70 + (i % 3) * 160, c.y));
        ++i;
        if (i % 3 == 0)
            c.y -= 12;
    }
}

} // namespace

void drawSummaryDeviceBlocks(SummaryCursor &c)
{
    drawTitle(c);
    c.y = 750;
    c.band(localizedString(QStringLiteral("设备信息")));
    c.y = 738;
    if (c.usbForm) {
        drawUsbDeviceBlock(c);
        drawUsbTripAndConfiguration(c);
    } else {
        drawSerialBlocks(c);
    }
    drawMarks(c);
}

void PdfSummaryPage::draw(PdfCanvas &canvas, const PdfPageContext &context, const Input &input)
{
    const Device &device = input.device;
    // The values follow the order of the fields in SummaryCursor, so a new field there must be
    // matched here; y is left out and starts at its default. device.config is dereferenced
    // unchecked: the caller must pass a device that has one.
    SummaryCursor cursor{canvas,
                         context,
                         input,
                         device,
                         *device.config,
                         ReportValues::temperatureUnit(*device.config),
                         ReportValues::SampleRules::forDevice(device),
                         ReportValues::isUsbFamily(device)};
    // The device blocks run first because the alarm blocks continue from the y they leave behind.
    drawSummaryDeviceBlocks(cursor);
    drawSummaryAlarmBlocks(cursor);
    PdfPageFrame::drawFooter(canvas, context, 1);
}
