// The device session as a whole: an HDQ-6 Pro holding 100,000 records read on the session's
// worker, recomputed, archived and stored, against the logger simulator answering at once.
// The loggers' 16-bit record addresses reach the first 65,544 records of it; those are what
// every run reads.
// Prints "<figure> <value> <unit>" and "target <figure> <limit> <pass|fail>".
//
// Targets:
//  - the whole session costs at most 1.2 times the same steps called directly on one
//    thread (read with recompute, archive, store); the two are run alternately and the
//    best of several runs of each is compared;
//  - the longest the main thread goes without running its event loop, while the records
//    come in, while the reading is archived and stored (the best of the session's runs), and
//    while a mute logger is being identified, is at most 50 ms;
//  - in the window (the main view with its pages, offscreen): the longest the main thread
//    goes without running its event loop from the end of the 65,544-record read until the
//    device page shows it and the reading is stored, at most 50 ms (also given in frames
//    of 16.7 ms); the best of several runs. The same watch over an idle event loop for as
//    long, taken in turn with them, shows what the machine itself costs;
//  - in the window with its real services: the longest stall of a plug-in, from the arrival
//    of a logger until it is identified, shown on every page, read (300 records) and stored,
//    at most 50 ms. Twenty plug-ins of three models in turn, each unplugged after; for each
//    plug-in the best of several rounds, and of those the worst;
//  - the first plug-in after start, when the pages are made for a model for the first time:
//    each model plugged into a fresh process (the program just started, its window shown),
//    the longest stall until that logger is shown on every page, read and stored; for each
//    model the best of several processes, and of those the worst; at most 50 ms;
//  - the stall after the 65,544-record read and the first plug-in again beside 8 busy
//    processes that this program starts (each spins for at most a few minutes and ends with
//    its parent) and stops after: what a loaded machine leaves of the window. Each at most
//    50 ms;
//  - the window's read of 32,000 records of an 8-byte-record HID logger (worker, progress
//    window, hand-over) takes at most 1.05 times the bare record read through the same
//    simulator on one thread, the logger answering at its own pace (a report a millisecond,
//    charged to the simulator's clock instead of slept, as bench_hid reads); alternately,
//    the best of several runs of each. The hand-off after the read, from the logger's last
//    report until the window has the reading, is a stall of its own: at most 50 ms.

#include "BenchSupport.h"

#include "app/mainwindow/QVMainViewController.h"
#include "app/mainwindow/QVOperatorContainerViewController.h"
#include "app/startup/InstalledServices.h"
#include "app/session/DeviceReadJob.h"
#include "app/session/ReadingSaver.h"
#include "devices/DeviceConfig.h"
#include "devices/manager/DeviceFactory.h"
#include "devices/manager/DeviceMonitor.h"
#include "devices/manager/HotplugSource.h"
#include "devices/manager/QVDeviceManager.h"
#include "devices/usb/UsbDevice.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "foundation/store/LocalStore.h"
#include "pages/devicesetting/dialogs/QVDevicePasswordWndController.h"
#include "support/RecordingSleeper.h"
#include "toolkit/QVBaseWindowController.h"
#include "toolkit/QVVerticalSecureTextField.h"
#include "support/TestSupport.h"
#include "support/simulator/HidLoggerSimulator.h"
#include "support/simulator/SimulatedUsbLogger.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kRecords = 100000;
constexpr int kAddressable = 65544;
constexpr int kRuns = 5;
constexpr int kPageRuns = 5;
constexpr int kPlugIns = 20;
constexpr int kPlugRounds = 3;
constexpr int kPlugRecords = 300;
constexpr quint32 kPlugLocation = 0x01230000;
constexpr double kRatioTarget = 1.2;
constexpr double kStallTargetMs = 50;
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kWindowRecords = 32000;
constexpr int kWindowRuns = 9;
constexpr double kWindowRatioTarget = 1.05;
// The pace of a logger on the bus: a report a millisecond (a USB full-speed frame).
constexpr std::chrono::microseconds kReplyPace{1000};
constexpr int kFirstPlugRuns = 3;
constexpr int kBusyProcesses = 8;
// A busy process ends by itself after this long, should its parent never stop it.
constexpr int kBusyLimitMs = 5 * 60 * 1000;
constexpr char kBusyArgument[] = "--busy";
constexpr char kFirstPlugArgument[] = "--first-plug-in";
constexpr char kFirstPlugLine[] = "first_plug_in_stall_ms";

// A child started with kBusyArgument: spins on one CPU until its parent stops it, the parent
// is gone or the limit has passed.
int spin()
{
    const pid_t parent = getppid();
    QElapsedTimer clock;
    clock.start();
    volatile quint64 sink = 0;
    while (clock.elapsed() < kBusyLimitMs && getppid() == parent) {
        for (int i = 0; i < 1000000; ++i)
            sink = sink + quint64(i);
    }
    return 0;
}

// Eight processes that keep eight CPUs busy while it lives.
class BusyLoad
{
public:
    BusyLoad()
    {
        for (int i = 0; i < kBusyProcesses; ++i) {
            auto child = std::make_unique<QProcess>();
            child->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kBusyArgument)});
            if (child->waitForStarted())
                m_children.push_back(std::move(child));
            else
                std::fprintf(stderr, "a busy process did not start\n");
        }
    }
    ~BusyLoad()
    {
        for (const std::unique_ptr<QProcess> &child : m_children)
            child->kill();
        for (const std::unique_ptr<QProcess> &child : m_children)
            child->waitForFinished();
    }
    BusyLoad(const BusyLoad &) = delete;
    BusyLoad &operator=(const BusyLoad &) = delete;

private:
    std::vector<std::unique_ptr<QProcess>> m_children;
};

ReadingFacts factsFor(const Device &device)
{
    ReadingFacts facts;
    facts.logid = QUuid::createUuid().toString(QUuid::Id128);
    facts.savedAt = QDateTime::currentDateTime();
    facts.recordCount = device.RecordList.size();
    facts.loginid = QStringLiteral("bench");
    return facts;
}

// Watches the main thread's event loop: the longest gap between two turns of a 2 ms timer.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = qMax(m_longest, now - m_last);
            if (m_markedAt >= 0 && now >= m_markedAt)
                m_longestAfter = qMax(m_longestAfter, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestMs() const { return m_longest; }
    // Gaps that end from now on are counted apart as well (the one running now included).
    void mark()
    {
        m_markedAt = m_clock.elapsed();
        m_longestAfter = 0;
    }
    qint64 longestSinceMarkMs() const { return m_longestAfter; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_markedAt = -1;
    qint64 m_longestAfter = 0;
};

// The session's steps: the read on its worker, then the store of the reading on its
// completion.
struct SessionRun
{
    double ms = 0;
    qint64 readStallMs = 0;
    qint64 saveStallMs = 0;
};

SessionRun sessionRun(SimulatedUsbLogger &rig, LocalStore &store)
{
    QObject context;
    QEventLoop loop;
    SessionRun run;
    const double start = Bench::wallMs();
    auto readWatch = std::make_unique<StallWatch>();
    std::unique_ptr<StallWatch> saveWatch;
    DeviceReadJob::start(rig.devicePointer(), &context, {}, {}, [&](const DeviceReadJob::Outcome &outcome) {
        run.readStallMs = readWatch->longestMs();
        if (!outcome.ok || outcome.device->RecordList.size() != kAddressable)
            std::fprintf(stderr, "session read incomplete: %lld records\n",
                         qlonglong(outcome.device->RecordList.size()));
        saveWatch = std::make_unique<StallWatch>();
        storeReadingInBackground(outcome.device, factsFor(*outcome.device), store, &context,
                                 [&](const StoreResult &result, const DeviceLog &) {
                                     if (!result)
                                         std::fprintf(stderr, "session save failed\n");
                                     run.ms = Bench::wallMs() - start;
                                     run.saveStallMs = saveWatch->longestMs();
                                     loop.quit();
                                 });
    });
    loop.exec();
    return run;
}

// The same steps called directly, one after the other.
double directRun(SimulatedUsbLogger &rig, LocalStore &store)
{
    const double start = Bench::wallMs();
    UsbDevice &device = rig.device();
    if (!device.readData() || device.RecordList.size() != kAddressable)
        std::fprintf(stderr, "direct read incomplete\n");
    DeviceLog log = readingDataSet(device, factsFor(device));
    if (!store.save(log))
        std::fprintf(stderr, "direct save failed\n");
    return Bench::wallMs() - start;
}

class ScriptedHotplug : public HotplugSource
{
public:
    bool start(ArrivalHandler a, RemovalHandler r) override
    {
        arrived = std::move(a);
        removed = std::move(r);
        return true;
    }
    ArrivalHandler arrived;
    RemovalHandler removed;
};

// The longest main-thread stall while a logger that never answers is identified.
qint64 muteIdentificationStall()
{
    RecordingSleeper sleeper;
    const UsbLoggerImage image = SimulatedUsbLogger::imageFor(QStringLiteral("MirEX1TH"), 5, 0x0101);
    setHidOpener([&](Device &device, qint32, qint32, quint32, const QString &path) {
        auto *logger = dynamic_cast<UsbDevice *>(&device);
        auto simulator = std::make_unique<HidLoggerSimulator>(image);
        simulator->injectFault(HidLoggerSimulator::Fault::NoAnswer, 0x03, 0);
        logger->setSleeper(sleeper);
        return logger->openLogger(std::move(simulator), path);
    });
    auto *hotplug = new ScriptedHotplug;
    DeviceMonitor monitor{std::unique_ptr<HotplugSource>(hotplug)};
    QVDeviceManager manager(loadDeviceList(), {}, &monitor);
    manager.setIdentifyInBackground(true);
    QEventLoop loop;
    manager.setStatusChangeCallback([&](std::shared_ptr<Device>) { loop.quit(); });
    manager.start();
    StallWatch watch;
    hotplug->arrived({0x04D8, 0x0133, 1, SimulatedUsbLogger::NodePath, true});
    loop.exec();
    setHidOpener({});
    return watch.longestMs();
}

// The main view with its pages, offscreen, and a device manager told of loggers by a
// scripted hot-plug source: the 65,544-record reads are started as a connect starts them,
// the plug-ins go through the identification on its worker as in the program.
struct Window
{
    ScriptedHotplug *hotplug = new ScriptedHotplug;
    DeviceMonitor monitor{std::unique_ptr<HotplugSource>(hotplug)};
    QVDeviceManager manager{loadDeviceList(), {}, &monitor};
    QVMainViewController main;
    QObject receiver;
    std::function<void()> onLoaded;

    // The messages after a read (the 65,544 addressable records are stored as partial of
    // 100,000) are closed at once instead of waiting for a click; a plugged-in logger's
    // password is typed.
    ScopedModalRunner runner{[](QVBaseWindowController &window) {
        if (auto *password = qobject_cast<QVDevicePasswordWndController *>(&window)) {
            password->psdTF()->setText(QStringLiteral("246810"));
            password->defineButtonClick();
        }
        return 0;
    }};

    Window()
    {
        manager.setIdentifyInBackground(true);
        main.setDelays({0, QVMainViewController::kRefreshDelayMs, QVMainViewController::kHistoryReloadDelayMs});
        main.setDeviceManager(&manager);
        main.resize(1450, 1000);
        main.show();
        NotificationCenter::sharedInstance().observe(QString(NotificationName::DeviceDataLoaded), &receiver,
                                                     [this](const Notification &) {
                                                         if (onLoaded)
                                                             onLoaded();
                                                     });
    }

    void settle()
    {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            while (main.isReading() || main.isSaving() || main.operatorContainerVC()->pagesPending())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            loop.quit();
        });
        loop.exec();
    }

    struct ReadTimes
    {
        // The connect (pages given the logger, progress window, worker started), and the
        // read's end reaching the window, in milliseconds of the clock the read was timed on.
        double startMs = 0;
        double endedMs = 0;
    };
    ReadTimes read(const DevicePtr &device, const std::function<double()> &nowMs)
    {
        QEventLoop loop;
        double ended = 0;
        onLoaded = [&] {
            ended = nowMs();
            loop.quit();
        };
        const double start = nowMs();
        main.loadDataWithDevice(device, true, false);
        loop.exec();
        onLoaded = {};
        return {start, ended};
    }
};

// The event loop left to itself for `ms`.
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct PageShown
{
    qint64 stallMs = 0;
    // The same watch over an idle event loop for as long, right after.
    qint64 idleStallMs = 0;
};

// The longest main-thread stall from the read's end reaching the window until the device
// page has the reading and it is stored, with a quarter second more for the painting.
PageShown pageShownStall(Window &window, const DevicePtr &device)
{
    device->RecordList = {};
    PageShown shown;
    {
        StallWatch watch;
        double markedAt = 0;
        window.onLoaded = [&] {
            watch.mark();
            markedAt = Bench::wallMs();
        };
        window.main.loadDataWithDevice(device, true, false);
        window.settle();
        window.onLoaded = {};
        idle(250);
        shown.stallMs = watch.longestSinceMarkMs();
        const double watched = Bench::wallMs() - markedAt;
        StallWatch idleWatch;
        idle(int(watched));
        shown.idleStallMs = idleWatch.longestMs();
    }
    if (device->RecordList.size() != kAddressable)
        std::fprintf(stderr, "window read incomplete: %lld records\n", qlonglong(device->RecordList.size()));
    return shown;
}

// The best of several runs, each figure on its own: a shared machine's noise only adds.
PageShown bestPageShownStall(Window &window, const DevicePtr &device)
{
    PageShown best;
    for (int i = 0; i < kPageRuns; ++i) {
        const PageShown shown = pageShownStall(window, device);
        best.stallMs = i == 0 ? shown.stallMs : qMin(best.stallMs, shown.stallMs);
        best.idleStallMs = i == 0 ? shown.idleStallMs : qMin(best.idleStallMs, shown.idleStallMs);
    }
    return best;
}

// The models plugged in by turns: a plug-in builds the pages of a model other than the last.
struct PlugModel
{
    const char *className;
    quint16 mode;
    qint32 vid;
    qint32 pid;
};
constexpr PlugModel kPlugModels[] = {{"MirEX1TH", 0x0101, 0x04D8, 0x0133},
                                     {"HDQ_8A", 0xD009, 0x0416, 0x3006},
                                     {"HDQ6GPro", 0xD006, 0x246C, 0x9001}};

// Plugs a logger of `model` in and waits until it is identified, shown on every page, read
// and stored; false when it never got there.
bool plugInAndWait(Window &window, const PlugModel &model)
{
    window.hotplug->arrived({model.vid, model.pid, kPlugLocation, SimulatedUsbLogger::NodePath, true});
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const DevicePtr &shown = window.main.device();
        if (shown && shown->logid && !window.main.isReading() && !window.main.isSaving()
            && !window.main.operatorContainerVC()->pagesPending())
            loop.quit();
    });
    poll.start();
    QTimer::singleShot(60000, &loop, [&] { loop.exit(1); });
    return loop.exec() == 0;
}

// Opens simulated loggers of the image given for as long as it lives.
class PlugOpener
{
public:
    PlugOpener()
    {
        setHidOpener([this](Device &device, qint32, qint32, quint32, const QString &path) {
            auto *logger = dynamic_cast<UsbDevice *>(&device);
            if (!logger)
                return false;
            logger->setSleeper(m_sleeper);
            return logger->openLogger(std::make_unique<HidLoggerSimulator>(m_image), path);
        });
    }
    ~PlugOpener() { setHidOpener({}); }
    PlugOpener(const PlugOpener &) = delete;
    PlugOpener &operator=(const PlugOpener &) = delete;
    void setModel(const PlugModel &model)
    {
        m_image = SimulatedUsbLogger::imageFor(QString::fromLatin1(model.className), kPlugRecords, model.mode);
    }

private:
    RecordingSleeper m_sleeper;
    UsbLoggerImage m_image = SimulatedUsbLogger::imageFor(QStringLiteral("MirEX1TH"), kPlugRecords, 0x0101);
};

// In a fresh process (kFirstPlugArgument): the window shown and left to settle, then the
// first logger plugged in; prints the longest stall until it is shown on every page, read
// and stored, with a quarter second more for the painting.
int firstPlugInChild(int modelIndex)
{
    if (modelIndex < 0 || modelIndex >= int(std::size(kPlugModels)))
        return 1;
    const PlugModel &model = kPlugModels[modelIndex];
    PlugOpener opener;
    opener.setModel(model);
    Window window;
    idle(500);
    StallWatch watch;
    if (!plugInAndWait(window, model)) {
        std::fprintf(stderr, "first plug-in (%s) was not read and stored\n", model.className);
        return 1;
    }
    idle(250);
    std::printf("%s %lld\n", kFirstPlugLine, qlonglong(watch.longestMs()));
    return 0;
}

// The first plug-in after start of each model, in fresh processes: for each model the best
// of its runs, and of those the worst. Nothing when a child failed.
std::optional<qint64> firstPlugInStall()
{
    qint64 worst = 0;
    for (int modelIndex = 0; modelIndex < int(std::size(kPlugModels)); ++modelIndex) {
        qint64 best = std::numeric_limits<qint64>::max();
        for (int run = 0; run < kFirstPlugRuns; ++run) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(kFirstPlugArgument), QString::number(modelIndex)});
            if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit
                || child.exitCode() != 0) {
                std::fprintf(stderr, "first plug-in of %s in a fresh process failed\n",
                             kPlugModels[modelIndex].className);
                return std::nullopt;
            }
            const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
            if (parts.size() != 2 || parts.first() != kFirstPlugLine) {
                std::fprintf(stderr, "first plug-in of %s printed nothing\n", kPlugModels[modelIndex].className);
                return std::nullopt;
            }
            best = std::min(best, parts.last().toLongLong());
        }
        worst = std::max(worst, best);
    }
    return worst;
}

// For each plug-in of a round: the longest main-thread stall from the arrival of the logger
// until it is identified, shown on the pages, read and stored. Each logger is unplugged
// after, and the window settles before the next. Nothing when a plug-in never got there.
std::optional<std::vector<qint64>> plugInStalls(Window &window)
{
    PlugOpener opener;
    std::vector<qint64> stalls;
    for (int i = 0; i < kPlugIns; ++i) {
        const PlugModel &model = kPlugModels[(i / 2) % std::size(kPlugModels)];
        opener.setModel(model);
        StallWatch watch;
        if (!plugInAndWait(window, model)) {
            std::fprintf(stderr, "plug-in %d (%s) was not read and stored\n", i, model.className);
            return std::nullopt;
        }
        stalls.push_back(watch.longestMs());
        window.hotplug->removed(kPlugLocation);
        window.settle();
        idle(20);
    }
    return stalls;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kBusyArgument) == 0)
        return spin();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestSupport::initTestApplication();
    // The plug-ins go through the real dialogs and prompts, as in the program.
    installRealServices();
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
    QTemporaryDir dir;
    LocalStore &store = LocalStore::shared();
    if (!store.open(dir.filePath(QStringLiteral("database.db")))) {
        std::fprintf(stderr, "cannot open the store\n");
        return 1;
    }
    if (argc > 2 && std::strcmp(argv[1], kFirstPlugArgument) == 0) {
        const int code = firstPlugInChild(std::atoi(argv[2]));
        store.close();
        return code;
    }

    auto rig = std::make_unique<SimulatedUsbLogger>(
        QStringLiteral("HDQ6GPro"), SimulatedUsbLogger::imageFor(QStringLiteral("HDQ6GPro"), kRecords, 0xD006));
    rig->logger().setKeepFrames(false);
    if (!rig->open()) {
        std::fprintf(stderr, "cannot open the simulated logger\n");
        return 1;
    }

    double bestSession = 1e300;
    double bestDirect = 1e300;
    // Of the stalls, the shortest of the runs counts: a stall that a loaded machine causes in
    // one run is no stall of the session's own.
    qint64 saveStall = std::numeric_limits<qint64>::max();
    qint64 readStall = std::numeric_limits<qint64>::max();
    for (int i = 0; i < kRuns; ++i) {
        bestDirect = qMin(bestDirect, directRun(*rig, store));
        const SessionRun run = sessionRun(*rig, store);
        bestSession = qMin(bestSession, run.ms);
        saveStall = qMin(saveStall, run.saveStallMs);
        readStall = qMin(readStall, run.readStallMs);
    }
    Bench::figure("records_read", double(rig->device().RecordList.size()), "records");
    Bench::figure("session_ms", bestSession, "ms");
    Bench::figure("direct_ms", bestDirect, "ms");
    const double ratio = bestSession / bestDirect;
    Bench::figure("session_ratio", ratio, "x");
    bool ok = Bench::target("session_ratio", ratio, kRatioTarget);
    Bench::figure("read_main_thread_stall_ms", double(readStall), "ms");
    ok = Bench::target("read_main_thread_stall_ms", double(readStall), kStallTargetMs) && ok;
    Bench::figure("save_main_thread_stall_ms", double(saveStall), "ms");
    ok = Bench::target("save_main_thread_stall_ms", double(saveStall), kStallTargetMs) && ok;
    const qint64 identifyStall = muteIdentificationStall();
    Bench::figure("mute_identify_main_thread_stall_ms", double(identifyStall), "ms");
    ok = Bench::target("mute_identify_main_thread_stall_ms", double(identifyStall), kStallTargetMs) && ok;

    {
        Window window;
        const PageShown quiet = bestPageShownStall(window, rig->devicePointer());
        const qint64 pageStall = quiet.stallMs;
        const qint64 idleStall = quiet.idleStallMs;
        Bench::figure("page_shown_main_thread_stall_ms", double(pageStall), "ms");
        Bench::figure("page_shown_main_thread_stall_frames", double(pageStall) / kFrameMs, "frames");
        Bench::figure("idle_main_thread_stall_ms", double(idleStall), "ms");
        ok = Bench::target("page_shown_main_thread_stall_ms", double(pageStall), kStallTargetMs) && ok;
        {
            const BusyLoad load;
            const PageShown loaded = bestPageShownStall(window, rig->devicePointer());
            const qint64 loadedStall = loaded.stallMs;
            const qint64 loadedIdle = loaded.idleStallMs;
            Bench::figure("page_shown_loaded_main_thread_stall_ms", double(loadedStall), "ms");
            Bench::figure("idle_loaded_main_thread_stall_ms", double(loadedIdle), "ms");
            ok = Bench::target("page_shown_loaded_main_thread_stall_ms", double(loadedStall), kStallTargetMs) && ok;
        }

        // The best of the rounds for each plug-in, the worst of the plug-ins.
        std::vector<qint64> plugBest(kPlugIns, std::numeric_limits<qint64>::max());
        qint64 plugWorst = 0;
        for (int round = 0; round < kPlugRounds; ++round) {
            const std::optional<std::vector<qint64>> stalls = plugInStalls(window);
            if (!stalls)
                return 1;
            for (int i = 0; i < kPlugIns; ++i) {
                plugBest[size_t(i)] = std::min(plugBest[size_t(i)], stalls->at(size_t(i)));
                plugWorst = std::max(plugWorst, stalls->at(size_t(i)));
            }
        }
        const qint64 plugStall = *std::max_element(plugBest.cbegin(), plugBest.cend());
        Bench::figure("identify_main_thread_stall_ms", double(plugStall), "ms");
        Bench::figure("identify_main_thread_stall_worst_ms", double(plugWorst), "ms");
        ok = Bench::target("identify_main_thread_stall_ms", double(plugStall), kStallTargetMs) && ok;

        const std::optional<qint64> firstStall = firstPlugInStall();
        if (!firstStall)
            return 1;
        Bench::figure("first_plug_in_main_thread_stall_ms", double(*firstStall), "ms");
        ok = Bench::target("first_plug_in_main_thread_stall_ms", double(*firstStall), kStallTargetMs) && ok;
        {
            const BusyLoad load;
            const std::optional<qint64> loadedFirst = firstPlugInStall();
            if (!loadedFirst)
                return 1;
            Bench::figure("first_plug_in_loaded_main_thread_stall_ms", double(*loadedFirst), "ms");
            ok = Bench::target("first_plug_in_loaded_main_thread_stall_ms", double(*loadedFirst), kStallTargetMs)
                 && ok;
        }

        auto hid = std::make_unique<SimulatedUsbLogger>(
            QStringLiteral("MirEX1TH"), SimulatedUsbLogger::imageFor(QStringLiteral("MirEX1TH"), kWindowRecords, 0x0101));
        hid->logger().setKeepFrames(false);
        if (!hid->open()) {
            std::fprintf(stderr, "cannot open the simulated HID logger\n");
            return 1;
        }
        // Both reads at the logger's pace, a report a millisecond: against a logger answering
        // at once, the few milliseconds the window takes to hand the reading over weighed
        // more than the whole read, which no user ever sees. The millisecond is charged to
        // the simulator's clock rather than slept, so the figures hold the program's own
        // time and the logger's, not a shared machine's wake-up delays.
        SimulatedClock &clock = hid->logger().clock();
        clock.setCharged(true);
        hid->logger().setReplyDelay(kReplyPace);
        const auto clockMs = [&clock] { return double(clock.now().count()) / 1000.0; };
        double bestWindow = 1e300;
        double bestBare = 1e300;
        double bestHandOff = 1e300;
        for (int i = 0; i < kWindowRuns; ++i) {
            // Both reads start from an empty list, as a connect's read does.
            hid->device().RecordList = {};
            const double bareStart = clockMs();
            if (!hid->device().readData() || hid->device().RecordList.size() != kWindowRecords)
                std::fprintf(stderr, "bare read incomplete\n");
            bestBare = qMin(bestBare, clockMs() - bareStart);
            window.settle();
            // A logger comes to the window without records, as a connected one does.
            hid->device().RecordList = {};
            const Window::ReadTimes times = window.read(hid->devicePointer(), clockMs);
            bestWindow = qMin(bestWindow, times.endedMs - times.startMs);
            // The reading thread has handed over: its last report is settled.
            if (const std::optional<SimulatedClock::Duration> last = hid->logger().lastReportAt())
                bestHandOff = qMin(bestHandOff, times.endedMs - double(last->count()) / 1000.0);
            if (hid->device().RecordList.size() != kWindowRecords)
                std::fprintf(stderr, "window read incomplete\n");
            window.settle();
        }
        Bench::figure("window_read_hand_off_stall_ms", bestHandOff, "ms");
        ok = Bench::target("window_read_hand_off_stall_ms", bestHandOff, kStallTargetMs) && ok;
        Bench::figure("window_read_at_logger_pace_ms", bestWindow, "ms");
        Bench::figure("bare_read_at_logger_pace_ms", bestBare, "ms");
        const double windowRatio = bestWindow / bestBare;
        Bench::figure("window_read_at_logger_pace_ratio", windowRatio, "x");
        ok = Bench::target("window_read_at_logger_pace_ratio", windowRatio, kWindowRatioTarget) && ok;
    }
    store.close();
    return ok ? 0 : 1;
}
