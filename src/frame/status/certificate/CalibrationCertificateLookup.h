#pragma once

#include "cloud/CloudError.h"
#include "devices/Device.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QVCalibrationCerWindownVC;
class QWidget;

// The calibration-certificate lookup behind the status panel's "查看校准证书" button: it asks
// the calibration server whether it holds a certificate for the connected logger, shows the
// certificate's details on a click, and downloads the certificate as a PDF.
//
// Only the HDQ-6 Pro can show the button, so only for it does a finished read start a
// lookup; a click asks again. Network failures are reported only for a lookup the user
// asked for. The panel follows buttonChanged(): the button shows when buttonVisible(),
// and is inactive after the logger was unplugged until the next finished read.
class CalibrationCertificateLookup : public QObject
{
    Q_OBJECT
public:
    // How results reach the user; each defaults to the program's own messages.
    struct Presenter
    {
        std::function<void(const QString &message)> showRequestFailed;
        std::function<void(const QString &filePath)> showDownloaded;
        std::function<void(const QString &message)> showDownloadFailed;
    };

    // host: the widget the certificate window and messages belong to (may be null).
    explicit CalibrationCertificateLookup(QWidget *host, QObject *parent = nullptr);
    ~CalibrationCertificateLookup() override;

    void setPresenter(Presenter presenter);

    // After every finished read of a connected logger.
    void deviceConnect(const DevicePtr &device);
    // The logger was unplugged.
    void deviceDisconnected();
    // The button was clicked.
    void buttonClicked();

    bool showViewCalibraCerButton() const { return m_showViewCalibraCerButton; }
    bool hasClickViewCalibraCerButton() const { return m_hasClickViewCalibraCerButton; }
    bool buttonVisible() const;
    bool buttonEnabled() const { return m_buttonEnabled; }
    // A query has gone to the calibration server and its answer has not been handled yet.
    bool isQuerying() const { return m_queriesRunning > 0; }
    // The logger of the last finished read.
    const DevicePtr &device() const { return m_device; }
    QVCalibrationCerWindownVC *caliCeWC();

    void queryCertificateUploadInterfacebySerial(const QString &serial);
    void downloadCERWithSerial_number(const QString &serial);

    // The table the calibration server files the brand's certificates under.
    static QString tableName() { return QStringLiteral("Corvane"); }

signals:
    void buttonChanged();

private:
    void handleReply(const QString &serial, bool userAsked, bool ok, const QJsonValue &reply,
                     const std::optional<CloudError> &error);
    QString currentSerial() const;

    QPointer<QWidget> m_host;
    Presenter m_presenter;
    DevicePtr m_device;
    QVCalibrationCerWindownVC *m_caliCeWC = nullptr;
    bool m_hasRecord = false;
    bool m_showViewCalibraCerButton = false;
    bool m_hasClickViewCalibraCerButton = false;
    bool m_buttonEnabled = true;
    int m_queriesRunning = 0;
};
