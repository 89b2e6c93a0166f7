#pragma once

#include "devices/Device.h"
#include "toolkit/QVDialogWindowController.h"

#include <QUrl>

#include <functional>
#include <memory>

class FileDownload;
class FirmwareRing;
class QThread;

// Carries out an accepted firmware upgrade: downloads the image (phase 0), pauses a second,
// then streams it into the logger on a worker (phase 1), one ring showing the progress of
// each phase. The Cancel button, the close cross and the logger being unplugged end it: a
// download is cancelled, a pending flash never starts, and a running flash is told to stop
// before its next chunk; the dialog then stays until the transfer has really ended, so
// that what it reports is what happened.
//
// It ends with outcome() and, where the user needs to know, resultMessage(): the upgrade is
// done only when every chunk went out and the logger answered the end frame; a failed or
// cancelled flash says the logger may need the upgrade again.
class QVFirmWareDownLoadVC : public QVDialogWindowController
{
    Q_OBJECT
public:
    enum class Outcome {
        Running,
        ClosedBeforeFlash, // closed while downloading or pausing: the logger was not touched
        DownloadFailed,    // nothing was flashed
        FlashDone,
        FlashFailed,
        FlashCancelled,
    };

    // The download starts at once, before the dialog is shown.
    QVFirmWareDownLoadVC(const QString &title, const QString &url, DevicePtr device, const QString &cancelTitle,
                         std::function<void()> cancelCallback, const QString &defineTitle,
                         std::function<void()> defineCallback, QWidget *parent = nullptr);
    ~QVFirmWareDownLoadVC() override;

    // 0 downloading, 1 updating; sets the heading.
    quint64 type() const { return m_type; }
    void setType(quint64 type);
    QString fwURL() const { return m_fwURL; }
    QUrl fwPathURL() const { return m_fwPathURL; }
    const DevicePtr &device() const { return m_device; }
    FirmwareRing *circleView() const { return m_circleView; }

    Outcome outcome() const { return m_outcome; }
    // Translated; empty when there is nothing to tell (closed before the flash).
    QString resultMessage() const { return m_resultMessage; }
    bool isFlashing() const { return m_worker != nullptr; }

    // The Cancel button's, the close cross's and an unplug's action.
    void cancelUpgrade();

    // The pause between the download and the flash (tests shorten it).
    static void setFlashPauseMs(int ms);

signals:
    // The dialog has closed with its outcome.
    void upgradeEnded(QVFirmWareDownLoadVC::Outcome outcome);

protected:
    void windowDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void startDownloadFW();
    void startRootFW();
    void onFlashProgress(bool ok, double progress);
    void onFlashEnded(int outcome, const QString &reason);
    void end(Outcome outcome, const QString &message);
    void layoutBody();

    quint64 m_type = 0;
    QString m_fwURL;
    QUrl m_fwPathURL;
    DevicePtr m_device;
    std::unique_ptr<FileDownload> m_downloadFWTask;
    FirmwareRing *m_circleView = nullptr;
    QThread *m_worker = nullptr;
    std::function<void()> m_cancelClickCallback;
    Outcome m_outcome = Outcome::Running;
    QString m_resultMessage;
    bool m_cancelRequested = false;
};
