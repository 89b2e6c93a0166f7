#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// A serial logger at the far end of a pseudo-terminal. The product opens the terminal's
// node (slavePath()) like any serial port, through its real terminal-interface transport;
// the simulator answers on the master side from its own thread, as the logger model it was
// made for would: handshake, type and settings, additional settings, statistics, record
// groups, and the user-information, clock, settings and stop writes, which change its memory.
//
// The models' protocol facts (type byte, record size, group size, additional settings) are
// written down here from the protocol tables, apart from the product's catalogue, so that a
// wrong entry there shows.
class SerialLoggerSimulator
{
public:
    struct Model
    {
        const char *className;
        quint8 typeByte;
        bool hasHumidity;
        int countPerGroup;
        bool additionalSettings;
    };
    // The ten serial models.
    static const QList<Model> &models();
    static std::optional<Model> model(const QString &className);

    enum class Fault {
        None,        // answered as usual: queued ahead of a fault, lets earlier requests pass
        NoAnswer,    // the request is taken and never answered
        ShortReply,  // a record group loses its last record (with a sum that matches what is
                     // sent); any other reply is cut to its first byte
        BadSum,      // the record group's sum byte is off by one
        WrongStatus, // byte 1 of a handshake or write reply, byte 0 of a read reply, is wrong
        Zeros,       // as many bytes as the reply, all 0x00
    };

    // How the logger words its replies other than record groups, all within the format: the
    // bytes of the layout alone (the settings up to the humidity calibration, 159 bytes; the
    // additional settings 31; the statistics 10; an acknowledgement 2), followed by their
    // sum, or by a zero byte, or padded with zeros to the area the format reads them into
    // (512, 512, 20, 10), or, for a model without humidity, a settings reply without the
    // humidity bytes (153).
    enum class ReplyForm { Layout, TrailingSum, TrailingZero, Padded, WithoutHumidity };
    static constexpr ReplyForm kReplyForms[] = {ReplyForm::Layout, ReplyForm::TrailingSum, ReplyForm::TrailingZero,
                                                ReplyForm::Padded, ReplyForm::WithoutHumidity};
    static const char *formName(ReplyForm form);

    struct RawSample
    {
        qint16 temperature; // tenths, 8888: no value
        qint16 humidity;
    };

    explicit SerialLoggerSimulator(const QString &className);
    ~SerialLoggerSimulator();
    SerialLoggerSimulator(const SerialLoggerSimulator &) = delete;
    SerialLoggerSimulator &operator=(const SerialLoggerSimulator &) = delete;

    // Opens the pseudo-terminal and starts answering. False with the reason on failure.
    bool start(QString *error = nullptr);
    // The node the product opens.
    QString slavePath() const { return m_slavePath; }
    const Model &loggerModel() const { return m_model; }

    // ---- the logger's memory (may be changed while running) -----------------------------
    // The type byte reported (byte 3 of the settings reply).
    void setTypeByte(quint8 type);
    // Bytes of the settings reply (request 0x06) and of the additional-settings reply
    // (request 0x0C), byte 0 being the reply marker.
    void setSettingsBytes(int offset, const QByteArray &bytes);
    void setAdditionalBytes(int offset, const QByteArray &bytes);
    QByteArray settingsImage() const;
    QByteArray additionalImage() const;
    // The reply to a settings (0x06), additional-settings (0x0C) or statistics (0x01) request
    // as the logger words it now, its form applied; nothing is recorded or changed.
    QByteArray formedReply(quint8 code) const;
    // The samples held, and the count and start the statistics reply reports (by default the
    // number of samples held).
    void setSamples(const QList<RawSample> &samples);
    void setReportedCount(qint16 count);
    void setRecordingStart(const QDateTime &start);
    // `count` samples of distinct values.
    static QList<RawSample> rampSamples(int count);
    // `count` samples all alike: a steady cold room, or a probe that reports its no-value.
    static QList<RawSample> steadySamples(int count, RawSample sample = {50, 600});

    // The logger's clock runs on `now` (the steady clock unless set; a line on a test's own
    // clock sets that one): every reply that carries it (the settings, bytes 31-37) tells the
    // time it was worded, counted on from what the clock was last set to.
    void setClockSource(std::function<std::chrono::steady_clock::time_point()> now);
    // What the logger's clock reads now, on the clock the program reads it on (the offset the
    // computer's zone has at that reading). It keeps no summer time: it runs on from what it
    // was set to by the seconds its clock source counted.
    QDateTime loggerClock() const;

    // The next `times` requests (or writes) with this code meet the fault.
    void injectFault(quint8 code, Fault fault, int times = 1);
    // The cable is pulled right after the `replies`-th reply to requests of this code.
    void unplugAfter(quint8 code, int replies);
    // The `occurrence`-th request (from 0, counted from now) with this code is answered
    // `delay` late: the logger was busy, or answers after the program stopped waiting, any
    // time later, also after the next requests went out. What arrives meanwhile is answered
    // in turn, `then` after it: with a gap the late reply arrives alone, without one the
    // replies run together on the line.
    void answerLate(quint8 code, int occurrence, std::chrono::milliseconds delay,
                    std::chrono::milliseconds then = std::chrono::milliseconds(0));

    // The form of every reply but the record groups'.
    void setReplyForm(ReplyForm form);
    // Replies to requests with this code are exactly `length` bytes long: cut short, or
    // longer with their sum and zero bytes behind the layout; -1: the form's length.
    void setReplyLength(quint8 code, qsizetype length);
    // The bytes of the layout of this code's reply for this model (the form's starting point).
    qsizetype layoutLength(quint8 code) const;
    // The `occurrence`-th request (from 0, counted from now) with this code is answered as
    // usual and its reply sent once more `after` its end, before whatever was asked
    // meanwhile: a logger answering in order that repeats itself.
    void sendAgain(quint8 code, int occurrence, std::chrono::milliseconds after);

    // Every reply goes out this long after the logger took up its request (a slow logger).
    void setPacing(std::chrono::milliseconds pacing);
    // While on, the line carries a junk byte every 20 ms between replies: it never goes quiet.
    void setChatter(bool on);
    // Every reply goes out in pieces of `bytes` (0: in one piece), each `every` after the one
    // before it began: a USB-serial bridge passing bytes on when its packet fills or its
    // latency timer runs out.
    void setPieces(qsizetype bytes, std::chrono::milliseconds every);

    // ---- the logger without its line ----------------------------------------------------
    // For a double that plays the logger's byte stream on a clock of its own (without
    // start()): the length of the frame at the front of `pending` (0 while unknown, -1 for
    // a byte that starts no frame), and the reply to one whole frame, recorded as received,
    // with the memory changed by a write (empty: none, as for a wrong sum).
    qsizetype frameLengthOf(const QByteArray &pending) const { return frameLength(pending); }
    QByteArray replyTo(const QByteArray &frame);

    // ---- what the product sent ----------------------------------------------------------
    // Every complete frame received, in order (those with a wrong sum included).
    QList<QByteArray> frames() const;
    QList<QByteArray> framesWithCode(quint8 code) const;
    // The clock the last clock write set; nothing before one.
    std::optional<QDateTime> clock() const;
    bool isStopped() const;
    // Bytes of every reply sent so far.
    qint64 bytesSent() const { return m_bytesSent.load(); }

private:
    void run();
    // Takes the complete frames off the front of `pending` and answers each.
    void serve(QByteArray &pending);
    // The frame's length from its first bytes; 0 while unknown, -1 for a byte that starts no frame.
    qsizetype frameLength(const QByteArray &pending) const;
    // The reply to one frame (empty: none), with the memory changed by a write.
    QByteArray answer(const QByteArray &frame, quint8 code);
    QByteArray recordGroup(int group) const;
    // The reply of the layout in the form chosen.
    QByteArray inForm(QByteArray reply, quint8 code) const;
    void applySettingsWrite(const QByteArray &frame);
    void applyClockWrite(const QByteArray &frame);
    std::optional<Fault> takeFault(quint8 code);
    void sendReply(const QByteArray &reply);
    void writeAll(const char *bytes, qsizetype size);
    // The settings with the clock as it reads now (the mutex held).
    QByteArray settingsNow() const;
    QDateTime clockNow() const;
    struct LateReply
    {
        quint8 code;
        int occurrence;
        std::chrono::milliseconds delay;
        std::chrono::milliseconds then;
    };
    // The delay planned for this request, if any (counts the request).
    std::optional<LateReply> lateness(quint8 code);
    // Waits `delay`, or less when the simulator is being stopped.
    void hold(std::chrono::milliseconds delay);

    Model m_model;
    QString m_slavePath;
    int m_master = -1;
    int m_slave = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_bytesSent{0};

    mutable std::mutex m_mutex;
    QByteArray m_settings;
    QByteArray m_additional;
    QList<RawSample> m_samples;
    std::optional<qint16> m_reportedCount;
    QDateTime m_start;
    std::optional<QDateTime> m_clock;
    QList<QByteArray> m_frames;
    QHash<quint8, QList<Fault>> m_faults;
    QHash<quint8, int> m_unplugAfter;
    QHash<quint8, int> m_replies;
    QList<LateReply> m_lateReplies;
    QList<LateReply> m_againReplies;
    ReplyForm m_form = ReplyForm::Layout;
    QHash<quint8, qsizetype> m_lengths;
    QHash<quint8, int> m_requests;
    std::atomic<qint64> m_pacingMs{0};
    std::atomic<bool> m_chatter{false};
    std::atomic<qint64> m_pieceBytes{0};
    std::atomic<qint64> m_pieceEveryMs{0};
    std::function<std::chrono::steady_clock::time_point()> m_clockSource;
    // What the clock was set to (a reading without a zone, in UTC), and when.
    QDateTime m_clockBase;
    std::chrono::steady_clock::time_point m_clockSetAt;
};
