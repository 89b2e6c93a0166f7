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
