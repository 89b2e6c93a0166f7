/*
 * Writes the top of the data sheet: four merged rows, then a block of settings that differs
 * between the USB family and the serial loggers. The cursor `R` holds the current row. The small
 * cell helpers write at `R` without moving it, and the blocks step it themselves, so two pairs can
 * share a row and a forgotten step would write over the previous line. The final cursor is
 * returned so that the next table can carry on below.
 */
#include "reports/xlsx/ReportHead.h"

#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/DeviceDict.h"
#include "devices/codecs/DurationText.h"
#include "foundation/PlainText.h"
#include "foundation/i18n/LocalizedStringManager.h"

using namespace Qt::StringLiterals;
namespace Values = ReportValues;

namespace {

using namespace SheetColumn;

// Holds only references and is used as a temporary for a single `write`, so its arguments need to
// live no longer than that call.
class HeadWriter
{
public:
    HeadWriter(XlsxSheet &sheet, const ReportFormats &formats, const ReadingFacts &facts, const DisplayDates &dates)
        : s(sheet)
        , f(formats)
        , facts(facts)
        , c(facts.config)
        , dict(*DeviceDict::sharedInstance())
        , dates(dates)
    {
    }

    lxw_row_t write()
    {
        s.merge(0, A, E, localizedString(u"数据报告"_s), f.title);
        s.merge(1, A, E, Values::creationLine(dates.text(QDateTime::currentDateTime())), f.creation);
        // An empty merged row that separates the title from the device section.
        s.merge(2, A, E, QString(), f.section);
        s.merge(3, A, E, localizedString(u"设备信息"_s), f.section);
        R = 4;
        if (facts.usb)
            usbBlock();
        else
            serialBlock();
        // The meaning of this row depends on the path taken. After a list of marks it is the first
        // free row; after a serial block, or with no marks, it is the last row written. A serial
        // block starts at row 4 and returns 11.
        return R;
    }

private:
    // Takes two neighbouring cells, `col` and the one after it. Called with A and then D, it puts
    // two pairs on one row with C left empty between them.
    void pair(lxw_col_t col, const QString &label, const QString &value)
    {
        s.text(R, col, label, f.body);
        s.text(R, col + 1, value, f.body);
    }
    void section(const QString &heading) { s.merge(R, A, E, heading, f.section); }
    // A label in A and its value across B:E.
    void wide(const QString &label, const QString &value)
    {
        s.text(R, A, label, f.body);
        s.merge(R, B, E, value, f.body);
    }

    void usbBlock()
    {
        pair(A, localizedString(u"设备型号"_s), facts.device.deviceName().value_or(QString()));
        pair(D, localizedString(u"探头类型"_s), Values::probeText(facts.device));
        ++R;
        pair(A, localizedString(u"序列号"_s), c.Serial.value_or(QString()));
        pair(D, localizedString(u"固件版本"_s), Values::firmwareText(c));
        // The extra line moves everything below it down by one: the marks start at row 15 for this
        // model and at row 14 for the others.
        if (facts.pro) {
            ++R;
            pair(A, localizedString(u"总空间"_s), QString::number(facts.device.deviceCapaticy()));
        }
        ++R;
        section(localizedString(u"行程描述"_s));
        ++R;
        wide(localizedString(u"行程编码"_s), PlainText::shown(c.TravelNum.value_or(QString())));
        ++R;
        wide(localizedString(u"行程描述"_s), PlainText::shownLines(c.TravelDesc.value_or(QString())));
        ++R;
        section(localizedString(u"配置信息"_s));
        ++R;
        pair(A, localizedString(u"启动模式"_s), dict.getStartType(Values::optionCode(c.StartMode)));
        pair(D, localizedString(u"记录间隔"_s), DurationText::formatInterval(c.Interval));
        ++R;
        pair(A, localizedString(u"启动延时"_s), DurationText::formatDelay(c.StartDelay));
        // Both branches fill the same cells, so the choice of setting does not change the row
        // count. The same holds for the storage or stop mode two steps below.
        if (facts.pro)
            pair(D, localizedString(u"超限后间隔缩短"_s), dict.getDeviceSwitch(Values::optionCode(c.IntervalShortened)));
        else
            pair(D, localizedString(u"循环记录"_s), dict.getDeviceSwitch(Values::optionCode(c.LoopWhenFull)));
        ++R;
        pair(A, localizedString(u"时区"_s), Values::zoneText(c.TimeZone, c.TimeZoneMin));
        if (facts.pro)
            pair(D, localizedString(u"存储方式"_s), dict.getStorageModeUSB(Values::optionCode(c.StorageModeUSB)));
        else
            pair(D, localizedString(u"停止模式"_s), Values::stopText(c));
        ++R;
        section(localizedString(u"标记时间"_s));
        ++R;
        markLines();
    }

    // Each mark becomes one text in column A, numbered from 1. Three marks starting at row 14 fill
    // rows 14 to 16 and leave `R` at 17. With no marks a single not-available line is written and
    // `R` stays on it.
    void markLines()
    {
        const DeviceDataRecordList &marks = facts.device.TagRecordList;
        if (marks.isEmpty()) {
            s.text(R, A, Values::notAvailable(), f.body);
            return;
        }
        // The marks name the USB unit itself, without the serial fallback of the tables.
        const QString unit = dict.getTempUnits(Values::optionCode(c.TempUnits));
        int n = 1;
        for (const DeviceDataRecord &mark : marks) {
            s.text(R, A, Values::markLine(n, dates.text(mark.date), mark, facts.rules, unit, facts.humidityShown), f.mark);
            ++n;
            ++R;
        }
    }

    // Uses the dictionary's own lookups for serial loggers where the USB block uses others, so the
    // same setting code may need a different call in each block. No row here is conditional, so
    // its length is fixed.
    void serialBlock()
    {
        pair(A, localizedString(u"设备型号"_s), facts.device.deviceName().value_or(QString()));
        pair(D, localizedString(u"记录间隔"_s), DurationText::formatInterval(c.Interval));
        ++R;
        pair(A, localizedString(u"总空间"_s), QString::number(facts.device.deviceCapaticy()));
        // The stop-button line of a serial logger is read from `AllowPause`, as on the overview
        // sheet.
        pair(D, localizedString(u"按键停止"_s), dict.getComDeviceSwitch(Values::optionCode(c.AllowPause)));
        ++R;
        const DeviceDataRecordList &all = facts.device.RecordList;
        // The date of the first record stands for the start time, so the cell is empty when there
        // are no records.
        pair(A, localizedString(u"启动时间"_s), all.isEmpty() ? QString() : dates.text(all.first().date));
        pair(D, localizedString(u"温度单位"_s), dict.getComTempUnits(Values::optionCode(c.TempUnits)));
        ++R;
        pair(A, localizedString(u"存储方式"_s), dict.getStorageMode(Values::optionCode(c.StorageMode)));
        pair(D, localizedString(u"报警音"_s), dict.getAlarmTone(Values::optionCode(c.Alarmtone)));
        ++R;
        pair(A, localizedString(u"提示音设置"_s), dict.getComDeviceSwitch(Values::optionCode(c.KeyTone)));
        pair(D, localizedString(u"间隔缩短"_s), dict.getComDeviceSwitch(Values::optionCode(c.IntervalShortened)));
        ++R;
        section(localizedString(u"行程描述"_s));
        ++R;
        wide(localizedString(u"序列号"_s), c.Serial.value_or(QString()));
        ++R;
        wide(localizedString(u"行程描述"_s), PlainText::shownLines(c.TravelDesc.value_or(QString())));
    }

    XlsxSheet &s;
    const ReportFormats &f;
    const ReadingFacts &facts;
    const DeviceConfig &c;
    const DeviceDict &dict;
    const DisplayDates &dates;
    lxw_row_t R = 0;
};

} // namespace

lxw_row_t writeReportHead(XlsxSheet &sheet, const ReportFormats &formats, const ReadingFacts &facts,
                          const DisplayDates &dates)
{
    return HeadWriter(sheet, formats, facts, dates).write();
}
