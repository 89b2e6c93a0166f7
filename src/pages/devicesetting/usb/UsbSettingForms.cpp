#include "pages/devicesetting/forms/QVDeviceSettingForm.h"

// Interim: the usb forms are built separately and replace this file.
namespace {

class InterimUsbSettingForm : public QVDeviceSettingForm
{
public:
    using QVDeviceSettingForm::QVDeviceSettingForm;
    void setDevice(DevicePtr device) override { QVDeviceSettingForm::setDevice(std::move(device)); }
    void loadConfig(const DeviceConfig &) override {}
    void genConfig(DeviceConfig &) override {}
    bool checkConfig() override { return false; }
    void linkPartner(QVDeviceSettingForm *) override {}
};

} // namespace

QVDeviceSettingFormPair makeUsbSettingForms(QWidget *parent)
{
    auto *basic = new InterimUsbSettingForm(parent);
    basic->setTitle(QStringLiteral("基本设置"));
    auto *advanced = new InterimUsbSettingForm(parent);
    advanced->setTitle(QStringLiteral("高级设置"));
    return {basic, advanced};
}
