/*
 * Provides what the report sheets share: dates in the user's form, cell formats, facts derived
 * from a reading and a few texts. The date pattern is read once, when `DisplayDates` is built, so
 * later calls only format. Formats are added to the book passed in and serve that workbook alone.
 * The facts keep references, so the device and its config must outlive them.
 */
#include "reports/xlsx/ReportContext.h"

#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/MyTool.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <cstdio>

using namespace Qt::StringLiterals;

DisplayDates::DisplayDates()
    : m_formatter(QVDateFormatManager::sharedFactory()->dateFormatterWithFormat(userDatePattern() + u" HH:mm:ss"_s))
{
}

QString DisplayDates::text(const std::optional<QDateTime> &date) const
{
    return date ? m_formatter->stringFromDate(*date) : QString();
}

namespace {

constexpr int kBlue = 0x0000FF;
constexpr int kRed = 0xFF0000;
constexpr int kLime = 0x00FF00;

} // namespace

ReportFormats ReportFormats::all(XlsxBook &book)
{
    ReportFormats f;
    f.title = book.addFormat(LXW_ALIGN_CENTER, 18, kBlue);
    f.creation = book.addFormat(LXW_ALIGN_RIGHT, 14);
    f.section = book.addFormat(LXW_ALIGN_LEFT, 14);
    f.body = book.addFormat(LXW_ALIGN_LEFT, 10);
    f.high = book.addFormat(LXW_ALIGN_LEFT, 10, kRed);
    f.low = book.addFormat(LXW_ALIGN_LEFT, 10, kBlue);
    f.mark = book.addFormat(LXW_ALIGN_LEFT, 10, kLime);
    return f;
}

ReportFormats ReportFormats::titleAndBody(XlsxBook &book)
{
    // The formats not set here stay null.
    ReportFormats f;
    f.title = book.addFormat(LXW_ALIGN_CENTER, 18, kBlue);
    f.body = book.addFormat(LXW_ALIGN_LEFT, 10);
    return f;
}

ReadingFacts::ReadingFacts(const Device &d)
    : device(d)
    , config(*d.config)
    , sentinel(d.config->limitSentinel())
    , unit(ReadingTexts::unitText(*d.config))
    , usb(ReadingTexts::isUsbFamily(d))
    , pro(MyTool::isHDQ6GPro(d))
    , humidityShown(MyTool::supportHumidity(d))
    , secondTemperature(ReadingTexts::hasSecondTemperature(d))
    , rules(ReadingTexts::SampleRules::forDevice(d))
{
}

namespace ReportTexts {

QString creationLine(const DisplayDates &dates)
{
    return ReadingTexts::fillFormat(localizedString(u"文件创建于:%@"_s), {dates.text(QDateTime::currentDateTime())});
}

QByteArray oneDecimal(double value)
{
    // `snprintf` returns the full length even when it had to cut the text, and a negative number
    // on error, so the length is held between 0 and 63. For 21.46 the text is "21.5" and n is 4.
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%0.1f", value);
    return QByteArray(buffer, qMax(0, qMin(n, int(sizeof buffer) - 1)));
}

std::optional<qint64> periodSeconds(const std::optional<QDateTime> &first, const std::optional<QDateTime> &last)
{
    // An invalid date counts as an absent one. The division below drops the remainder: 90500 ms
    // gives 90 s.
    if (!first || !last || !first->isValid() || !last->isValid())
        return std::nullopt;
    return (last->toMSecsSinceEpoch() - first->toMSecsSinceEpoch()) / 1000;
}

} // namespace ReportTexts
