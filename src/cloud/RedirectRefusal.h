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

// The refusal behind a reply Qt ended for its redirects (a download that lets Qt follow them):
// too many, or insecure. Nothing for any other reply. `from`: the address asked for.
std::optional<CloudError> ofReply(const QNetworkReply &reply, const QUrl &from);

} // namespace RedirectRefusal
