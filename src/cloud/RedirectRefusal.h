#pragma once

#include "cloud/CloudError.h"

#include <QUrl>

class QNetworkReply;

// Why a request the platform redirected was not sent on, as a Redirected error that names what
// happened and where (addresses without query or user part): the caller shows it, since "request
// failed" or "status 302" would hide it.
namespace RedirectRefusal {

// More redirects than a request follows (kCloudMaxRedirects). `from`: the address asked for.
CloudError tooMany(const QUrl &from);
// From HTTPS to `target`, an address without it (empty when not known).
CloudError insecure(const QUrl &from, const QUrl &target);
// A request with a body sent elsewhere (another server, or a redirect that would make it a GET).
CloudError withBody(const QUrl &from, const QUrl &target);

// For a download that follows its redirects itself, one hop at a time, so that each hop waits
// for a connection at the server it goes to (whenCloudConnectionFree) with its time-out
// running only once it is sent: where `reply`, a redirect of a GET, sends it on (`next`), or
// why it goes no further (`refusal`: more than `redirectsLeft` hops, or an address that is not
// HTTPS after one that was, or not HTTP at all); nothing when `reply` is no redirect (no
// Location). `from`: the address first asked for, named in a refusal.
struct Hop
{
    QUrl next;
    std::optional<CloudError> refusal;
};
std::optional<Hop> nextHop(const QNetworkReply &reply, const QUrl &from, int redirectsLeft);

} // namespace RedirectRefusal
