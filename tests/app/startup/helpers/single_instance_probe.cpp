// Starts the way the program does, as far as the single-instance lock goes.
//   single_instance_probe <lock file> <socket> ask       takes the lock or asks the holder;
//                                                         prints the outcome
//   single_instance_probe <lock file> <socket> hold      takes the lock and answers later
//                                                         starts until its input closes
//   single_instance_probe <lock file> <socket> relaunch  first start: takes the lock and
//                                                         relaunches itself; the relaunched
//                                                         one writes its outcome beside the
//                                                         lock ("relaunched.txt")

#include "foundation/Relauncher.h"
#include "app/startup/SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

const char *outcomeName(SingleInstance::Outcome outcome)
{
    switch (outcome) {
    case SingleInstance::Outcome::First:
        return "first";
    case SingleInstance::Outcome::AlreadyRunning:
        return "already-running";
    case SingleInstance::Outcome::Unanswered:
        return "unanswered";
    case SingleInstance::Outcome::Failed:
        break;
    }
    return "failed";
}

void say(const char *text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QString lockPath = QString::fromLocal8Bit(argv[1]);
    const QByteArray mode(argv[3]);
    SingleInstance instance(lockPath, QString::fromLocal8Bit(argv[2]));

    if (mode == "relaunch") {
        const bool relaunched = qEnvironmentVariableIsSet(kRelaunchedFromVariable);
        const SingleInstance::Outcome outcome = instance.acquireAtStart({});
        if (relaunched) {
            QFile answer(QFileInfo(lockPath).absolutePath() + QStringLiteral("/relaunched.txt"));
            if (!answer.open(QIODevice::WriteOnly))
                return 1;
            answer.write(outcomeName(outcome));
            return 0;
        }
        if (outcome != SingleInstance::Outcome::First)
            return 1;
        bool restarted = false;
        QTimer::singleShot(0, [&] { restarted = ProcessRelauncher().relaunch(); });
        const int loop = app.exec();
        return loop == 0 && restarted ? 0 : 1;
    }

    const SingleInstance::Outcome outcome = instance.acquireAtStart([] { say("raised"); });
    say(outcomeName(outcome));
    if (mode != "hold" || outcome != SingleInstance::Outcome::First)
        return outcome == SingleInstance::Outcome::Failed ? 1 : 0;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        if (::read(STDIN_FILENO, &byte, 1) <= 0)
            QCoreApplication::quit();
    });
    return app.exec();
}
