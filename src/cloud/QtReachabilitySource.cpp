/*
 * Maps Qt's network information to status numbers: start() keeps the callback, and the change
 * signals and a zero timer all lead to reportNow(), which reads the backend afresh.
 */
#include "cloud/QtReachabilitySource.h"

#include <QTimer>

std::unique_ptr<ReachabilitySource> ReachabilitySource::system()
{
    return std::make_unique<QtReachabilitySource>();
}

int QtReachabilitySource::statusFor(std::optional<QNetworkInformation::Reachability> reachability,
                                    QNetworkInformation::TransportMedium medium)
{
    if (!reachability)
        return -1;
    switch (*reachability) {
    case QNetworkInformation::Reachability::Online:
        // Online over an Unknown medium also gives 2.
        return medium == QNetworkInformation::TransportMedium::Cellular ? 1 : 2;
    // A link that stops short of the internet counts as not reachable.
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
        return 0;
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    return -1;
}

void QtReachabilitySource::start(Report report)
{
    m_report = std::move(report);
    // Without this a second start() would keep the old connections and report each change twice.
    disconnect(m_reachabilityWatch);
    disconnect(m_mediumWatch);
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        QNetworkInformation *information = QNetworkInformation::instance();
        m_reachabilityWatch =
            connect(information, &QNetworkInformation::reachabilityChanged, this, &QtReachabilitySource::reportNow);
        // A move from Wi-Fi to cellular can leave reachability Online, yet the status goes from 2
        // to 1.
        m_mediumWatch =
            connect(information, &QNetworkInformation::transportMediumChanged, this, &QtReachabilitySource::reportNow);
    }
    // Queued so that the callback never runs inside start(); without a backend this gives the
    // single -1.
    QTimer::singleShot(0, this, &QtReachabilitySource::reportNow);
}

void QtReachabilitySource::reportNow()
{
    if (!m_report)
        return;
    const QNetworkInformation *information = QNetworkInformation::instance();
    if (!information || !information->supports(QNetworkInformation::Feature::Reachability)) {
        m_report(statusFor(std::nullopt, QNetworkInformation::TransportMedium::Unknown));
        return;
    }
    m_report(statusFor(information->reachability(), information->transportMedium()));
}
