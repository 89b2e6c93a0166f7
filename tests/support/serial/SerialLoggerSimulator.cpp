/*
 * Plays a serial logger on the master end of a pseudo-terminal, so a program can open the slave
 * path as if it were a port. A thread in run() collects bytes, serve() cuts them into frames and
 * checks their sums, answer() reads or changes the memory images and applies a queued fault, and
 * sendReply() writes the result whole or in pieces. The owner plans faults, delays and unplugging
 * through setters from its own thread; m_mutex guards the images, plans and counts they share.
 * replyTo() gives the same answers without the terminal.
 */
#include "support/serial/SerialLoggerSimulator.h"

#include "foundation/dates/RecordingClock.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr quint8 kRequest = 0xCC;
constexpr quint8 kWrite = 0x33;
constexpr quint8 kReadReply = 0x55;

// Offsets of the settings reply (request 0x06).
constexpr int kSettingsSize = 159;
// Offsets count from the 0x55 marker at byte 0. The clock's seven bytes fill 31 to 37, and the
// trip text 38 to 137.
constexpr int kStationAt = 1;
constexpr int kTypeAt = 3;
constexpr int kFirmwareAt = 4;
constexpr int kStatusAt = 19;
constexpr int kClockAt = 31;
constexpr int kTripAt = 38;
constexpr int kTripBytes = 100;
constexpr int kAdditionalSize = 31;
constexpr int kStatisticsSize = 10;
// A model without humidity needs no byte from the humidity limits on.
constexpr int kSettingsWithoutHumidity = 153;

// Serial device states: 1 recording, 2 stopped.
constexpr char kStopped = 2;

// The sum wraps at 256: CC 33 02 adds up to 0x101 and gives 01.
quint8 sum8(const QByteArray &bytes)
{
    quint8 sum = 0;
    for (const char byte : bytes)
        sum = quint8(sum + quint8(byte));
    return sum;
}

// High byte first, negatives in two's complement: 250 becomes 00 FA and -50 becomes FF CE.
void putBE16(QByteArray &bytes, int at, int value)
{
    bytes[at] = char((value >> 8) & 0xFF);
    bytes[at + 1] = char(value & 0xFF);
}

// A logger's clock is a wall-clock reading without a zone: it runs on through the hours a
// computer's summer time skips or repeats. Counted as UTC, which has none.
QDateTime dateAt(const QByteArray &bytes, int at)
{
    // Through quint8, since a signed char would make the 0xE8 of 2024 (07 E8) negative. Impossible
    // figures give an invalid QDateTime, which settingsNow tests for.
    const auto byte = [&](int i) { return int(quint8(bytes[at + i])); };
    return QDateTime(QDate((byte(0) << 8) | byte(1), byte(2), byte(3)), QTime(byte(4), byte(5), byte(6)), Qt::UTC);
}

void putDate(QByteArray &bytes, int at, const QDateTime &date)
{
    putBE16(bytes, at, date.date().year());
    bytes[at + 2] = char(date.date().month());
    bytes[at + 3] = char(date.date().day());
    bytes[at + 4] = char(date.time().hour());
    bytes[at + 5] = char(date.time().minute());
    bytes[at + 6] = char(date.time().second());
}

QByteArray defaultSettings(const SerialLoggerSimulator::Model &model)
{
    QByteArray s(kSettingsSize, '\0');
    s[0] = char(kReadReply);
    s[kStationAt] = 0x07;
    s[kTypeAt] = char(model.typeByte);
    s[kFirmwareAt] = 27; // firmware 2.7: protocol generation 1
    s.replace(5, 3, QByteArray::fromHex("000500")); // 300 s
    putBE16(s, 8, 250);                             // 25.0
    putBE16(s, 10, -50);                            // -5.0
    s[kStatusAt] = 1;
    s[28] = 90;
    putDate(s, kClockAt, QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    s.replace(kTripAt, 15, "Cold chain trip");
    s.replace(138, 5, "A1234");
    s[149] = 19;
    s[150] = 19;
    s[151] = 49; // Celsius
    putBE16(s, 153, 800);
    putBE16(s, 155, 200);
    return s;
}

QByteArray defaultAdditional()
{
    QByteArray a(kAdditionalSize, '\0');
    a[0] = char(kReadReply);
    a[5] = 49;
    a[6] = 19;
    a[7] = 49;
    // Eight 16-bit figures fill bytes 12 to 27, right up to the next set byte, 28.
    const int figures[] = {305, -20, 123, 131, 850, 400, 600, 610};
    for (int i = 0; i < 8; ++i)
        putBE16(a, 12 + 2 * i, figures[i]);
    a[28] = 19;
    a[29] = 1;
    a[30] = 49;
    return a;
}

} // namespace

const QList<SerialLoggerSimulator::Model> &SerialLoggerSimulator::models()
{
    static const QList<Model> table = {
        {"KQ61", 0x3D, true, 200, true},   {"KQ4", 0x28, false, 100, false},  {"KQ4HA", 0x29, true, 100, false},
        {"KQ4HC", 0x2A, true, 100, false}, {"KQ5Com", 0x32, false, 500, false}, {"HDQ6", 0x3E, true, 200, true},
        {"KQ61g", 0x3F, true, 200, true},  {"HDQ6g", 0x40, true, 200, true},  {"FNB61", 0xBD, true, 200, true},
        {"HDQ8", 0x50, true, 200, true},
    };
    return table;
}

// The match is exact, case included; the constructor falls back to the KQ4 values when nothing
// matches.
std::optional<SerialLoggerSimulator::Model> SerialLoggerSimulator::model(const QString &className)
{
    for (const Model &m : models()) {
        if (className == QLatin1StringView(m.className))
            return m;
    }
    return std::nullopt;
}

// The initialisers build on one another: the settings need the model, the clock base needs the
// settings, and the set time needs the clock source. Members are initialised in the order the
// class declares them, so that order must stay the same.
SerialLoggerSimulator::SerialLoggerSimulator(const QString &className)
    : m_model(model(className).value_or(Model{"KQ4", 0x28, false, 100, false}))
    , m_settings(defaultSettings(m_model))
    , m_additional(defaultAdditional())
    , m_start(QDateTime(QDate(2024, 6, 1), QTime(8, 0)))
    , m_clockSource([] { return std::chrono::steady_clock::now(); })
    , m_clockBase(dateAt(m_settings, kClockAt))
    , m_clockSetAt(m_clockSource())
{
}

void SerialLoggerSimulator::setClockSource(std::function<std::chrono::steady_clock::time_point()> now)
{
    std::lock_guard lock(m_mutex);
    // The old source is read before it is replaced, so the logger's clock carries on from its
    // present reading; time points of two sources cannot be subtracted from each other.
    m_clockBase = clockNow();
    m_clockSource = std::move(now);
    m_clockSetAt = m_clockSource();
}

// Call with m_mutex held. The reading is the base plus the whole seconds since it was set: a base
// of 12:00:00 set 90.7 s ago reads 12:01:30.
QDateTime SerialLoggerSimulator::clockNow() const
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(m_clockSource() - m_clockSetAt);
    return m_clockBase.addSecs(elapsed.count());
}

QDateTime SerialLoggerSimulator::loggerClock() const
{
    QDateTime reading;
    {
        std::lock_guard lock(m_mutex);
        reading = clockNow();
    }
    // On the clock the program reads a serial logger's time on, so that the two compare.
    return RecordingClock::forFirstReading(reading.date(), reading.time()).at(reading.date(), reading.time());
}

// Call with m_mutex held. The stored clock bytes stay as last set, and only the returned copy gets
// the running time. If those bytes formed no valid date there is nothing to run on, and they go
// out as stored.
QByteArray SerialLoggerSimulator::settingsNow() const
{
    QByteArray settings = m_settings;
    if (m_clockBase.isValid())
        putDate(settings, kClockAt, clockNow());
    return settings;
}

SerialLoggerSimulator::~SerialLoggerSimulator()
{
    // The flag comes before the wake byte, so a thread woken out of hold() already sees it. The
    // descriptors are closed only after the join, as the thread polls and writes them until it
    // ends.
    m_stop = true;
    if (m_wake[1] >= 0) {
        const char byte = 1;
        // Nobody reads this byte, so the pipe stays readable and each later poll on it returns at
        // once.
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
    }
    if (m_thread.joinable())
        m_thread.join();
    // A descriptor is -1 when it was never opened or, for the master, when an unplug has already
    // closed it.
    for (int fd : {m_master, m_slave, m_wake[0], m_wake[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

// Call it once, since assigning over a running std::thread ends the program. On failure it returns
// false, and whatever was opened is left for the destructor to close. Our own slave descriptor
// stays open, so the master sees no hang-up when the program closes and reopens the port.
bool SerialLoggerSimulator::start(QString *error)
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0 || ::pipe(m_wake) != 0) {
        if (error)
            *error = QStringLiteral("openpty: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // Raw from the start: an echoing terminal would hand our replies back to us as requests.
    termios settings = {};
    ::tcgetattr(m_slave, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(m_slave, TCSANOW, &settings);
    m_slavePath = QString::fromLocal8Bit(name);
    // The thread starts last, once the terminal is raw and the wake pipe exists.
    m_thread = std::thread([this] { run(); });
    return true;
}

void SerialLoggerSimulator::run()
{
    // Outlives a single read, because a frame may arrive in several parts or several frames
    // together.
    QByteArray pending;
    char buffer[4096];
    while (!m_stop) {
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // Without chatter the wait has no limit; with it, each 20 ms of quiet ends in a timeout,
        // which sends one stray byte below.
        const int ready = ::poll(fds, 2, m_chatter ? 20 : -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The wake pipe is looked at first, so shutting down wins over a request that is also
        // waiting.
        if (fds[1].revents)
            return;
        if (ready == 0) {
            sendReply(QByteArray(1, char(0xEE)));
            continue;
        }
        if (!(fds[0].revents & POLLIN))
            continue;
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        pending.append(buffer, n);
        serve(pending);
        if (m_master < 0)
            return; // unplugged
    }
}

// Gives the whole length with the sum byte, 0 when more bytes are needed to tell, or -1 when no
// frame starts here. `pending` must not be empty. Locks m_mutex itself in the 0x05 case.
qsizetype SerialLoggerSimulator::frameLength(const QByteArray &pending) const
{
    const quint8 marker = quint8(pending[0]);
    if (marker == kRequest)
        return 5;
    if (marker != kWrite)
        return -1;
    if (pending.size() < 3)
        return 0;
    switch (quint8(pending[2])) {
    case 0x09:
        return 105;
    case 0x07:
        return 12;
    case 0x08:
        return 5;
    case 0x05: {
        if (!m_model.additionalSettings)
            return 25;
        std::lock_guard lock(m_mutex);
        // The extra byte carries the daily extremes: the default firmware byte 27 makes the frame
        // 31 long, 26 would make it 30.
        return qint8(m_settings[kFirmwareAt]) >= 27 ? 31 : 30;
    }
    default:
        return -1;
    }
}

void SerialLoggerSimulator::serve(QByteArray &pending)
{
    while (!pending.isEmpty() && m_master >= 0) {
        const qsizetype length = frameLength(pending);
        if (length < 0) {
            // Dropping one byte at a time finds the next marker, so EE CC loses only the EE.
            pending.remove(0, 1); // line noise
            continue;
        }
        // An incomplete frame stays in `pending` until run() has read more.
        if (length == 0 || pending.size() < length)
            return;
        const QByteArray frame = pending.left(length);
        pending.remove(0, length);
        const quint8 code = quint8(frame[2]);
        {
            std::lock_guard lock(m_mutex);
            // Recorded before the sum is checked, so frames() also shows the frames the logger
            // ignored.
            m_frames.append(frame);
        }
        if (sum8(frame.left(length - 1)) != quint8(frame.back()))
            continue; // a logger ignores a frame whose sum is wrong
        // This call also counts the request, so it must come before the lookup below, which takes
        // one off the count to get this request's own number.
        const std::optional<LateReply> late = lateness(code);
        std::optional<std::chrono::milliseconds> again;
        {
            std::lock_guard lock(m_mutex);
            const int occurrence = m_requests.value(code) - 1;
            for (const LateReply &planned : std::as_const(m_againReplies)) {
                if (planned.code == code && planned.occurrence == occurrence)
                    again = planned.delay;
            }
        }
        // Worded before any delay, so a late reply carries the clock as it stood when the request
        // was handled.
        const QByteArray reply = answer(frame, code);
        // With no answer there is no delay either, and the reply count that unplugging goes by
        // stays as it is.
        if (reply.isEmpty())
            continue;
        if (late)
            hold(late->delay);
        hold(std::chrono::milliseconds(m_pacingMs.load()));
        if (m_stop)
            return;
        sendReply(reply);
        if (again) {
            hold(*again);
            if (m_stop)
                return;
            sendReply(reply);
        }
        // The pause after a late reply keeps the next request waiting, even one already in the
        // terminal.
        if (late)
            hold(late->then);

        std::lock_guard lock(m_mutex);
        // A repeat sent above does not count as a second reply. With a limit of 3 for code 0x02,
        // the third answered group closes the master; the program's end then hangs up, and run()
        // returns on the -1.
        const int sent = ++m_replies[code];
        if (m_unplugAfter.contains(code) && sent >= m_unplugAfter.value(code)) {
            ::close(m_master);
            m_master = -1;
        }
    }
}

// Shares memory and queued faults with the terminal path, but skips delays, pacing and the request
// and reply counts. A frame under three bytes or with a wrong sum gives an empty reply.
QByteArray SerialLoggerSimulator::replyTo(const QByteArray &frame)
{
    {
        std::lock_guard lock(m_mutex);
        m_frames.append(frame);
    }
    if (frame.size() < 3 || sum8(frame.left(frame.size() - 1)) != quint8(frame.back()))
        return {};
    return answer(frame, quint8(frame[2]));
}

// Each answer uses up one queued fault of its code, oldest first; an empty queue means a normal
// answer.
std::optional<SerialLoggerSimulator::Fault> SerialLoggerSimulator::takeFault(quint8 code)
{
    std::lock_guard lock(m_mutex);
    QList<Fault> &queue = m_faults[code];
    if (queue.isEmpty())
        return std::nullopt;
    return queue.takeFirst();
}

QByteArray SerialLoggerSimulator::answer(const QByteArray &frame, quint8 code)
{
    const bool request = quint8(frame[0]) == kRequest;
    const std::optional<Fault> fault = takeFault(code);
    // Returns before the switch, so an unanswered write leaves the memory unchanged. The other
    // faults spoil only the reply, after the write has taken effect.
    if (fault == Fault::NoAnswer)
        return {};

    QByteArray reply;
    quint8 status = 0;
    if (request) {
        std::lock_guard lock(m_mutex);
        switch (code) {
        case 0x0A:
            reply = QByteArray::fromHex("55A5");
            break;
        case 0x06:
            reply = settingsNow();
            break;
        case 0x0C:
            reply = m_additional;
            break;
        case 0x01:
            reply = QByteArray(kStatisticsSize, '\0');
            reply[0] = char(kReadReply);
            putBE16(reply, 1, m_reportedCount.value_or(qint16(m_samples.size())));
            putDate(reply, 3, m_start);
            break;
        default:
            break;
        }
    } else {
        // Locks are taken case by case, because the apply functions lock m_mutex themselves.
        switch (code) {
        case 0x09: {
            std::lock_guard lock(m_mutex);
            m_settings.replace(kTripAt, kTripBytes, frame.mid(4, kTripBytes));
            status = 0xAB;
            break;
        }
        case 0x07:
            applyClockWrite(frame);
            status = 0xA3;
            break;
        case 0x08: {
            std::lock_guard lock(m_mutex);
            m_settings[kStatusAt] = kStopped;
            status = 0xAA;
            break;
        }
        case 0x05:
            applySettingsWrite(frame);
            status = 0xA0;
            break;
        default:
            break;
        }
        // An unknown code leaves the status at 0 and the reply empty, so the logger stays silent.
        if (status)
            reply = QByteArray(1, char(kReadReply)) + char(status);
    }
    // Kept out of the switch above, which holds m_mutex, because recordGroup locks it too.
    if (request && code == 0x02)
        reply = recordGroup(quint8(frame[3]));
    if (reply.isEmpty())
        return {};
    reply = inForm(reply, code);

    const bool group = request && code == 0x02;
    // NoAnswer has already returned, so here it stands for no fault at all.
    switch (fault.value_or(Fault::NoAnswer)) {
    case Fault::ShortReply:
        if (group && reply.size() > 2) {
            // Drops the sum and the last sample, then sums again, so only the length gives the
            // loss away. A group of 100 samples without humidity shrinks from 202 bytes to 200. An
            // empty group has no sample to lose and is cut to its marker.
            reply.chop(1 + (m_model.hasHumidity ? 4 : 2));
            reply.append(char(sum8(reply)));
        } else {
            reply.truncate(1);
        }
        break;
    case Fault::BadSum:
        // Changes the last byte whatever it holds: the sum of a record group, but the status in a
        // two-byte acknowledgement.
        reply.back() = char(quint8(reply.back()) + 1);
        break;
    case Fault::WrongStatus:
        // Data replies lose their marker at byte 0. The 0x0A reply and the acknowledgements keep
        // it and lose byte 1, so 55 A5 becomes 55 00.
        reply[request && code != 0x0A ? 0 : 1] = char(0x00);
        break;
    case Fault::Zeros:
        reply.fill('\0');
        break;
    case Fault::None:
    case Fault::NoAnswer:
        break;
    }
    return reply;
}

const char *SerialLoggerSimulator::formName(ReplyForm form)
{
    switch (form) {
    case ReplyForm::Layout:
        return "layout";
    case ReplyForm::TrailingSum:
        return "trailing sum";
    case ReplyForm::TrailingZero:
        return "trailing zero";
    case ReplyForm::Padded:
        return "padded";
    case ReplyForm::WithoutHumidity:
        return "without humidity";
    }
    return "";
}

qsizetype SerialLoggerSimulator::layoutLength(quint8 code) const
{
    switch (code) {
    case 0x06:
        return kSettingsSize;
    case 0x0C:
        return kAdditionalSize;
    case 0x01:
        return kStatisticsSize;
    case 0x02:
        return -1;
    default:
        return 2;
    }
}

// Shapes a reply for sending; a length set for the code wins over the general form. Record groups
// pass unchanged, as they carry their own sum and vary in length. Locks m_mutex, so callers must
// have released it.
QByteArray SerialLoggerSimulator::inForm(QByteArray reply, quint8 code) const
{
    if (code == 0x02)
        return reply;
    // The setters can grow an image past its layout; the surplus is cut here.
    reply.truncate(layoutLength(code));
    qsizetype length = -1;
    ReplyForm form = ReplyForm::Layout;
    {
        std::lock_guard lock(m_mutex);
        length = m_lengths.value(code, -1);
        form = m_form;
    }
    if (length >= 0) {
        // A length of 162 for the settings gives the 159 layout bytes, their sum and two zeros; a
        // length of 100 just cuts them, without a sum.
        if (length > reply.size()) {
            const quint8 sum = sum8(reply);
            reply.append(char(sum));
        }
        reply.resize(length, '\0');
        return reply;
    }
    switch (form) {
    case ReplyForm::Layout:
        break;
    case ReplyForm::TrailingSum:
        reply.append(char(sum8(reply)));
        break;
    case ReplyForm::TrailingZero:
        reply.append('\0');
        break;
    case ReplyForm::Padded:
        // The areas of the format: settings and additional settings 512, statistics 20,
        // acknowledgements 10 at least.
        reply.resize(code == 0x06 || code == 0x0C ? 512 : code == 0x01 ? 20 : 10, '\0');
        break;
    case ReplyForm::WithoutHumidity:
        // Leaves bytes 0 to 152, ending just before the humidity limits.
        if (code == 0x06 && !m_model.hasHumidity)
            reply.truncate(kSettingsWithoutHumidity);
        break;
    }
    return reply;
}

QByteArray SerialLoggerSimulator::recordGroup(int group) const
{
    std::lock_guard lock(m_mutex);
    QByteArray reply(1, char(kReadReply));
    const qsizetype first = qsizetype(group) * m_model.countPerGroup;
    // With 100 per group and 250 samples, group 2 covers samples 200 to 249. For group 3 the end
    // lies before the start, so the loop adds nothing and the reply is the marker and its sum, 55
    // 55.
    const qsizetype end = qMin<qsizetype>(first + m_model.countPerGroup, m_samples.size());
    for (qsizetype i = first; i < end; ++i) {
        const RawSample &sample = m_samples[i];
        reply.append(char((sample.temperature >> 8) & 0xFF)).append(char(sample.temperature & 0xFF));
        if (m_model.hasHumidity)
            reply.append(char((sample.humidity >> 8) & 0xFF)).append(char(sample.humidity & 0xFF));
    }
    reply.append(char(sum8(reply)));
    return reply;
}

void SerialLoggerSimulator::applySettingsWrite(const QByteArray &frame)
{
    std::lock_guard lock(m_mutex);
    // Skips a field that would reach into the sum byte or past the frame. In a 30-byte frame the
    // daily extremes would need byte 29, which is the sum, so the old value stays; a 31-byte frame
    // brings them.
    const auto copy = [&](QByteArray &image, int to, int from, int width) {
        if (from + width <= frame.size() - 1)
            image.replace(to, width, frame.mid(from, width));
    };
    copy(m_settings, 5, 4, 3);   // interval
    copy(m_settings, 8, 7, 4);   // limits
    copy(m_settings, kStationAt, 11, 1);
    copy(m_settings, 27, 12, 1); // pause allowed
    copy(m_settings, 148, 13, 5); // start delay, key tone, alarm tone, unit, calibration
    copy(m_settings, 153, 18, 6); // humidity limits and calibration
    if (m_model.additionalSettings) {
        copy(m_additional, 5, 24, 3);  // storage mode, sensor, shortened interval
        copy(m_additional, 28, 27, 2); // time display, warning interval
        copy(m_additional, 30, 29, 1); // daily extremes (generation 1 only)
    }
}

// Keeps the time three ways: m_clock as received, for clock(); the raw bytes in the image; and a
// new base from which the running clock counts. The date takes frame bytes 4 to 10.
void SerialLoggerSimulator::applyClockWrite(const QByteArray &frame)
{
    const auto byte = [&](int at) { return int(quint8(frame[at])); };
    const QDate date((byte(4) << 8) | byte(5), byte(6), byte(7));
    const QTime time(byte(8), byte(9), byte(10));
    std::lock_guard lock(m_mutex);
    m_clock = QDateTime(date, time);
    m_settings.replace(kClockAt, 7, frame.mid(4, 7));
    m_clockBase = dateAt(frame, 4);
    m_clockSetAt = m_clockSource();
}

std::optional<SerialLoggerSimulator::LateReply> SerialLoggerSimulator::lateness(quint8 code)
{
    std::lock_guard lock(m_mutex);
    // Counts from zero and whether or not a delay is planned, so answerLate and sendAgain can name
    // a later request by its number.
    const int occurrence = m_requests[code]++;
    for (const LateReply &late : std::as_const(m_lateReplies)) {
        if (late.code == code && late.occurrence == occurrence)
            return late;
    }
    return std::nullopt;
}

// Sleeps by polling the wake pipe, so the destructor can cut it short; callers check m_stop
// afterwards. It goes by real time, not by the source given to setClockSource, and a zero or
// negative delay returns at once.
void SerialLoggerSimulator::hold(std::chrono::milliseconds delay)
{
    // Requests that arrive meanwhile stay in the terminal until the reply has gone out.
    const auto until = std::chrono::steady_clock::now() + delay;
    while (!m_stop) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        pollfd wake = {m_wake[0], POLLIN, 0};
        if (::poll(&wake, 1, int(left.count())) > 0)
            return;
    }
}

void SerialLoggerSimulator::sendReply(const QByteArray &reply)
{
    const qsizetype piece = qsizetype(m_pieceBytes.load());
    if (piece <= 0) {
        writeAll(reply.constData(), reply.size());
        return;
    }
    const auto every = std::chrono::milliseconds(m_pieceEveryMs.load());
    auto next = std::chrono::steady_clock::now();
    for (qsizetype at = 0; at < reply.size() && !m_stop; at += piece) {
        if (at > 0) {
            // Each piece is due at a fixed step from the first, so time spent writing does not add
            // up. In pieces of 64, a 159-byte reply goes out as 64, 64 and 31.
            next += every;
            hold(std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now()));
        }
        writeAll(reply.constData() + at, std::min(piece, reply.size() - at));
    }
}

void SerialLoggerSimulator::writeAll(const char *bytes, qsizetype size)
{
    qsizetype sent = 0;
    while (sent < size) {
        // A write may take only part of the bytes, so the loop goes on from there; an error other
        // than an interruption gives up, and m_bytesSent grows only by what went out.
        const ssize_t n = ::write(m_master, bytes + sent, size_t(size - sent));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        sent += n;
    }
    m_bytesSent += sent;
}

void SerialLoggerSimulator::setPieces(qsizetype bytes, std::chrono::milliseconds every)
{
    m_pieceBytes = bytes;
    m_pieceEveryMs = every.count();
}

// Changes only what the settings reply says; m_model stays, so group size, humidity and frame
// lengths remain those of the chosen model.
void SerialLoggerSimulator::setTypeByte(quint8 type)
{
    std::lock_guard lock(m_mutex);
    m_settings[kTypeAt] = char(type);
}

void SerialLoggerSimulator::setSettingsBytes(int offset, const QByteArray &bytes)
{
    std::lock_guard lock(m_mutex);
    if (m_settings.size() < offset + bytes.size())
        m_settings.resize(offset + bytes.size(), '\0');
    m_settings.replace(offset, bytes.size(), bytes);
    // True when a written byte falls within 31 to 37, as with two bytes at offset 30. The clock
    // must then restart from the stored bytes, or settingsNow would cover the new ones with the
    // old running time.
    if (offset < kClockAt + 7 && offset + bytes.size() > kClockAt) {
        m_clockBase = dateAt(m_settings, kClockAt);
        m_clockSetAt = m_clockSource();
    }
}

void SerialLoggerSimulator::setAdditionalBytes(int offset, const QByteArray &bytes)
{
    std::lock_guard lock(m_mutex);
    if (m_additional.size() < offset + bytes.size())
        m_additional.resize(offset + bytes.size(), '\0');
    m_additional.replace(offset, bytes.size(), bytes);
}

QByteArray SerialLoggerSimulator::settingsImage() const
{
    std::lock_guard lock(m_mutex);
    return settingsNow();
}

QByteArray SerialLoggerSimulator::additionalImage() const
{
    std::lock_guard lock(m_mutex);
    return m_additional;
}

// Words the reply a request would get now, without using up a fault or counting anything. Codes
// other than 0x06, 0x0C and 0x01 give an empty array.
QByteArray SerialLoggerSimulator::formedReply(quint8 code) const
{
    QByteArray reply;
    {
        std::lock_guard lock(m_mutex);
        if (code == 0x06) {
            reply = settingsNow();
        } else if (code == 0x0C) {
            reply = m_additional;
        } else if (code == 0x01) {
            reply = QByteArray(kStatisticsSize, '\0');
            reply[0] = char(kReadReply);
            putBE16(reply, 1, m_reportedCount.value_or(qint16(m_samples.size())));
            putDate(reply, 3, m_start);
        }
    }
    // Outside the lock, because inForm takes m_mutex itself.
    return reply.isEmpty() ? reply : inForm(reply, code);
}

void SerialLoggerSimulator::setSamples(const QList<RawSample> &samples)
{
    std::lock_guard lock(m_mutex);
    m_samples = samples;
}

// From here on the statistics reply gives this count, however many samples are held.
void SerialLoggerSimulator::setReportedCount(qint16 count)
{
    std::lock_guard lock(m_mutex);
    m_reportedCount = count;
}

void SerialLoggerSimulator::setRecordingStart(const QDateTime &start)
{
    std::lock_guard lock(m_mutex);
    m_start = start;
}

QList<SerialLoggerSimulator::RawSample> SerialLoggerSimulator::rampSamples(int count)
{
    QList<RawSample> samples;
    samples.reserve(count);
    // Temperature repeats every 100 samples and humidity every 300, so sample 250 holds 250 and
    // 650.
    for (int i = 0; i < count; ++i)
        samples.append({qint16(200 + i % 100), qint16(400 + i % 300)});
    return samples;
}

QList<SerialLoggerSimulator::RawSample> SerialLoggerSimulator::steadySamples(int count, RawSample sample)
{
    return QList<RawSample>(count, sample);
}

// Faults queue up behind earlier ones. Two of Fault::None followed by one BadSum spoil the third
// answer from now.
void SerialLoggerSimulator::injectFault(quint8 code, Fault fault, int times)
{
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < times; ++i)
        m_faults[code].append(fault);
}

// The limit is compared with all replies to this code since the start, not since this call; if it
// is already reached, the next reply is the last.
void SerialLoggerSimulator::unplugAfter(quint8 code, int replies)
{
    std::lock_guard lock(m_mutex);
    m_unplugAfter[code] = replies;
}

void SerialLoggerSimulator::answerLate(quint8 code, int occurrence, std::chrono::milliseconds delay,
                                       std::chrono::milliseconds then)
{
    std::lock_guard lock(m_mutex);
    // `occurrence` counts from now, 0 being the next request: after three requests it is stored as
    // 3, the number lateness gives the fourth.
    m_lateReplies.append({code, m_requests.value(code) + occurrence, delay, then});
}

void SerialLoggerSimulator::setReplyForm(ReplyForm form)
{
    std::lock_guard lock(m_mutex);
    m_form = form;
}

// A negative length removes the override, and the code follows the general reply form again.
void SerialLoggerSimulator::setReplyLength(quint8 code, qsizetype length)
{
    std::lock_guard lock(m_mutex);
    if (length < 0)
        m_lengths.remove(code);
    else
        m_lengths.insert(code, length);
}

void SerialLoggerSimulator::sendAgain(quint8 code, int occurrence, std::chrono::milliseconds after)
{
    std::lock_guard lock(m_mutex);
    m_againReplies.append({code, m_requests.value(code) + occurrence, after, std::chrono::milliseconds(0)});
}

// Applies to each reply sent over the terminal and comes on top of a planned late delay.
void SerialLoggerSimulator::setPacing(std::chrono::milliseconds pacing)
{
    m_pacingMs = pacing.count();
}

void SerialLoggerSimulator::setChatter(bool on)
{
    // Begins once the thread next wakes: at the next request.
    m_chatter = on;
}

QList<QByteArray> SerialLoggerSimulator::frames() const
{
    std::lock_guard lock(m_mutex);
    return m_frames;
}

QList<QByteArray> SerialLoggerSimulator::framesWithCode(quint8 code) const
{
    QList<QByteArray> matching;
    // Works on the copy from frames(), which does its own locking. The size check is for short
    // frames that replyTo records.
    for (const QByteArray &frame : frames()) {
        if (frame.size() > 2 && quint8(frame[2]) == code)
            matching.append(frame);
    }
    return matching;
}

// Empty until a clock write arrives, and then the time as written; loggerClock gives the running
// one.
std::optional<QDateTime> SerialLoggerSimulator::clock() const
{
    std::lock_guard lock(m_mutex);
    return m_clock;
}

// A stop write sets this state, and a settings write does not touch the status byte, so it does
// not start the logger again.
bool SerialLoggerSimulator::isStopped() const
{
    std::lock_guard lock(m_mutex);
    return m_settings[kStatusAt] == kStopped;
}
