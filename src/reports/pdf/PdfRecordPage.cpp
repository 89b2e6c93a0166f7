/*
 * Draws one page of the record table: header, ruled grid, column titles, then the records, filling
 * one block downwards before the next begins. The constructor works out what depends on the device
 * alone, so draw() stays const and can be called once per page with that page's slice of records.
 * Each sample gets its text from ReportValues and its colour from sampleColor().
 */
#include "reports/pdf/PdfRecordPage.h"

#include "devices/Device.h"
#include "devices/DeviceConfig.h"
#include "devices/MyTool.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/dates/QVDateFormatManager.h"
#include "foundation/i18n/LocalizedStringManager.h"
#include "reports/common/DisplayDates.h"
#include "reports/pdf/PdfDocument.h"
#include "reports/pdf/PdfPageFrame.h"

using Colors = PdfCanvas::Colors;
using ReportValues::SampleState;
using ReportValues::SampleText;

namespace {

// A mark wins over the alarm band: a marked reading above the high limit prints green, not red.
QColor readingColor(bool marked, ReportValues::Band band)
{
    if (marked)
        return Colors::green();
    switch (band) {
    case ReportValues::Band::Above:
        return Colors::red();
    case ReportValues::Band::Below:
        return Colors::blue();
    case ReportValues::Band::Within:
        break;
    }
    return Colors::black();
}

// Only readings take the alarm colours; the markers' words print black (green when the
// record is marked), and a missing probe's "--" always black.
QColor sampleColor(const SampleText &sample, bool marked, float value, float high, float low)
{
    if (sample.isReading())
        return readingColor(marked, ReportValues::bandOf(value, high, low));
    if (sample.state == SampleState::NoProbe)
        return Colors::black();
    return marked ? Colors::green() : Colors::black();
}

void drawFrame(PdfCanvas &canvas)
{
    const QColor black = Colors::black();
    for (qreal y : {780.0, 765.0, 50.0})
        canvas.drawHLine(QPointF(65, y), QPointF(535, y), 0.5, black);
    // The blocks are 94 points wide, so block n starts at 65 + 94 * n. The texts in draw() use the
    // same step from 67, two points inside the line; change both together.
    for (qreal x : {65.0, 159.0, 253.0, 347.0, 441.0, 535.0})
        canvas.drawVLine(QPointF(x, 780), QPointF(x, 50), 0.5, black);
}

} // namespace

// The device's config is dereferenced here, so it must be set before a page object is built.
PdfRecordPage::PdfRecordPage(const Device &device)
    : m_unit(ReportValues::temperatureUnit(*device.config))
    , m_secondChannel(MyTool::supportHumidity(device))
    , m_rules(ReportValues::SampleRules::forDevice(device))
    , m_limits(ReportValues::ColourLimits::forConfig(*device.config))
    , m_marks(device.TagRecordList)
{
    // A second temperature takes the temperature unit as its title. Without a second channel the
    // title stays empty, and draw() prints nothing visible in that column.
    if (m_rules.secondTemperature)
        m_secondTitle = m_unit;
    else if (m_secondChannel)
        m_secondTitle = QStringLiteral("%RH");
}

void PdfRecordPage::draw(PdfDocument &document, const PdfPageContext &context, int pageNumber,
                         std::span<const DeviceDataRecord> records) const
{
    // The document's painter starts with the first page, so this has to come before any drawing on
    // the canvas.
    document.beginPage();
    PdfCanvas &canvas = document.canvas();

    // The user's date pattern is read once per page, not once per row.
    const QString datePattern = userDatePattern();
    const auto dateFormatter = QVDateFormatManager::sharedFactory()->dateFormatterWithFormat(datePattern);
    const auto timeFormatter = QVDateFormatManager::sharedFactory()->dateFormatterWithFormat(QStringLiteral("HH:mm:ss"));

    // Header: the creation time and the period of this page's records.
    PdfPageFrame::drawCreationHeader(canvas, context);
    // The period is read from the first and last record without sorting, so the slice must already
    // be in time order. An empty slice has neither end and gets no period text.
    if (!records.empty()) {
        const DisplayDates dates;
        const QString period = ReportValues::fillPlaceholders(localizedString(QStringLiteral("从%@至%@")),
                                                              {dates.text(records.front().date),
                                                               dates.text(records.back().date)});
        canvas.drawText(period, 8, 60, 810);
    }

    drawFrame(canvas);
    const QString timeTitle = localizedString(QStringLiteral("时间"));
    for (int i = 0; i < kBlocks; ++i) {
        canvas.drawText(timeTitle, 6, 67 + 94 * i, 767);
        canvas.drawText(m_unit, 6, 120 + 94 * i, 767);
        canvas.drawText(m_secondTitle, 6, 138 + 94 * i, 767);
    }

    // The first row shows the date, and so does every row whose day differs from the row
    // above; the others show the time alone.
    QString previousDay = dateFormatter->stringFromDate(QDateTime::currentDateTime());
    // Records beyond the 355 cells of the grid are not drawn; the caller has to put them on
    // another page.
    const qsizetype count = std::min<qsizetype>(qsizetype(records.size()), qsizetype(kBlocks) * kRowsPerBlock);
    for (qsizetype index = 0; index < count; ++index) {
        const DeviceDataRecord &record = records[size_t(index)];
        // Index 100 falls in block 100 / 71 = 1 at row 100 % 71 = 29, so it is drawn at x 67 + 94
        // = 161 and y 757 - 290 = 467. The last row, 70, lands at y 57, just above the bottom line
        // at 50.
        const qreal x0 = 67 + 94 * int(index / kRowsPerBlock);
        const qreal y = 757 - 10 * int(index % kRowsPerBlock);

        // A record without a date leaves its time cell blank. The next dated row then differs from
        // that empty day and prints its date again.
        const QString day = record.date ? dateFormatter->stringFromDate(*record.date) : QString();
        const QString time = day == previousDay && record.date ? timeFormatter->stringFromDate(*record.date) : day;
        canvas.drawText(time, 6, x0, y);
        previousDay = day;

        const bool marked = m_marks.contains(record);
        const SampleText temperature = ReportValues::temperatureText(record, m_rules);
        // The fallback of 0 for a missing temperature cannot colour a marker's text, because
        // sampleColor() compares the value with the limits only for a real reading.
        canvas.drawText(temperature.text,
                        sampleColor(temperature, marked, record.Temperature.value_or(0), m_limits.temperatureHigh,
                                    m_limits.temperatureLow),
                        5, QPointF(x0 + (temperature.isMissing() ? 51 : 52), y));

        if (m_secondChannel) {
            const SampleText humidity = ReportValues::humidityText(record, m_rules);
            canvas.drawText(humidity.text,
                            sampleColor(humidity, marked, record.Humidity.value_or(0), m_limits.humidityHigh,
                                        m_limits.humidityLow),
                            5, QPointF(x0 + 73, y));
        }
    }

    PdfPageFrame::drawFooter(canvas, context, pageNumber);
    document.endPage();
}
