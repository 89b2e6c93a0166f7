#pragma once

#include "devices/DeviceConfig.h"
#include "pages/devicesetting/QVDeviceSettingViewController.h"
#include "pages/devicesetting/forms/QVDeviceSettingForm.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVBaseWindowController.h"
#include "toolkit/QVCustomButton.h"

#include <QLabel>
#include <QStringList>

#include <functional>
#include <optional>

// A parameter form driven by the test: it logs every call of the form interface, passes or
// fails its check with a message of its own, and writes what the test asks into the settings.
class ScriptedForm : public QVDeviceSettingForm
{
public:
    ScriptedForm(const QString &name, QStringList *log, QWidget *parent)
        : QVDeviceSettingForm(parent)
        , m_name(name)
        , m_log(log)
    {
    }

    void setDevice(DevicePtr device) override
    {
        QVDeviceSettingForm::setDevice(device);
        m_log->append(m_name + QStringLiteral(".setDevice"));
        widgetsExistedAtSetDevice = isDidLoad();
    }
    void loadConfig(const DeviceConfig &config) override
    {
        m_log->append(m_name + QStringLiteral(".loadConfig"));
        loaded = config;
    }
    void genConfig(DeviceConfig &config) override
    {
        m_log->append(m_name + QStringLiteral(".genConfig"));
        if (generate)
            generate(config);
    }
    bool checkConfig() override
    {
        m_log->append(m_name + QStringLiteral(".checkConfig"));
        if (!failure.isEmpty())
            QVAlertWndController::showInfoMessage(failure);
        return failure.isEmpty();
    }
    void linkPartner(QVDeviceSettingForm *form) override
    {
        m_log->append(m_name + QStringLiteral(".linkPartner"));
        partner = form;
    }

    QString failure; // empty: the check passes
    std::function<void(DeviceConfig &)> generate;
    std::optional<DeviceConfig> loaded;
    QVDeviceSettingForm *partner = nullptr;
    bool widgetsExistedAtSetDevice = false;

private:
    QString m_name;
    QStringList *m_log;
};

// The page with two scripted pairs.
struct SettingsPageRig
{
    QStringList log;
    ScriptedForm *usbBasic = nullptr;
    ScriptedForm *usbAdvanced = nullptr;
    ScriptedForm *serialBasic = nullptr;
    ScriptedForm *serialAdvanced = nullptr;
    QVDeviceSettingViewController page{
        [this](QWidget *parent) {
            usbBasic = new ScriptedForm(QStringLiteral("usbBasic"), &log, parent);
            usbAdvanced = new ScriptedForm(QStringLiteral("usbAdvanced"), &log, parent);
            usbBasic->setTitle(QStringLiteral("基本设置"));
            usbAdvanced->setTitle(QStringLiteral("高级设置"));
            return QVDeviceSettingFormPair{usbBasic, usbAdvanced};
        },
        [this](QWidget *parent) {
            serialBasic = new ScriptedForm(QStringLiteral("serialBasic"), &log, parent);
            serialAdvanced = new ScriptedForm(QStringLiteral("serialAdvanced"), &log, parent);
            serialBasic->setTitle(QStringLiteral("基本设置"));
            serialAdvanced->setTitle(QStringLiteral("高级设置"));
            return QVDeviceSettingFormPair{serialBasic, serialAdvanced};
        }};

    SettingsPageRig()
    {
        page.resize(1024, 700);
        page.loadViewIfNeeded();
    }
};

// Answers every alert the code under test shows: records its message, and answers a
// question (an alert with a cancel button) with the next of `answers` (confirm when none is
// left).
struct AlertScript
{
    QStringList shown;
    QList<bool> answers;
    ScopedModalRunner runner{[this](QVBaseWindowController &window) {
        auto *alert = qobject_cast<QVAlertWndController *>(&window);
        if (!alert)
            return 0;
        shown.append(alert->infoView()->text());
        const bool question = !alert->cancelTitle().isEmpty();
        if (question && !answers.isEmpty() && !answers.takeFirst())
            alert->closeWindowClick();
        else
            alert->defineButtonClick();
        return 0;
    }};
};
