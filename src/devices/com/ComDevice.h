#pragma once

#include "devices/Device.h"
#include "devices/com/ComFrames.h"
#include "devices/transport/SerialBridgeLookup.h"
#include "devices/transport/Sleeper.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>

class ComDevice;
class HolderNote;
struct SerialRecordRules;

// Where the port scan looks for loggers and how it opens them; the defaults are the real ones.
struct ComScanSettings
{
    QString directory = QStringLiteral("/dev");
    // Which USB device a node hangs off; nullptr: the system's device database.
    const SerialBridgeLookup *bridges = nullptr;
    // nullptr: Sleeper::system(). The device found keeps pausing through it, so it must
    // outlive the device.
    Sleeper *sleeper = nullptr;
    std::chrono::milliseconds readTimeout{2000};
    // A new closed transport for a node; empty: the terminal-interface one.
    std::function<std::unique_ptr<LoggerTransport>()> makeTransport;
};

// What the port scan found: the logger, opened, with its settings and statistics read; or
// nothing, with one line per port that could not be used naming the node and the reason.
struct ComScanResult
{
    std::shared_ptr<ComDevice> device;
    QStringList problems;
    // The ports another program holds: a logger may sit behind them.
    QStringList heldElsewhere;
    // Loggers that answered but could not be read: the port, what arrived and why it was
    // refused, for the user.
    QStringList unreadable;
};

// The serial transport of loggers behind a USB-to-serial bridge. Every exchange is one
// request, a fixed pause that gives the logger time to answer, and one read of its reply.
class ComDevice : public Device
{
public:
    // The pauses the loggers need before their reply is read.
    static constexpr std::chrono::milliseconds kReplyPause{500};
    static constexpr std::chrono::milliseconds kRecordGroupPause{600};
    // A frame has ended once the line has been quiet for longer than this: a USB-serial
    // bridge holds bytes until its packet fills or its latency timer (16 ms by default) runs
    // out, and the system's scheduling adds its own delay. Bytes closer together than this
    // are one frame, however many pieces they came in.
    static constexpr std::chrono::milliseconds kFrameEnd{50};
    // The end of every pause is listened through (the rest is slept at once): what the
    // logger sent before it, with nothing after, has ended by the end of the pause.
    static constexpr std::chrono::milliseconds kPauseTail = kFrameEnd + std::chrono::milliseconds(10);
    // Before the port directory is listed a second time.
    static constexpr std::chrono::milliseconds kRelistPause{1000};
    // How often a record read awaiting a reply looks whether it was cancelled.
    static constexpr std::chrono::milliseconds kCancelPoll = Sleeper::kCancelPoll;

    QString className() const override { return QStringLiteral("ComDevice"); }

    // Records per record group of the serial record read.
    virtual int getCountPerGroup() const;

    // The node the port was opened on ("/dev/ttyUSB0"); empty without a port.
    QString fileName() const;
    // Leaves a note naming this logger (model and serial number) on its node for as long as
    // this object lives, for another copy of the program that finds the node held.
    void noteHolder();
    // The pauses go through the sleeper (the system's by default).
    void setSleeper(Sleeper &sleeper) { m_sleeper = &sleeper; }
    Sleeper &sleeper() const { return *m_sleeper; }

    // ---- finding and identifying a logger ----------------------------------------------
    // The candidate nodes; when there is none, lists the directory once more after a pause
    // (a node may still be appearing).
    static QStringList deviceNameList(const ComScanSettings &settings = {});
    // The first candidate port with a logger of a known type, as the model object with its
    // settings and statistics read. A port whose logger reports an unknown type, or whose
    // settings cannot be read whole, is closed and the next one tried.
    static ComScanResult initWithCom(const ComScanSettings &settings = {});
    // The model object of a logger of `typeByte` on an open port (nullptr for an unknown type).
    static std::shared_ptr<ComDevice> initWithHandle(int typeByte, std::unique_ptr<LoggerTransport> port);

    // True when the logger acknowledges the handshake.
    bool handShark();
    // The model type the logger reports (0 to 255), or -1 without a valid reply (lastError()
    // says what came).
    int getDeviceType();

    // ---- operations --------------------------------------------------------------------
    // Every operation answers false on failure with lastError() naming the node and why
    // (a silent logger with the time waited, a bad checksum, an unplugged port, the
    // system's reason).
    // The settings reply is taken in every form the format allows (ComFrames), with this
    // model's type and a recording interval. Every exchange, the settings, statistics and
    // additional reads and the writes too, ends when cancelReadData is set.
    bool readSetting() override;
    // The additional settings and the logger's statistics of the models that have them,
    // read with the settings. False without a whole reply: the values of the settings reply
    // stay, the stream notes that these fields were not read (a settings write reads them
    // again first) and lastError() says why.
    bool readAddition();
    // Marks the limits, delays and zone types these loggers do not have as not in use.
    void setUnuseProperty();
    bool readStatistics() override;
    // Reads the record groups into RecordList; readExtent and readError() say how far it got
    // and why it stopped short. A cancel is noticed within about kCancelPoll, in the pause
    // before a reply as while it is awaited, also while a group is being tried again. The
    // failure text counts the retries the read made. False when a group could not be
    // read (or the record count is unknown): the records read before it stay.
    bool readData() override;
    bool writeUserinfo();
    bool syncDeviceClock() override;
    // The trip description, the clock and the settings. On a model with additional
    // settings these go out only over the additional settings read from the logger: when
    // they did not come with the settings, they are read first, the logger's own values
    // are written back in place of fields the window could not show, and when they cannot
    // be read nothing is written.
    bool writeSetting() override;
    bool stopLogging() override;
    // Closes the port; always true.
    bool close() override;
    // What the last settings read could not read (the additional settings), for the user;
    // empty when it read everything.
    const QString &settingsNotice() const { return m_settingsNotice; }

protected:
    std::shared_ptr<Device> makeEmpty() const override { return std::make_shared<ComDevice>(); }

    // Replies that were no reply of the kind their request expects, and late replies counted
    // off as they came, since the object was made.
    qint64 droppedReplies() const { return m_droppedReplies; }

private:
    // The outcome of an exchange that brought no reply.
    enum class ReplyOutcome { Silent, Dropped, Cancelled };
    // One exchange: the line is settled, the frame goes out whole, the pause passes, then
    // the reply is taken as a reply of `shape` (ComFrames::ReplyShape, the one table of what
    // each request expects). Nothing when the frame did not go out whole or the port failed;
    // empty when no reply came (m_outcome says whether nothing came, something was dropped,
    // or cancelReadData was set, which every wait looks at).
    //
    // Replies carry nothing that ties them to their request and take several lengths, so
    // the exchange goes by what it knows of the stream. A logger answers in turn: every reply
    // given up (a cancel, a timeout, a reply begun and cut short) is owed, one entry each,
    // and counted off the front of what arrives; one that could be taken for this one is
    // waited for before the request goes out. A reply that was only left unread by a cancel
    // comes in its time and costs nothing more; one that comes late, or never within
    // owedPatience(), makes replies suspect for a while (suspicious()): each is taken only
    // once the line has settled behind it, and a read's only when two in a row agree. A
    // reply the logger sends again is an extra frame: in front of another it is counted
    // off; alone, a read's reply equal to another request's is that one sent again, an
    // acknowledgement is taken once no other follows it within the logger's time, and a
    // record group (they repeat with the samples) is taken once two in a row agree
    // (readRecordGroup).
    std::optional<QByteArray> exchange(QByteArrayView frame, const ComFrames::ReplyShape &shape,
                                       std::chrono::milliseconds pause);
    // The same with the shape the frame's request expects for this model.
    std::optional<QByteArray> exchange(QByteArrayView frame, std::chrono::milliseconds pause);
    // A read request of a model's own kind; after a late or lost reply, asked until two
    // replies in a row agree (at most a few times): one may be the late one. Three must
    // agree where a reply may be a lost one or the logger sends copies (the reply and its
    // copy agree); a reply refused for a talking line around it is asked again.
    std::optional<QByteArray> confirmedRead(QByteArrayView frame, const ComFrames::ReplyShape &shape);
    // Before a request: waits for the owed replies this one could be taken for and, after a
    // dropped reply, for the line to settle; bounded in time, named in the progress, ended
    // by a cancel. False when the port failed, the wait was cancelled, or the line never
    // settled (m_replyProblem says so).
    bool settleLine(LoggerTransport &port, QByteArrayView frame, const ComFrames::ReplyShape &shape);
    // After the pause: the reply, or empty (see exchange).
    QByteArray receive(LoggerTransport &port, QByteArrayView frame, const ComFrames::ReplyShape &shape,
                       std::chrono::milliseconds pause, QByteArray bytes);
    // Counts off what lies in front of this request's reply: owed and lost replies, and
    // replies sent again with another frame behind them. A reply of `frame` itself with
    // nothing behind it stays, and so does a lost one alone that is whole as `expected`.
    // True when something was taken off.
    bool stripFront(LoggerTransport &port, QByteArray &bytes, QByteArrayView frame,
                    const ComFrames::ReplyShape *expected = nullptr);
    bool stripOwed(LoggerTransport &port, QList<LoggerTransport::OwedSerialReply> &list, QByteArray &bytes,
                   QByteArrayView frame, bool lost, const ComFrames::ReplyShape *expected);
    // A reply sent again, bytes, then a whole reply of `shape`: the first two counted off.
    void stripCopyBefore(LoggerTransport &port, QByteArray &bytes, QByteArrayView frame,
                         const ComFrames::ReplyShape &shape);
    void oweReply(LoggerTransport &port, QByteArrayView frame, const ComFrames::ReplyShape &shape);
    // How long after its request a reply began whose first byte was seen `at`, as the
    // pause's slices see it: counted from the request, or from as early as the reply before
    // it may have ended where the logger was still sending that.
    std::chrono::milliseconds answerAfter(std::chrono::steady_clock::time_point at) const;
    // The reply a request whose reply was taken: remembered a while, for a copy of it.
    void noteSeen(LoggerTransport &port, QByteArrayView frame, const QByteArray &reply);
    // Whether `bytes` are whole as this model's settings reply, or as a statistics or
    // acknowledgement the logger gave lately (its stored fields alike), or the front of one of
    // those, cut short: that reply again, never a record group nor the additional settings.
    bool isOtherKindsReply(LoggerTransport &port, QByteArrayView bytes) const;
    // Why a whole reply of `shape` cannot be this logger's (statistics with a negative count,
    // a count beyond what the model holds, or records without a start that decodes).
    std::optional<QString> impossibleReply(const ComFrames::ReplyShape &shape, QByteArrayView bytes) const;
    // The reply with the fields that change as the logger runs set to zero (the clock of the
    // settings; while it records, the statistics' count and the additional reply's figures):
    // replies agree when these agree.
    QByteArray storedPart(ComFrames::ReplyKind kind, QByteArrayView reply) const;
    // Whether `bytes` equal the reply the logger gave another request lately (or, with
    // `recentOnly` false, the last one it gave any other request); lately counted from when
    // `bytes` began to come, where known.
    bool repeatsAnother(LoggerTransport &port, QByteArrayView frame, QByteArrayView bytes, bool recentOnly,
                        std::optional<std::chrono::steady_clock::time_point> began = std::nullopt) const;
    // One slice of a wait: appends what came. False when the port failed. A slice of zero
    // takes only what is there.
    bool readSlice(QByteArray &bytes, std::chrono::milliseconds slice);
    // True (and the transport status says so) when the user cancelled.
    bool cancelled();
    // Names the wait before a request in the progress (a late reply, or a line that has not
    // gone quiet), and takes the name away again.
    void noteWait(bool waiting, bool forLateReply);
    // Why the exchange that answered `reply` brought no reply.
    QString replyProblem(const std::optional<QByteArray> &reply) const;
    // The read timeout, at most 2 s: the measure of the logger's lateness.
    std::chrono::milliseconds lateness() const;
    // How long an owed reply may still come; how long the line must stay quiet to have
    // settled (longer than a logger leaves between two replies).
    std::chrono::milliseconds owedPatience() const;
    std::chrono::milliseconds settleTime() const;
    // How long after a reply another one it displaced would come: the pause, or the slowest
    // answer of the operation, and the reply's own bytes.
    std::chrono::milliseconds displacedReplyWait(std::chrono::milliseconds pause,
                                                 const ComFrames::ReplyShape &shape) const;
    // A reply was given up as lost, or came late, not long ago: it may still come.
    bool suspicious() const;
    // Replies are suspect for a while from now.
    void suspectFromNow();
    // A frame came that nothing asked for (a reply sent again, bytes before a request): for a
    // while the logger is taken to send copies (sendsCopies()).
    void noteExtraFrame();
    bool sendsCopies() const;
    // Nothing owed or lost, nothing suspect, no copies lately and no stray bytes before the
    // last request.
    bool lineSettled() const;
    // That, and no reply dropped, unanswered in its time nor extra frame seen since the
    // record read began.
    bool lineClean() const;
    // Reads group `group` until a whole group of its length arrives or the read's retries
    // (counted in `retries`) are used up; every retry is told to the delegate. Nothing on
    // failure, with `why`; nothing too when the read was cancelled meanwhile.
    std::optional<QByteArray> readRecordGroup(int group, qsizetype expectedRecords, const SerialRecordRules &rules,
                                              int &retries, QString &why);
    // How a checkpoint ended.
    enum class Checkpoint { Passed, NotHeard, Cancelled, Failed };
    // Where the replies to earlier requests end: a request of another kind, whose reply is
    // known and cannot be taken for records (the statistics; the settings or the handshake
    // while a reply of that kind is still to come or came lately), goes out, and the line is
    // heard until that reply has come. The logger answers in turn, so whatever came before it
    // answered earlier requests and is dropped, and whatever comes after it answers requests
    // sent after it; nothing of the earlier ones is owed any more. NotHeard when its reply did
    // not come while the logger kept sending (or within a bound): it is owed then, and the
    // line settles.
    Checkpoint checkpoint();
    // Where in `bytes`, a frame that has `ended` or is still arriving, the checkpoint's reply
    // of `shape` begins (the last place), or -1: with no more than its own area behind it, the
    // handshake only where the frame begins, and while the frame arrives only a reply known
    // byte for byte that fills its area.
    qsizetype checkpointReplyAt(QByteArrayView bytes, const ComFrames::ReplyShape &shape,
                                const QByteArray &reference, bool ended) const;
    // After a write's acknowledgement did not come in time (it is owed, and nothing else
    // is): waits for it as long as an owed reply may come. True when it came whole: the
    // logger took the write.
    bool lateAcknowledgement(QByteArrayView frame, const ComFrames::ReplyShape &shape);
    // Whether a write was acknowledged; otherwise `step` fails naming why: the frame did
    // not go out, nothing came back, or what came was no acknowledgement of it.
    bool acknowledged(const std::optional<QByteArray> &reply, const QString &step);
    // Tells the delegate that a group is tried again (retry `retry` of the `allowed` the read
    // has for the kind: nothing came, or what came was unusable), or, with retry 0, that a
    // group arrived after retries.
    void noteRetry(bool silent, int retry, int allowed);
    // The additional settings read into `into`, and the reply; nothing without a whole reply
    // (the values in `into` stay, lastError() says why).
    std::optional<QByteArray> readAdditionInto(DeviceConfig &into);
    SerialRecordRules recordRules() const;
    // The least length of a full record group's reply: what a copy of another group needs.
    qsizetype wholeGroupLength() const;
    quint8 oldStationByte() const;

    // A listener to a line that never stops keeps no more than this.
    static constexpr qsizetype kMostHeld = 4 * 10000;

    // Shared only so that the class needs no complete type here.
    std::shared_ptr<HolderNote> m_holderNote;

    Sleeper *m_sleeper = &Sleeper::system();
    // A reply was dropped: the next request waits until the line has settled.
    bool m_unsettled = false;
    // Until then replies are taken only once the line has settled behind them.
    std::chrono::steady_clock::time_point m_suspectUntil;
    std::chrono::steady_clock::time_point m_lastByteAt;
    // The earliest the last bytes may have come: when they were seen, where a read waited
    // for them; where a look after a sleep found them, when the line was last looked at
    // without them (m_lastLookAt).
    std::chrono::steady_clock::time_point m_lastByteFrom;
    std::chrono::steady_clock::time_point m_lastLookAt;
    // The last read that brought bytes brought one, begun a frame's end or more after the
    // bytes before it: a frame of its own, never the trailing sum of what came before.
    bool m_lastReadLone = false;
    // What came in the pause came before its listened end, and nothing since: that frame
    // has ended (cleared as more bytes come).
    bool m_quietThroughTail = false;
    // When the pause's slices first saw bytes, and the earliest they may have come.
    std::chrono::steady_clock::time_point m_earlyBeganAt;
    std::chrono::steady_clock::time_point m_earlyBeganFrom;
    // What each look of the pause found: the bytes up to `upTo` of what came in the pause
    // came between `from` and `at`. A reply counted off in front of this request's ended,
    // and this one's began, in the look that found their bytes, not in the last one.
    struct Arrival
    {
        qsizetype upTo = 0;
        std::chrono::steady_clock::time_point from;
        std::chrono::steady_clock::time_point at;
    };
    QList<Arrival> m_earlyArrivals;
    // When the last request went out, and its pause.
    std::chrono::steady_clock::time_point m_requestAt;
    std::chrono::milliseconds m_pause{0};
    // The longest a reply took to begin, request to first byte, in the current operation.
    std::chrono::milliseconds m_slowestAnswer{0};
    // The quickest answer (answerAfter) of the replies taken in the current operation: the
    // logger's own pace. Seen to a slice of the pause, and no shorter than the logger took.
    std::optional<std::chrono::milliseconds> m_answerPace;
    // How much longer than the logger's the pace may be besides: counted from a reply counted
    // off in a slice of the pause (it ended somewhere in that slice), as long as that slice;
    // nothing once an answer was counted from the request or from an end known exactly. A
    // reply is taken for an early one only when it is early by that much more.
    std::chrono::milliseconds m_paceSlack{0};
    // The last pace of any operation known so: a reply given up before this operation knew the
    // pace (a Cancel in its first exchange) is still the logger's, answered at its pace.
    std::optional<std::chrono::milliseconds> m_loggerPace;
    // When the last reply taken or counted off ended (its last byte seen), and the earliest
    // that byte may have come.
    std::chrono::steady_clock::time_point m_lastReplyEnd;
    std::chrono::steady_clock::time_point m_lastReplyEndFrom;
    // The bytes after a reply counted off at the end of what had come that may still belong
    // to it (its sum, padding): taken off when they come before the next reply's marker.
    qsizetype m_owedTail = 0;
    // While the line is settled before a request: when the first byte of what is heard in
    // front came, where known (an owed reply that began at the logger's pace is its answer).
    std::optional<std::chrono::steady_clock::time_point> m_heardFrontAt;
    std::chrono::steady_clock::time_point m_heardFrontFrom;
    ReplyOutcome m_outcome = ReplyOutcome::Silent;
    QString m_replyProblem;
    QByteArray m_dropped;
    QString m_retryNote;
    QString m_settingsNotice;
    qint64 m_droppedReplies = 0;
    // Frames that came though nothing was asked: replies sent again, bytes before a request.
    qint64 m_extraFrames = 0;
    // Owed replies that came in their time (a Cancel only left them unread), counted off.
    qint64 m_repliesInTime = 0;
    // Requests the logger did not answer within the read timeout (a checkpoint's among them).
    qint64 m_missedReplies = 0;
    // Replies dropped, come late or not come in their time, and extra frames: what the line
    // did wrong so far.
    qint64 faultsSeen() const { return m_droppedReplies - m_repliesInTime + m_extraFrames + m_missedReplies; }
    // Those when the record read began.
    qint64 m_faultsAtReadStart = 0;
    std::chrono::steady_clock::time_point m_copiesUntil;
    // The last reply taken equals a recent reply of another request: it may be that one sent
    // again, and the reply to this request still to come.
    bool m_tookRepeat = false;
    // That reply, a record group, came far later than the logger answers, is longer than a
    // last group's records, or holds records that differ among themselves.
    bool m_repeatOffPace = false;
    // Of which far later than the logger answers: a reply of an earlier request may have
    // come in its place.
    bool m_repeatLate = false;
    // The last group read was taken as equal to another's on a clean line, unconfirmed.
    bool m_tookEqualUnasked = false;
    // The last group read was confirmed by a second reply to its request.
    bool m_groupConfirmed = false;
    // An owed record group equal to another request's reply was counted off as the owed one
    // (it came at the logger's pace): it may have been that reply sent again, and the owed
    // one still to come in place of the next.
    bool m_owedEqualTaken = false;
    // The last reply taken began earlier after its request than the logger answers (by more
    // than a frame's end): the reply of a request before it, the logger one behind.
    bool m_answeredEarly = false;
    // The last reply taken began later after its request than the logger answers (by more
    // than a frame's end): a reply to an earlier request, come late, looks so too.
    bool m_answeredLate = false;
    // After the last reply taken, listens as long as the logger takes to answer: true when
    // a frame came nobody asked for (heard out before the next request).
    bool repliesBehind();
    // How many replies of its request the last exchange took in: two when the reply came twice.
    int m_repliesTaken = 1;
    // The last exchange's frame went out (whatever became of its reply).
    bool m_frameSent = false;
    // The line was not quiet before the last request: stray bytes may fall into its reply.
    bool m_lineNoisy = false;
    // The last exchange's reply, one without a sum, was refused for the bytes behind it.
    bool m_talkingLine = false;
    // The last exchange's reply may be a reply given up as lost, come after all.
    bool m_mayBeLost = false;
    // The last exchange's reply came while replies were suspect or one owed was overdue.
    bool m_replySuspect = false;
    // The last exchange's reply began while an earlier request's reply was still owed in its
    // time: the logger answers in turn, so it answered something before this request.
    bool m_outOfTurn = false;
    // The last statistics and settings replies taken, as the logger holds them: what a
    // checkpoint's reply is known by (the settings' until a write may have changed them).
    QByteArray m_statisticsReply;
    QByteArray m_settingsReply;
    // The checkpoints sent since the last one was passed whose reply was not heard.
    QList<QByteArray> m_checkpointsUnheard;
};

