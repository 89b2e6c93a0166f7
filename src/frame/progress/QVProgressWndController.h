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
    // Places the window above the middle of the screen and runs it modally.
    int showDialogWindow();
    // Where showDialogWindow() puts the window on a screen of `screen` (top-left origin).
    static QPoint placement(const QRect &screen);

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *progressLabel() const { return m_progressLabel; }
    QLabel *countLabel() const { return m_countLabel; }
    QVGGProgressBar *progressView() const { return m_progressView; }
    QVCustomButton *cancelButton() const { return m_cancelButton; }

protected:
    void windowDidLoad() override;

private:
    void display(const ProgressTexts &texts);
    void cancel();
    void deviceUnplugged(const QString &location);

    QString m_titleString;
    bool m_isUpdateDevice = false;
    DevicePtr m_device;
    PZView *m_panel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_progressLabel = nullptr;
    QLabel *m_countLabel = nullptr;
    QVGGProgressBar *m_progressView = nullptr;
    QVCustomButton *m_cancelButton = nullptr;
};
