/*
 * Passes reachability reports on as notifications, each pairing the last known status with the new
 * one.
 */
#include "cloud/OMBNetworkStatusService.h"

#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"

#include <QCoreApplication>
#include <QVariantList>

OMBNetworkStatusService *OMBNetworkStatusService::sharedInstance()
{
    static OMBNetworkStatusService *instance = [] {
        auto *service = new OMBNetworkStatusService;
        // The application owns the service, so the first call must come after the application
        // object exists.
        service->setParent(QCoreApplication::instance());
        return service;
    }();
    return instance;
}

void OMBNetworkStatusService::setSource(std::unique_ptr<ReachabilitySource> source)
{
    m_source = std::move(source);
}

void OMBNetworkStatusService::startMonitor()
{
    if (!m_source)
        m_source = ReachabilitySource::system();
    // Reset before the source starts, so even a report made during start() is paired with -1.
    m_previousNetworkStatus = -1;
    m_source->start([this](int status) { report(status); });
}

void OMBNetworkStatusService::report(int status)
{
    const QVariantList change{m_previousNetworkStatus, status};
    m_previousNetworkStatus = status;
    NotificationCenter::sharedInstance().post(QString(NotificationName::NetworkChange), change);
}
