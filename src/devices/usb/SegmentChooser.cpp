#include "devices/usb/SegmentChooser.h"

#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

#include <memory>
#include <optional>

namespace {

struct Installed
{
    QMutex mutex;
    SegmentChooser chooser;
};

Installed &installed()
{
    static Installed state;
    return state;
}

// Shared by the waiting reader and the answer, which may come after the reader stopped
// waiting.
struct PendingAnswer
{
    QMutex mutex;
    QWaitCondition answered;
    std::optional<SegmentChoice> choice;
};

} // namespace

namespace SegmentChoosing {

void setDefaultChooser(SegmentChooser chooser)
{
    QMutexLocker lock(&installed().mutex);
    installed().chooser = std::move(chooser);
}

SegmentChooser defaultChooser()
{
    QMutexLocker lock(&installed().mutex);
    return installed().chooser;
}

SegmentChoice ask(const SegmentChooser &chooser, const SegmentChoiceRequest &request, const std::atomic<bool> &cancel)
{
    if (!chooser)
        return SegmentChoice::unavailable();
    auto pending = std::make_shared<PendingAnswer>();
    chooser(request, [pending](const SegmentChoice &choice) {
        QMutexLocker lock(&pending->mutex);
        if (!pending->choice) {
            pending->choice = choice;
            pending->answered.wakeAll();
        }
    });

    QMutexLocker lock(&pending->mutex);
    while (!pending->choice) {
        if (cancel)
            return SegmentChoice::dismissed();
        // Wakes now and then to notice a cancel from the progress window.
        pending->answered.wait(&pending->mutex, 100);
    }
    return *pending->choice;
}

} // namespace SegmentChoosing
