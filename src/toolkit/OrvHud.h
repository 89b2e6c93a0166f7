#pragma once

#include <QString>

class HudOverlay;
class QWidget;

// Short messages over a page. The host is the given view, or the active window when it is
// null; with neither nothing is shown (and nothing is scheduled). Messages are shown as
// given: callers translate them. A timed message goes away by itself after `duration`
// seconds, or after the longer time its text takes to read, and takes nothing else with it;
// a long one stays until the user clicks it away (HudTiming).
namespace OrvHud {

// The message in the overlay's main line.
void showSuccess(const QString &message, QWidget *view, double duration);
void showMessage(const QString &message, QWidget *view, double duration);
// The message in the smaller detail line, which wraps long texts.
void showError(const QString &message, QWidget *view, double duration);
// A waiting overlay with a spinner; the caller hides it (hideOverlay) when the work is done.
// Null when there is no host.
HudOverlay *showLoading(const QString &message, QWidget *view);

// The widget a message for view is laid over: view, else the active window; null when none.
QWidget *hostFor(QWidget *view);

} // namespace OrvHud
