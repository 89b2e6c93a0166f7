#include "support/Waits.h"

#include <QTest>
#include <QTimer>

namespace TestSupport {

bool passTimersOf(std::chrono::milliseconds interval)
{
    // Precise, so that it never fires early; the timers it waits for may be coarse and late
    // by a twentieth of their interval at most.
    QTimer marker;
    marker.setSingleShot(true);
    marker.setTimerType(Qt::PreciseTimer);
    bool fired = false;
    QObject::connect(&marker, &QTimer::timeout, [&fired] { fired = true; });
    marker.start(2 * interval);
    return QTest::qWaitFor([&fired] { return fired; }, kPatienceMs);
}

} // namespace TestSupport
