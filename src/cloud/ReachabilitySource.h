#pragma once

#include <functional>
#include <memory>

// Where network reachability comes from. Statuses: -1 unknown, 0 not reachable,
// 1 reachable over a cellular link, 2 reachable over Wi-Fi or Ethernet.
class ReachabilitySource
{
public:
    using Report = std::function<void(int status)>;

    virtual ~ReachabilitySource() = default;
    // Reports the current status soon after (never from within) the call, then every
    // change, on the main thread. Starting again replaces the earlier callback.
    virtual void start(Report report) = 0;

    // The desktop's network information (QNetworkInformation); a system where no backend
    // runs reports unknown once.
    static std::unique_ptr<ReachabilitySource> system();
};
