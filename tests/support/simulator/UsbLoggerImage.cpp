/*
 * Encodes a LoggerMemory into the bytes a HID logger answers with. render() writes the settings
 * block and then calls renderRecording(), which builds the statistics and packs all records into
 * m_records, from which record() cuts its views. The bytes do not follow later changes of memory,
 * mode or form: render() must run again, and it discards single-byte edits made to either block.
 * Entries in recordOverrides survive render() and go with clearRecording().
 */
#include "support/simulator/UsbLoggerImage.h"

#include <QStringList>

#include <cstdlib>

namespace {

// Settings block (both layouts place these fields alike).
constexpr int SetMode = 0;
constexpr int SetFlags = 33;          // bit 0 password enabled, bit 3 Fahrenheit
constexpr int SetConfigureTime = 40;
constexpr int SetStartTime = 48;
constexpr int SetStartMode = 32;      // bits 0-2
constexpr int SetCapacity = 66;
constexpr int SetActualNumber = 70;
constexpr int SetInterval = 76;       // ten-second units
constexpr int SetPassword = 128;
constexpr int SetDeviceTime = 136;
constexpr int SetProtocolNumber = 149;
// Statistics block.
constexpr int StatStartTime = 1;
constexpr int StatStartRecordTime = 8;
constexpr int StatStopRecordTime = 18;
constexpr int StatRecordCount = 132;
constexpr int StatPreShadow = 164;

// The records keep the sign in a bit of its own. Widening to int first lets even -32768 be negated
// without overflow.
quint16 magnitude(qint16 tenths)
{
    return quint16(std::abs(int(tenths)));
}

// A logger's clock does not change with summer time: a date at a fixed offset from UTC is
// the wall clock the logger shows; any other date is this computer's local time.
QDateTime loggerWallClock(const QDateTime &date)
{
    return date.timeSpec() == Qt::OffsetFromUTC || date.timeSpec() == Qt::TimeZone ? date : date.toLocalTime();
}

} // namespace

UsbLoggerImage::UsbLoggerImage(LoggerMemory memory_, quint16 mode_, UsbRecordForm form_)
    : memory(std::move(memory_))
    , mode(mode_)
    , form(form_)
{
    render();
}

UsbRecordForm UsbLoggerImage::formFor(const QString &className, quint16 mode)
{
    // The mode is tested first, so a Pro model in this mode still stores compact records.
    if (mode == 0xD009)
        return UsbRecordForm::Compact;
    static const QStringList pro = {QStringLiteral("HDQ6GPro"), QStringLiteral("ZI4DadUsb"), QStringLiteral("ZI4DadHUsb")};
    return pro.contains(className) ? UsbRecordForm::Pro : UsbRecordForm::EightByte;
}

void UsbLoggerImage::render()
{
    // Fields not written below read as zero.
    settings = QByteArray(SettingsSize, '\0');
    putBE16(settings, SetMode, mode);
    putBits(settings, SetStartMode, 0, 3, 1);
    putBits(settings, SetFlags, 0, 1, memory.password.isEmpty() ? 0 : 1);
    putBits(settings, SetFlags, 3, 1, memory.fahrenheit ? 1 : 0);
    putDate(settings, SetConfigureTime, memory.startTime.addSecs(-3600));
    putDate(settings, SetStartTime, memory.startTime);
    putBE32(settings, SetCapacity, quint32(memory.capacity));
    putBE32(settings, SetActualNumber, quint32(memory.samples.size()));
    // The division drops a remainder: 60 seconds are stored as 6, and so are 65.
    putBE16(settings, SetInterval, quint16(memory.intervalSeconds / 10));
    putText(settings, SetPassword, 6, memory.password);
    putDate(settings, SetDeviceTime, memory.clock);
    settings[SetProtocolNumber] = char(53);

    renderRecording();
}

void UsbLoggerImage::clearRecording()
{
    memory.samples.clear();
    memory.preShadow.clear();
    // Overrides are keyed by sample index, so old ones would otherwise replace records of the next
    // recording.
    recordOverrides.clear();
    // The count of records, the clock and the protocol number the settings block carries
    // are the logger's own, whatever was written there.
    putBE32(settings, SetActualNumber, 0);
    putDate(settings, SetDeviceTime, memory.clock);
    settings[SetProtocolNumber] = char(53);
    renderRecording();
}

void UsbLoggerImage::renderRecording()
{
    statistics = QByteArray(StatisticsSize, '\0');
    putDate(statistics, StatStartTime, memory.startTime);
    putDate(statistics, StatStartRecordTime, memory.startTime);
    // Without samples there is no last one to take a time from, and the stop time stays all zero.
    if (!memory.samples.isEmpty())
        putDate(statistics, StatStopRecordTime, memory.sampleTime(memory.samples.size() - 1));
    // This field is 16 bits wide and capped: 40000 samples give 32767 here, while the settings
    // block holds the full count in 32 bits.
    putBE16(statistics, StatRecordCount, quint16(qMin<qsizetype>(memory.samples.size(), 32767)));
    putBE32(statistics, StatPreShadow, quint32(memory.preShadow.size()));

    m_records.clear();
    m_records.reserve((memory.preShadow.size() + memory.samples.size()) * recordSize());
    // Only the 8-byte form carries dates; working them out is what rendering costs.
    const bool dated = form == UsbRecordForm::EightByte;
    const qsizetype before = memory.preShadow.size();
    // Dates count back from the start: with three kept samples at 60 seconds, the first is dated
    // 180 seconds before it and the last 60.
    for (qsizetype i = 0; i < before; ++i)
        m_records.append(encodeRecord(memory.preShadow[i],
                                      dated ? memory.startTime.addSecs(-(before - i) * memory.intervalSeconds) : QDateTime()));
    for (qsizetype i = 0; i < memory.samples.size(); ++i)
        m_records.append(encodeRecord(memory.samples[i], dated ? memory.sampleTime(i) : QDateTime()));
}

QByteArray UsbLoggerImage::encodeRecord(const LoggerSample &sample, const QDateTime &date) const
{
    switch (form) {
    case UsbRecordForm::EightByte:
        return eightByteRecord(sample, date);
    case UsbRecordForm::Compact:
        return compactRecord(sample);
    case UsbRecordForm::Pro:
        return proRecord(sample);
    }
    return {};
}

qsizetype UsbLoggerImage::recordCount(bool withPreShadow) const
{
    return memory.samples.size() + (withPreShadow ? memory.preShadow.size() : 0);
}

// Index 0 is the oldest kept sample with `withPreShadow`, else the first of the recording. With
// three kept samples, index 5 with them and index 2 without them both mean own index 2 and slot 5.
// The index must lie below recordCount(), and the view is valid only until the records or
// overrides change.
QByteArrayView UsbLoggerImage::record(qsizetype index, bool withPreShadow) const
{
    const qsizetype before = memory.preShadow.size();
    const qsizetype own = withPreShadow ? index - before : index;
    // Kept samples have a negative own index and cannot be overridden.
    if (own >= 0) {
        const auto raw = recordOverrides.constFind(int(own));
        if (raw != recordOverrides.constEnd())
            return *raw;
    }
    const qsizetype slot = withPreShadow ? index : index + before;
    // m_records was packed with the record size of the form at rendering time, so changing form
    // without render() would cut at wrong places.
    return QByteArrayView(m_records).sliced(slot * recordSize(), recordSize());
}

void UsbLoggerImage::putBE16(QByteArray &block, int at, quint16 value)
{
    block[at] = char(value >> 8);
    block[at + 1] = char(value);
}

void UsbLoggerImage::putBE32(QByteArray &block, int at, quint32 value)
{
    putBE16(block, at, quint16(value >> 16));
    putBE16(block, at + 2, quint16(value));
}

// Replaces just the addressed bits: start bit 3 and width 1 give mask 0x08, leaving the password
// bit of the flags byte as it was. A value too wide for the field is cut by the mask.
void UsbLoggerImage::putBits(QByteArray &block, int at, int startBit, int width, unsigned value)
{
    const unsigned mask = ((1u << width) - 1u) << startBit;
    block[at] = char((quint8(block[at]) & ~mask) | ((value << startBit) & mask));
}

void UsbLoggerImage::putDate(QByteArray &block, int at, const QDateTime &date)
{
    const QDateTime local = loggerWallClock(date);
    const QDate day = local.date();
    const QTime time = local.time();
    block[at] = char(day.year() - 2000);
    block[at + 1] = char(day.month());
    // Qt counts Monday as 1 and Sunday as 7, so 7 % 7 + 1 gives 1 and Saturday gives 7.
    block[at + 2] = char(day.dayOfWeek() % 7 + 1); // 1 = Sunday
    block[at + 3] = char(day.day());
    block[at + 4] = char(time.hour());
    block[at + 5] = char(time.minute());
    block[at + 6] = char(time.second());
}

void UsbLoggerImage::putText(QByteArray &block, int at, int width, const QString &text)
{
    // The width counts UTF-8 bytes, not characters. Shorter text is padded with zeros, which also
    // wipes what stood there before.
    const QByteArray bytes = text.toUtf8().left(width);
    for (int i = 0; i < width; ++i)
        block[at + i] = i < bytes.size() ? bytes[i] : '\0';
}

QByteArray UsbLoggerImage::eightByteRecord(const LoggerSample &sample, const QDateTime &date)
{
    const QDateTime local = loggerWallClock(date);
    const int year = local.date().year() - 2000;
    const int month = local.date().month();
    // Eleven bits hold up to 204.7 degrees, and the ten bits of humidity up to 102.3; higher bits
    // are dropped.
    const quint16 t = magnitude(sample.temperatureTenths) & 0x7FF;
    const quint16 h = magnitude(sample.humidityTenths) & 0x3FF;
    QByteArray r(8, '\0');
    r[0] = char((sample.has(LoggerSample::Sign) ? 0x01 : 0) | (sample.has(LoggerSample::Pause) ? 0x02 : 0)
                | (sample.has(LoggerSample::Stop) ? 0x04 : 0) | (sample.temperatureTenths < 0 ? 0x08 : 0)
                | (sample.has(LoggerSample::Light) ? 0x10 : 0) | (sample.has(LoggerSample::Shake) ? 0x20 : 0)
                | (sample.humidityTenths < 0 ? 0x40 : 0) | (sample.has(LoggerSample::TemperatureFault) ? 0x80 : 0));
    r[1] = char(local.time().second() << 2);
    // The month straddles two bytes: December, 12, puts its low bit 0 into bit 7 here and the
    // remaining 6 into the low bits of the next byte.
    r[2] = char((year & 0x7F) | ((month & 1) << 7));
    r[3] = char(((month >> 1) & 0x07) | (local.date().day() << 3));
    // The temperature shares this byte with the hour: 25.3 degrees is 253, whose low three bits,
    // 5, go on top, while 253 >> 3 = 31 fills the next byte.
    r[4] = char((local.time().hour() & 0x1F) | ((t & 0x07) << 5));
    r[5] = char(t >> 3);
    r[6] = char((local.time().minute() & 0x3F) | ((h & 0x03) << 6));
    r[7] = char(h >> 2);
    return r;
}

QByteArray UsbLoggerImage::compactRecord(const LoggerSample &sample)
{
    const quint16 t = magnitude(sample.temperatureTenths) & 0xFFF;
    const quint16 h = magnitude(sample.humidityTenths) & 0x3FF;
    QByteArray r(4, '\0');
    // Low byte first, unlike the Pro form: 30.0 degrees is 300, stored as 0x2C with a 1 in the low
    // bits of the next byte.
    r[0] = char(t);
    r[1] = char((t >> 8) | (sample.temperatureTenths < 0 ? 0x10 : 0) | (sample.has(LoggerSample::Stop) ? 0x20 : 0)
                | (sample.has(LoggerSample::Pause) ? 0x40 : 0) | (sample.has(LoggerSample::Sign) ? 0x80 : 0));
    r[2] = char(h);
    r[3] = char((h >> 8) | (sample.has(LoggerSample::Light) ? 0x04 : 0) | (sample.has(LoggerSample::Shake) ? 0x08 : 0)
                | (sample.humidityTenths < 0 ? 0x10 : 0) | (sample.has(LoggerSample::TemperatureFault) ? 0x20 : 0));
    return r;
}

QByteArray UsbLoggerImage::proRecord(const LoggerSample &sample)
{
    // A pause marker carries the number of paused intervals in its temperature field.
    const bool marker = sample.has(LoggerSample::PauseMarker);
    const qint16 temperature = marker ? sample.pauseIntervals : sample.temperatureTenths;
    const quint16 t = magnitude(temperature) & 0xFFF;
    const quint16 h = magnitude(sample.humidityTenths) & 0xFFF;
    QByteArray r(4, '\0');
    // High bits first: 300 puts 1 here and 0x2C into the next byte. The flags sit above the four
    // value bits.
    r[0] = char((t >> 8) | (temperature < 0 ? 0x10 : 0) | (sample.has(LoggerSample::Stop) ? 0x20 : 0)
                | (sample.has(LoggerSample::TemperatureFault) ? 0x40 : 0) | (sample.has(LoggerSample::Sign) ? 0x80 : 0));
    r[1] = char(t);
    // Bit 0x20 stands for a shake as well as a pause marker, so a reader sees the same bit for
    // both.
    r[2] = char((h >> 8) | (sample.humidityTenths < 0 ? 0x10 : 0)
                | (sample.has(LoggerSample::Shake) || marker ? 0x20 : 0)
                | (sample.has(LoggerSample::HumidityFault) ? 0x40 : 0));
    r[3] = char(h);
    return r;
}
