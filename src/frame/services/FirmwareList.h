#pragma once

// The published firmware list, fetched into the application data folder.
class FirmwareList
{
public:
    virtual ~FirmwareList() = default;
    // Returns at once; the list arrives (or its failure is logged) later.
    virtual void getCorvaneLogDeviceUpdateList() = 0;
};
