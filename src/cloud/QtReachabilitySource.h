#pragma once

#include "cloud/ReachabilitySource.h"

#include <QNetworkInformation>
#include <QObject>

#include <optional>

// Reachability from QNetworkInformation.
class QtReachabilitySource : public QObject, public ReachabilitySource
{
    Q_OBJECT
public:
    void start(Report report) override;

    // The status for the backend's answer; "online" over a cellular medium is 1.
    static int statusFor(std::optional<QNetworkInformation::Reachability> reachability,
                         QNetworkInformation::TransportMedium medium);

private:
    void reportNow();

    Report m_report;
    QMetaObject::Connection m_reachabilityWatch;
    QMetaObject::Connection m_mediumWatch;
};
