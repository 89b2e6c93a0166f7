#include "pages/devicesetting/forms/QVDeviceSettingForm.h"

// Interim: the serial forms are built separately and replace this file.
namespace {

class InterimSerialSettingForm : public QVDeviceSettingForm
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

QVDeviceSettingFormPair makeSerialSettingForms(QWidget *parent)
{
    auto *basic = new InterimSerialSettingForm(parent);
    basic->setTitle(QStringLiteral("基本设置"));
    auto *advanced = new InterimSerialSettingForm(parent);
    advanced->setTitle(QStringLiteral("高级设置"));
    return {basic, advanced};
}
