#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Whether what a download brought is what was asked for, judged on the body's first bytes
// and the reply's media type (lower case, without parameters). Servers and gateways answer a
// missing or unavailable file with a web page or a JSON error, often with status 200; such a
// body must never be kept as a report or reach a logger as its firmware. Each check answers
// why the body is refused, or nothing when it is acceptable.
namespace DownloadedContent {

// How many first bytes of a body the checks look at.
inline constexpr qsizetype kHeadBytes = 64;

// A PDF document: it begins with "%PDF-".
std::optional<QString> refusedAsPdf(const QByteArray &head, const QByteArray &contentType);
// A file of any other kind: anything but a web page.
std::optional<QString> refusedAsFile(const QByteArray &head, const QByteArray &contentType);
// A firmware image: not empty, neither a web page nor a JSON reply. An image may begin with
// any byte, "<" and "{" included; only a head that is text throughout reads as a page or JSON.
std::optional<QString> refusedAsFirmware(const QByteArray &head, const QByteArray &contentType);

// The media type or the text of the head says HTML.
bool isWebPage(const QByteArray &head, const QByteArray &contentType);
// The media type or the text of the head says JSON.
bool isJson(const QByteArray &head, const QByteArray &contentType);

} // namespace DownloadedContent
