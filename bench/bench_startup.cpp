// Start-up to a shown and painted main window, against a bare Qt Widgets program that shows
// an empty QMainWindow, both measured in the same run as whole processes (this program run
// again with --bare or --shell) from launch to the first paint of the window.
//
// Also the time from closing the shown window to the end of the process (the shell as the
// program ends when its window closes, the bare program as its baseline): the child notes
// the moment of the close on the monotonic clock, and this program the moment it sees the
// child gone.
//
// The two take turns, best of several runs each. Prints "<figure> <value> <unit>" lines,
// "target startup_ratio 2.5 <pass|fail>" and "target close_to_exit_ratio 5 <pass|fail>"
// (against the bare program's close).
// The shell starts as a user's program does (local store, branding, start guide stand-in,
// main window with its five pages) in a throw-away home, with the store already made by a
// warm-up run. The offscreen platform is used unless a display is given.

#include "app/mainwindow/QVMainWindowManager.h"
#include "app/mainwindow/QVMainWndController.h"
#include "app/startup/QVAppDelegate.h"
#include "devices/DeviceLayer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 9;
constexpr double kTargetRatio = 2.5;
// Closing may save what the user changed and close the store, but not keep them waiting.
constexpr double kTargetCloseToExitRatio = 5;

// Milliseconds on the monotonic clock, which every process on the machine shares.
double monotonicMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// At the first paint of the watched window, ends the run, or with `closeWindow` closes the
// window as the user does and prints "closed <monotonic ms>".
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(bool closeWindow = false)
        : m_closeWindow(closeWindow)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            auto *window = qobject_cast<QWidget *>(watched);
            if (m_closeWindow && window) {
                QTimer::singleShot(0, window, [window] {
                    std::printf("closed %.3f\n", monotonicMs());
                    std::fflush(stdout);
                    window->close();
                });
            } else {
                QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_closeWindow;
    bool m_seen = false;
};

int runBare(int argc, char *argv[], bool closeWindow)
{
    QApplication app(argc, argv);
    QMainWindow window;
    FirstPaint paint(closeWindow);
    window.installEventFilter(&paint);
    window.resize(1450, 1000);
    window.show();
    return app.exec();
}

// As the program's main: the process ends when the event loop returns after the last
// window closed.
int runShell(int argc, char *argv[], bool closeWindow)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("CorvaneLog"));
    installDeviceLayerHooks();
    QVAppDelegate delegate;
    if (!delegate.applicationWillFinishLaunching())
        return 1;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&delegate] { delegate.applicationWillTerminate(); });
    FirstPaint paint(closeWindow);
    QVMainWindowManager &manager = QVMainWindowManager::shareInstance();
    delegate.applicationDidFinishLaunching();
    if (!manager.mainWC())
        return 1;
    manager.mainWC()->installEventFilter(&paint);
    const int status = app.exec();
    manager.releaseMainWindow();
    return status;
}

// Milliseconds from launch to exit of this program in `mode`, or with `fromClose` from the
// close the child reports to its exit; negative when it failed.
double timeProcess(const QString &mode, const QProcessEnvironment &environment, bool fromClose = false)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(QCoreApplication::applicationFilePath(), {mode});
    const bool finished = process.waitForFinished(60000);
    const double exitedAt = monotonicMs();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_startup: the %s run failed: %s\n%s", qPrintable(mode),
                     qPrintable(process.errorString()), process.readAllStandardError().constData());
        return -1;
    }
    if (!fromClose)
        return ms;
    const QByteArray output = process.readAllStandardOutput();
    const qsizetype at = output.indexOf("closed ");
    if (at < 0) {
        std::fprintf(stderr, "bench_startup: the %s run did not report its close\n", qPrintable(mode));
        return -1;
    }
    const QByteArray closedAt = output.mid(at + 7).split('\n').value(0).trimmed();
    return exitedAt - closedAt.toDouble();
}

double best(const std::vector<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--bare") == 0)
        return runBare(argc, argv, false);
    if (argc > 1 && qstrcmp(argv[1], "--shell") == 0)
        return runShell(argc, argv, false);
    if (argc > 1 && qstrcmp(argv[1], "--bare-close") == 0)
        return runBare(argc, argv, true);
    if (argc > 1 && qstrcmp(argv[1], "--shell-close") == 0)
        return runShell(argc, argv, true);

    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("DISPLAY")) && !environment.contains(QStringLiteral("WAYLAND_DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.info=false;*.debug=false"));
    environment.remove(QStringLiteral("CORVANE_SOFTWARE_TYPE"));

    // Warm-up: the first shell run makes the store; both warm the file cache.
    const QString bareMode = QStringLiteral("--bare");
    const QString shellMode = QStringLiteral("--shell");
    if (timeProcess(shellMode, environment) < 0 || timeProcess(bareMode, environment) < 0)
        return 1;
    std::vector<double> bare;
    std::vector<double> shell;
    for (int i = 0; i < kRuns; ++i) {
        const double b = timeProcess(bareMode, environment);
        const double s = timeProcess(shellMode, environment);
        if (b < 0 || s < 0)
            return 1;
        bare.push_back(b);
        shell.push_back(s);
    }
    const double bareMs = best(bare);
    const double shellMs = best(shell);
    const double ratio = shellMs / bareMs;
    std::printf("startup_bare_window %.1f ms\n", bareMs);
    std::printf("startup_main_window %.1f ms\n", shellMs);
    std::printf("startup_ratio %.2f x\n", ratio);
    std::printf("target startup_ratio %.1f %s\n", kTargetRatio, ratio <= kTargetRatio ? "pass" : "fail");

    std::vector<double> bareClose;
    std::vector<double> shellClose;
    for (int i = 0; i < kRuns; ++i) {
        const double b = timeProcess(QStringLiteral("--bare-close"), environment, true);
        const double s = timeProcess(QStringLiteral("--shell-close"), environment, true);
        if (b < 0 || s < 0)
            return 1;
        bareClose.push_back(b);
        shellClose.push_back(s);
    }
    const double closeMs = best(shellClose);
    const double bareCloseMs = best(bareClose);
    const double closeRatio = closeMs / bareCloseMs;
    std::printf("close_to_exit_bare_window %.1f ms\n", bareCloseMs);
    std::printf("close_to_exit %.1f ms\n", closeMs);
    std::printf("close_to_exit_ratio %.2f x\n", closeRatio);
    std::printf("target close_to_exit_ratio %.0f %s\n", kTargetCloseToExitRatio,
                closeRatio <= kTargetCloseToExitRatio ? "pass" : "fail");
    return 0;
}
