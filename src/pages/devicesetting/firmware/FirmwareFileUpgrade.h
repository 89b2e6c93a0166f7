#pragma once

#include "devices/Device.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QVProgressViewController;
class UsbDevice;

// Flashing a firmware image file from disk into the connected USB logger: the checks that
// decide whether the logger may be upgraded, the file choice, the check of the image and
// the user's confirmation, then the transfer on a worker thread behind the progress window,
// and one message with the outcome. A successful upgrade is audited.
//
// The transfer uses the logger object itself. Cancel (or the logger's unplug) tells it to
// stop before its next chunk; the progress window stays, application-modal and saying it
// is cancelling, until the transfer has returned, so nothing else reaches the logger while
// it may still be written to. The message then says what the logger may hold.
class FirmwareFileUpgrade : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Done, Failed, Cancelled };
    // Asks for the image file; an empty path means the user chose none.
    using FileChooser = std::function<QString(QWidget *parent)>;

    explicit FirmwareFileUpgrade(QObject *parent = nullptr);
    ~FirmwareFileUpgrade() override;

    // Main thread. Checks the logger, asks for the file, checks it, asks for confirmation
    // and starts the transfer; returns at once while it runs (finished() follows). Refusals
    // are shown as messages. Nothing starts while a transfer runs.
    void run(QWidget *parent, DevicePtr device);

    // Why the logger may not be upgraded (the untranslated message), or nothing.
    static std::optional<QString> refusal(const Device &device);
    // What is wrong with the image file for this logger (translated, naming the file), or
    // nothing when it may be sent.
    static std::optional<QString> imageProblem(const QString &path);
    // Images are addressed in 48-byte chunks with a 16-bit chunk number.
    static constexpr qint64 kMaximumImageSize = 65536LL * 48;

    // The default opens a file dialog for ".bin" files; tests install their own.
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    bool isRunning() const { return m_running; }
    QVProgressViewController *progressWindow();

signals:
    // Main thread, for every chunk sent: the whole percent the window shows.
    void progressed(int percent);
    // Main thread, after the outcome's message has closed.
    void finished(FirmwareFileUpgrade::Outcome outcome);

private:
    void start(QWidget *parent, const std::shared_ptr<UsbDevice> &device, const QString &path);
    void finish(const std::shared_ptr<UsbDevice> &device, const QString &path, Outcome outcome, int sentPercent,
                const QString &reason);

    FileChooser m_chooser;
    QPointer<QVProgressViewController> m_progress;
    bool m_running = false;
};
