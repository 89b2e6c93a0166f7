#pragma once

#include "frame/status/LoggerActionJob.h"
#include "toolkit/QVBaseViewController.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QLabel;
class QVBoxLayout;
class QVCustomButton;
class StatusRowView;

// The device status panel in the left column of every page: each page has its own, and
// each is handed the current logger (or none) through setDevice. It shows a picture of the
// model over the logger's status lines (DeviceStatusRows) and the logger actions: read
// shadow data, stop logging, quick format and read again, plus the calibration-certificate
// button that the certificate lookup shows (CalibrationCertificateHook).
//
// Once shown it keeps itself current: a finished read, a connect or removal, the logger
// clock's tick and a change of the system settings. Stop and quick format act on the
// connected logger the panel shows (ConnectedLogger), after the user confirmed, on a worker
// behind the progress window; then the logger is read again.
class QVDeviceInfoLeftViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    // Between a quick format or a shadow-data request and the read that follows.
    static constexpr int kFollowUpDelayMs = 300;

    explicit QVDeviceInfoLeftViewController(QWidget *parent = nullptr);
    ~QVDeviceInfoLeftViewController() override;

    void setDevice(DevicePtr device) override;

    bool showHistory() const { return m_showHistory; }
    // History mode: every line reads "--" and the stop, format and reload buttons hide.
    void setShowHistory(bool showHistory);
    // In history mode sets every line to "--"; otherwise does nothing.
    void showInHistoryStatus();

    // Rebuilds picture, lines and button states for the device and redraws the lines.
    void updateDataArray(const DevicePtr &device);

    // "notification_device_data_loaded": the certificate lookup, then the shadow-data
    // permission of a USB-family logger, then the lines again.
    void deviceConnect();
    // "system_setting_change": the lines are formatted again.
    void settingChange();
    // "device_time_change": the clock line follows the logger clock.
    void deviceTimeChange();

    // The actions of the buttons.
    void stopLog();
    void resetLog();
    void reloadLog();
    void readShadowData();

    bool isSupportStopLogging() const;
    bool isSupportFormat() const;

    // Translated captions in display order, and the value of each by caption.
    const QStringList &dataArray() const { return m_dataArray; }
    const QHash<QString, QString> &dataDic() const { return m_dataDic; }
    // The lines as shown.
    QList<StatusRowView *> rows() const;
    // The image resource shown above the lines.
    QString deviceImageName() const { return m_deviceImageName; }
    QLabel *deviceImage() const { return m_deviceImage; }

    QVCustomButton *viewCalibraCerButton() const { return m_viewCalibraCerButton; }
    QVCustomButton *shadowButton() const { return m_shadowButton; }
    QVCustomButton *stopButton() const { return m_stopButton; }
    QVCustomButton *resetButton() const { return m_resetButton; }
    QVCustomButton *reloadButton() const { return m_reloadButton; }

    // State of the certificate lookup, kept by the panel for it.
    bool showViewCalibraCerButton() const { return m_showViewCalibraCerButton; }
    void setShowViewCalibraCerButton(bool show) { m_showViewCalibraCerButton = show; }
    bool hasClickViewCalibraCerButton() const { return m_hasClickViewCalibraCerButton; }
    void setHasClickViewCalibraCerButton(bool clicked) { m_hasClickViewCalibraCerButton = clicked; }

protected:
    void viewDidLoad() override;

private:
    void buildView();
    void addEvent();
    void observeNotifications();
    void reloadTable();
    void showDeviceImage(const Device *device);
    void applyButtonStates(const Device *device);
    void showCalibrationButton();
    void stopConfirmed(const DevicePtr &logger);
    void formatConfirmed(const DevicePtr &logger);
    void formatDone(const DevicePtr &logger, const LoggerActionJob::Outcome &outcome, bool stopFailed);

    QWidget *m_content = nullptr;
    QLabel *m_deviceImage = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<StatusRowView *> m_rows;
    QVCustomButton *m_viewCalibraCerButton = nullptr;
    QVCustomButton *m_shadowButton = nullptr;
    QVCustomButton *m_stopButton = nullptr;
    QVCustomButton *m_resetButton = nullptr;
    QVCustomButton *m_reloadButton = nullptr;

    QStringList m_dataArray;
    QHash<QString, QString> m_dataDic;
    // The logger m_dataDic was worked out for, and whether nothing it shows may have changed
    // since: counting a long recording's records takes a millisecond and more, and the lines
    // made when a page hands the logger over are the ones its first showing needs.
    std::weak_ptr<Device> m_valuesOf;
    bool m_valuesCurrent = false;
    QString m_deviceImageName;
    bool m_showHistory = false;
    bool m_showViewCalibraCerButton = false;
    bool m_hasClickViewCalibraCerButton = false;
};
