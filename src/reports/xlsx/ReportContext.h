#pragma once

#include "foundation/dates/QVDateFormatManager.h"
#include "reports/common/ReadingTexts.h"
#include "reports/xlsx/XlsxBook.h"

#include <QDateTime>
#include <QString>

#include <optional>

class Device;
class DeviceConfig;

// The user's display form of dates ("<date pattern> HH:mm:ss"), read once per workbook:
// a report formats one date per record.
class DisplayDates
{
public:
    DisplayDates();
    // The empty text for an absent date.
    QString text(const std::optional<QDateTime> &date) const;

private:
    QVDateFormatterPtr m_formatter;
};

// The cell formats of the report workbooks, all vertically centred, in the order they are
// added to the workbook.
struct ReportFormats
{
    lxw_format *title = nullptr;    // centred, blue, 18
    lxw_format *creation = nullptr; // right, 14
    lxw_format *section = nullptr;  // left, 14
    lxw_format *body = nullptr;     // left, 10
    lxw_format *high = nullptr;     // left, red, 10
    lxw_format *low = nullptr;      // left, blue, 10
    lxw_format *mark = nullptr;     // left, lime green, 10

    // The seven formats of the one-reading workbook.
    static ReportFormats all(XlsxBook &book);
    // The title and body formats of the overview workbook.
    static ReportFormats titleAndBody(XlsxBook &book);
};

// What the sheets derive once from a reading.
struct ReadingFacts
{
    explicit ReadingFacts(const Device &device);

    const Device &device;
    const DeviceConfig &config;
    double sentinel;          // S
    QString unit;             // U
    bool usb;                 // the USB head block and zone columns
    bool pro;                 // the HDQ-6 Pro
    bool humidityShown;       // humidity rows and headings
    bool secondTemperature;   // the humidity slot holds a temperature
    ReadingTexts::SampleRules rules;
};

// Shared texts of both workbooks.
namespace ReportTexts {
// "文件创建于:%@" of the present time.
QString creationLine(const DisplayDates &dates);
// "%0.1f" of a value, as the record cells show it.
QByteArray oneDecimal(double value);
// Seconds from the first to the last date, truncated toward zero; nothing without both.
std::optional<qint64> periodSeconds(const std::optional<QDateTime> &first, const std::optional<QDateTime> &last);
} // namespace ReportTexts
