#include "toolkit/OrvHud.h"

#include "toolkit/HudOverlay.h"
#include "toolkit/HudTiming.h"

#include <QApplication>

namespace OrvHud {

namespace {

void showTimed(const QString &message, QWidget *view, double duration, bool inDetails)
{
    QWidget *host = hostFor(view);
    if (!host)
        return;
    // A message that waits for its click lies where the new one goes: left there, a second
    // failed attempt (a button clicked again beside the box) would stack a second box on it,
    // each to be clicked away. The newer message is the one that holds.
    for (HudOverlay *earlier : host->findChildren<HudOverlay *>(Qt::FindDirectChildrenOnly)) {
        if (earlier->mode() == HudOverlay::Mode::Text && earlier->staysUntilDismissed())
            earlier->hideOverlay();
    }
    auto *overlay = new HudOverlay(host, HudOverlay::Mode::Text);
    if (inDetails)
        overlay->setDetailsLabelText(message);
    else
        overlay->setLabelText(message);
    if (const std::optional<double> seconds = HudTiming::current().shownSeconds(message, duration))
        overlay->hideAfter(*seconds);
    else
        overlay->stayUntilDismissed();
}

} // namespace

QWidget *hostFor(QWidget *view)
{
    return view ? view : QApplication::activeWindow();
}

void showSuccess(const QString &message, QWidget *view, double duration)
{
    showTimed(message, view, duration, false);
}

void showMessage(const QString &message, QWidget *view, double duration)
{
    showTimed(message, view, duration, false);
}

void showError(const QString &message, QWidget *view, double duration)
{
    showTimed(message, view, duration, true);
}

HudOverlay *showLoading(const QString &message, QWidget *view)
{
    QWidget *host = hostFor(view);
    if (!host)
        return nullptr;
    auto *overlay = new HudOverlay(host, HudOverlay::Mode::Spinner);
    overlay->setLabelText(message);
    return overlay;
}

} // namespace OrvHud
