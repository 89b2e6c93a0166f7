#pragma once

// Network reachability: every change is posted as "networkChangeNotification".
class NetworkStatus
{
public:
    virtual ~NetworkStatus() = default;
    virtual void startMonitor() = 0;
};
