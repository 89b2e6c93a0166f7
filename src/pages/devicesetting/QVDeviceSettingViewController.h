#pragma once

#include "frame/operator/QVOperatorBaseViewController.h"
#include "pages/devicesetting/forms/QVDeviceSettingForm.h"
#include "pages/devicesetting/presets/PresetModels.h"
#include "pages/devicesetting/presets/picker/PresetConfirmation.h"
#include "pages/devicesetting/save/SettingsWriter.h"

#include <functional>

class DeviceConfig;
class FirmwareFileUpgrade;
class HudOverlay;
class PZView;
class QLabel;
class QVCustomButton;
class QVDeviceSettingRightViewController;

// Page 1 of the operator area: the connected logger's parameters in a basic and an advanced
// form, the pair chosen by the logger's transport (serial loggers and the bridged serial
// family share one pair, USB loggers have their own). Under the forms a button bar saves the
// parameters to the logger and exports or imports parameter templates; the right column
// holds the side panel. Without a logger only a placeholder picture shows.
//
// Saving checks the user's right, the connection and both forms, asks, then writes a copy
// of the logger's settings with the forms' values on a worker while a busy overlay holds the
// window; the logger object takes the new settings only when the logger accepted them.
class QVDeviceSettingViewController : public QVOperatorBaseViewController
{
    Q_OBJECT
public:
    // A written logger is read again this long after the save.
    static constexpr int kRefreshDelayMs = 300;
    // Another delay for that (tests, which otherwise wait it out to see that no refresh
    // follows a save that wrote nothing).
    void setRefreshDelay(int ms) { m_refreshDelayMs = ms; }
    int refreshDelay() const { return m_refreshDelayMs; }

    using FormPairFactory = std::function<QVDeviceSettingFormPair(QWidget *parent)>;
    // Where template files go and come from: a save panel given the proposed name, an open
    // panel. An empty path means the user cancelled.
    using SavePathChooser = std::function<QString(const QString &proposedName)>;
    using OpenPathChooser = std::function<QString()>;

    static constexpr int kButtonBarHeight = 86;

    explicit QVDeviceSettingViewController(QWidget *parent = nullptr);
    // With other form pairs (tests).
    QVDeviceSettingViewController(FormPairFactory usbForms, FormPairFactory serialForms, QWidget *parent = nullptr);
    ~QVDeviceSettingViewController() override;

    void setDevice(DevicePtr device) override;
    // Shows the form pair for the logger's class and hands the logger to it, or the
    // placeholder when there is none.
    void updateWithDeviceType(const DevicePtr &device);

    // Both forms of the current logger's pair show `config`; false (and a message) for a
    // logger of no known transport.
    bool loadConfig(const DeviceConfig &config);
    // Both forms write into `config`; false (and a message) likewise.
    bool getConfig(DeviceConfig &config);

    // The save button: checks, asks, and then didSaveConfig.
    void saveConfig();
    // Generates, prepares the daylight-saving shift and writes on a worker.
    void didSaveConfig();
    bool isSaving() const { return m_saving; }
    // The overlay over the window while a write runs, with its Cancel; null otherwise.
    HudOverlay *busyOverlay() const { return m_busy; }

    void exportTemplate();
    void importTemplate();
    void setTemplatePathChoosers(SavePathChooser save, OpenPathChooser open);

    // The firmware button: upgrading a USB logger from an image file.
    void updateDevice();

    // The preset button: opens the industry preset chooser, whose choice goes to
    // applicationCategoryConfig.
    void showCategoryChooser();
    // The basic form of the current logger's class takes over the set's interval, start
    // delay and limits (converted to the form's temperature unit); for a logger of no known
    // class a message and nothing applied.
    void applicationCategoryConfig(const QVItemModel &item);
    // The sidebar picker, offered from the chooser; its confirmed choice goes to
    // applicationPresetChoice.
    void showSidebarPresetPicker();
    // The same for a choice confirmed in the sidebar picker.
    void applicationPresetChoice(PresetChoice choice);
    // Whether the current logger's form shows Fahrenheit (false for no known form).
    bool presetFormShowsFahrenheit();

    QVDeviceSettingRightViewController *rightVC();
    QVDeviceSettingFormPair usbForms();
    QVDeviceSettingFormPair serialForms();
    // The pair for a logger's class; both empty for any other class or no logger.
    QVDeviceSettingFormPair formsFor(const DevicePtr &device);
    QLabel *imageView();
    PZView *buttonView() const { return m_buttonView; }
    QVCustomButton *saveButton() const { return m_saveButton; }
    QVCustomButton *importButton() const { return m_importButton; }
    QVCustomButton *exportButton() const { return m_exportButton; }

signals:
    // The outcome of a write started by didSaveConfig, after its message was shown.
    void saveFinished(bool ok);

protected:
    void viewDidLoad() override;
    void setupView() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void addActions();
    void placeImageView();
    // Tells how the write ended: done (with what the user must know of it), failed (and why),
    // or cancelled (and whether the logger may have taken the settings).
    void writeFinished(const DevicePtr &device, const DeviceConfig &written, const SettingsWriter::Outcome &outcome);
    QString chooseSavePath(const QString &proposedName);
    QString chooseOpenPath();

    FormPairFactory m_usbFactory;
    FormPairFactory m_serialFactory;
    QVDeviceSettingFormPair m_usbForms;
    QVDeviceSettingFormPair m_serialForms;
    int m_refreshDelayMs = kRefreshDelayMs;
    QVDeviceSettingRightViewController *m_rightVC = nullptr;
    QLabel *m_imageView = nullptr;
    PZView *m_buttonView = nullptr;
    QVCustomButton *m_saveButton = nullptr;
    QVCustomButton *m_importButton = nullptr;
    QVCustomButton *m_exportButton = nullptr;
    HudOverlay *m_busy = nullptr;
    FirmwareFileUpgrade *m_firmwareUpgrade = nullptr;
    SavePathChooser m_savePathChooser;
    OpenPathChooser m_openPathChooser;
    bool m_saving = false;
};
