#pragma once

#include "devices/Device.h"
#include "toolkit/QVBaseWindowController.h"

class QLabel;
class PZView;
class QVCustomButton;
class QVGGProgressBar;
struct ProgressTexts;

// The progress window as a window of its own, run modally by itself: the same title, bar,
// percentage, count and cancel button as the progress view, on a white rounded panel with
// a shadow. Cancel and an unplug of the followed logger close it; the transfer loop sees
// the cancel flags it set.
class QVProgressWndController : public QVBaseWindowController
{
    Q_OBJECT
public:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 190;

    explicit QVProgressWndController(QWidget *parent = nullptr);

    QString titleString() const { return m_titleString; }
    void setTitleString(const QString &title) { m_titleString = title; }
    bool isUpdateDevice() const { return m_isUpdateDevice; }
    void setIsUpdateDevice(bool update) { m_isUpdateDevice = update; }
    DevicePtr device() const { return m_device; }

    // Any thread: the display follows on the main thread, in order.
    void setProgress(DevicePtr device, qint64 total, qint64 current);
    // The same for a work whose steps are not counted alike: the bar shows `share` (0 to 1),
    // the count `current` of `total`, or nothing while the total is 0.
    void setShare(DevicePtr device, double share, qint64 total, qint64 current);
    // With a title set, Cancel (or Escape) keeps the window open showing that title, its
    // button greyed, until the owner closes it once the work has stopped: what the work
    // tells at its end then follows this window, never a page the user opened meanwhile.
    // Without one, Cancel closes the window at once. Read mode only.
    void setCancellingTitle(const QString &title) { m_cancellingTitle = title; }
    // Places the window above the middle of its screen and runs it modally.
    int showDialogWindow();
    // Where showDialogWindow() puts the window (its top-left corner, shadow included) on a
    // screen whose available area is `area`: always within it.
    static QPoint placement(const QRect &area);

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *progressLabel() const { return m_progressLabel; }
    QLabel *countLabel() const { return m_countLabel; }
    QVGGProgressBar *progressView() const { return m_progressView; }
    QVCustomButton *cancelButton() const { return m_cancelButton; }

    // Escape, and closing the window, do what the cancel button does.
    void reject() override;

protected:
    void windowDidLoad() override;

private:
    void display(const ProgressTexts &texts);
    void cancel();
    void deviceUnplugged(const QString &location);

    QString m_titleString;
    QString m_cancellingTitle;
    bool m_isUpdateDevice = false;
    DevicePtr m_device;
    PZView *m_panel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_progressLabel = nullptr;
    QLabel *m_countLabel = nullptr;
    QVGGProgressBar *m_progressView = nullptr;
    QVCustomButton *m_cancelButton = nullptr;
};
