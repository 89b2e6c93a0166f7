#pragma once

#include "devices/transport/HidBackend.h"

// The HID nodes of the system, through hidapi's hidraw backend.
class HidapiBackend final : public HidBackend
{
public:
    // The one instance; safe to use from any thread.
    static HidapiBackend &shared();

    int probe(const QString &path) override;
    int lock(const QString &path, NodeLock &lock) override;
    std::unique_ptr<HidHandle> open(const QString &path, QString &why) override;
};
