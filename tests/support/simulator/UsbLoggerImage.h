#pragma once

#include "support/simulator/LoggerMemory.h"

#include <QByteArray>
#include <QHash>

// How a HID logger stores its samples.
enum class UsbRecordForm {
    EightByte, // 8 bytes with the sample's own date
    Compact,   // 4 bytes without a date (loggers of mode 0xD009)
    Pro,       // 4 bytes without a date, with pause markers (the Pro models)
};

// The bytes a HID logger answers from: its 450-byte settings block, its 600-byte statistics
// block and its records, rendered from a LoggerMemory by the layouts of the loggers' byte
// tables (written here apart from the program's codecs, so that a wrong offset shared by
// reader and writer cannot pass). Tests change single bytes afterwards where a scenario
// needs a field the memory does not model.
class UsbLoggerImage
{
public:
    static constexpr int SettingsSize = 450;
    static constexpr int StatisticsSize = 600;

    UsbLoggerImage(LoggerMemory memory, quint16 mode, UsbRecordForm form);
    // The form a logger of that model and mode stores.
    static UsbRecordForm formFor(const QString &className, quint16 mode);

    LoggerMemory memory;
    quint16 mode;
    UsbRecordForm form;
    QByteArray settings;
    QByteArray statistics;
    // Raw bytes that replace the encoding of the recording's record at an index.
    QHash<int, QByteArray> recordOverrides;

    // Renders both blocks and the records again from `memory`.
    void render();
    // Taking new settings starts a new recording: the samples (and those kept before the
    // start) are gone and the statistics say so; the settings block stays as written, but
    // for the record count, the clock and the protocol number, which are the logger's.
    void clearRecording();
    int recordSize() const { return form == UsbRecordForm::EightByte ? 8 : 4; }
    // Records the logger can address: the recording, preceded by the samples kept before the
    // start when `withPreShadow`.
    qsizetype recordCount(bool withPreShadow) const;
    QByteArrayView record(qsizetype index, bool withPreShadow) const;

    // Byte forms of the tables.
    static void putBE16(QByteArray &block, int at, quint16 value);
    static void putBE32(QByteArray &block, int at, quint32 value);
    static void putBits(QByteArray &block, int at, int startBit, int width, unsigned value);
    static void putDate(QByteArray &block, int at, const QDateTime &date);
    static void putText(QByteArray &block, int at, int width, const QString &text);
    static QByteArray eightByteRecord(const LoggerSample &sample, const QDateTime &date);
    static QByteArray compactRecord(const LoggerSample &sample);
    static QByteArray proRecord(const LoggerSample &sample);

private:
    // The statistics block and the records, from `memory`.
    void renderRecording();
    QByteArray encodeRecord(const LoggerSample &sample, const QDateTime &date) const;

    // The records as rendered, the ones kept before the start first, so that answering a
    // request costs the simulator next to nothing.
    QByteArray m_records;
};
