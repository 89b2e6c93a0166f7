#pragma once

#include "devices/Device.h"
#include "frame/status/certificate/QVDataLogCerModel.h"
#include "toolkit/QVBaseWindowController.h"

#include <functional>

class QLabel;
class QPushButton;
class QVCustomButton;

// The certificate's details in a small modal window, with the button that downloads the
// certificate as a PDF: the window closes and, a second later, downCB gets the serial
// number to download.
class QVCalibrationCerWindownVC : public QVBaseWindowController
{
    Q_OBJECT
public:
    explicit QVCalibrationCerWindownVC(QWidget *parent = nullptr);

    const QVDataLogCerModel &model() const { return m_model; }
    void setModel(const QVDataLogCerModel &model) { m_model = model; }
    const DevicePtr &device() const { return m_device; }
    void setDevice(DevicePtr device) { m_device = std::move(device); }
    void setDownCB(std::function<void(const QString &serialNumber)> callback) { m_downCB = std::move(callback); }

    // Fills the values from the current record and runs the window modally.
    void showCalibrationCerWindow();
    void downloadCER();
    void closeWnd();

    QLabel *valueLabel(const QString &caption) const;
    QVCustomButton *downCerButton() const { return m_downCerButton; }

    // The pause between closing and the download (tests shorten it).
    static void setDownloadDelayMs(int ms);

protected:
    void windowDidLoad() override;

private:
    void fillValues();

    QVDataLogCerModel m_model;
    DevicePtr m_device;
    std::function<void(const QString &)> m_downCB;
    QList<QPair<QString, QLabel *>> m_values;
    QLabel *m_titleLabel = nullptr;
    QVCustomButton *m_downCerButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};
