#pragma once

#include "cloud/ReachabilitySource.h"

#include <QObject>

#include <memory>

// Watches network reachability and posts every report as "networkChangeNotification" with
// the object [previous status, new status] (a QVariantList of two ints), repeats included.
// One for the run, on the main thread.
class OMBNetworkStatusService : public QObject
{
    Q_OBJECT
public:
    static OMBNetworkStatusService *sharedInstance();

    // Uses the desktop's reachability unless a source was set.
    void setSource(std::unique_ptr<ReachabilitySource> source);
    // Sets the status to -1 (unknown) until the first report, and starts the source.
    void startMonitor();
    // The latest reported status: 0 before the monitor starts, -1 until the first report.
    int getCurrentNetworkStatus() const { return m_previousNetworkStatus; }
    int previousNetworkStatus() const { return m_previousNetworkStatus; }
    void setPreviousNetworkStatus(int status) { m_previousNetworkStatus = status; }

private:
    OMBNetworkStatusService() = default;
    void report(int status);

    std::unique_ptr<ReachabilitySource> m_source;
    int m_previousNetworkStatus = 0;
};
