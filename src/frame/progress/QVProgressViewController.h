#pragma once

#include "toolkit/QVBaseViewController.h"

#include <functional>

class QLabel;
struct ProgressTexts;
class QVCustomButton;
class QVGGProgressBar;

// The small modal window of a long transfer with a logger: title, bar, percentage, the
// count done out of the total, and a cancel button. The record read and the firmware
// upgrade each keep one and show it again for every transfer.
//
// It follows the logger of its reports: when that logger is unplugged ("DeviceDisconnect"
// with its location) it cancels the transfer and hides. Cancel sets the logger's
// read-cancel flag; in firmware mode (isUpdateDevice) also the firmware-cancel flag of a
// USB logger, and the window hides at once, unless its owner gave it a cancelling title:
// then the window stays, showing that title with its button greyed, until the owner hides
// it once the transfer has let go of the logger (the transfer talks to the logger object
// itself, which nothing else may use meanwhile). In read mode the window stays until its
// owner hides it after the read has stopped.
//
// The logger's flag is only looked at by whoever reads that logger object; an owner that
// reads through another object (a reading copy on a worker) installs a cancel handler,
// which the cancel button and the unplug run as well, so that the stop reaches the read at
// once, also before the first report.
class QVProgressViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    static constexpr double kBarThickness = 51.0;

    explicit QVProgressViewController(QWidget *parent = nullptr);

    // Null means "正在读取". Set once, before the window is first shown.
    QString titleString() const { return m_titleString; }
    void setTitleString(const QString &title) { m_titleString = title; }
    bool isUpdateDevice() const { return m_isUpdateDevice; }
    void setIsUpdateDevice(bool update) { m_isUpdateDevice = update; }
    // Firmware mode: shown (translated) from the Cancel or the unplug until hideHud.
    void setCancellingTitle(const QString &title) { m_cancellingTitle = title; }
    bool isCancelling() const { return m_cancelling; }
    // Main thread: run by the cancel button and by the unplug of the followed logger.
    void setCancelHandler(std::function<void()> handler) { m_cancelHandler = std::move(handler); }

    // Any thread: the display follows on the main thread, in the order of the reports, and
    // the caller never waits for it.
    void setProgress(DevicePtr device, qint64 total, qint64 current);
    // Main thread: a line below the count that tells of something besides the transfer (a
    // logger that waits its turn); the window grows to hold it. Empty removes it; hideHud
    // does too.
    void setNote(const QString &note);
    // Main thread: resets the display (the title and the Cancel too, after a cancel) and
    // hides the window (only resets when not shown).
    void hideHud();
    // Shows the window application-modal over `owner`'s window and returns at once.
    void presentAsModalWindow(QWidget *owner);

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *progressLabel() const { return m_progressLabel; }
    QLabel *countLabel() const { return m_countLabel; }
    QLabel *noteLabel() const { return m_noteLabel; }
    QVGGProgressBar *progressView() const { return m_progressView; }
    QVCustomButton *cancelButton() const { return m_cancelButton; }

protected:
    void viewDidLoad() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void display(const ProgressTexts &texts);
    void cancel();
    void deviceUnplugged(const QString &location);
    // Firmware mode: the transfer was told to stop; hides the window, or keeps it saying it
    // is cancelling when there is a cancelling title.
    void transferCancelled();

    QString m_titleString;
    std::function<void()> m_cancelHandler;
    bool m_isUpdateDevice = false;
    QString m_cancellingTitle;
    bool m_cancelling = false;
    QString m_titleBeforeCancel;
    bool m_hiding = false;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_progressLabel = nullptr;
    QLabel *m_countLabel = nullptr;
    QLabel *m_noteLabel = nullptr;
    QVGGProgressBar *m_progressView = nullptr;
    QVCustomButton *m_cancelButton = nullptr;
};
