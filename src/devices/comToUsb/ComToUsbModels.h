#pragma once

#include "devices/ModelClass.h"
#include "devices/comToUsb/ComToUsbDevice.h"

// The serial-protocol models behind a HID bridge, chosen by their settings' model code.
#define CORVANE_BRIDGED_MODELS(X) X(KQ4T) X(KQ4THC) X(KQ5T) X(HDQ6GPro)

#define CORVANE_DECLARE_BRIDGED_MODEL(Name) CORVANE_MODEL_CLASS(Name, ComToUsbDevice)
CORVANE_BRIDGED_MODELS(CORVANE_DECLARE_BRIDGED_MODEL)
#undef CORVANE_DECLARE_BRIDGED_MODEL

// A bridged class without answers of its own; no logger is identified as it, but it is a
// class name that archives may hold.
class ZI4DAD : public ComToUsbDevice
{
public:
    QString className() const override { return QStringLiteral("ZI4DAD"); }

protected:
    std::shared_ptr<Device> makeEmpty() const override { return std::make_shared<ZI4DAD>(); }
};
