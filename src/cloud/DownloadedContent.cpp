/*
 * Judges a downloaded body by its media type and first bytes. The three refusal checks share
 * isWebPage and isJson, which trust a matching media type first and otherwise look at the head.
 * The order of tests within a refusal decides which reason the user reads.
 */
#include "cloud/DownloadedContent.h"

#include "cloud/CloudHttp.h"
#include "foundation/i18n/LocalizedStringManager.h"

namespace DownloadedContent {

namespace {

// No control characters but the blanks of text: a binary file's first bytes almost always
// hold some. Bytes from 0x80 up may be UTF-8 text.
bool isText(const QByteArray &head)
{
    for (const char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f') || byte == 0x7F)
            return false;
    }
    return true;
}

// The head without a UTF-8 byte order mark and leading blanks.
QByteArray textStart(const QByteArray &head)
{
    // The mark goes first, since it would hide the blanks behind it: EF BB BF, a newline and
    // "<html" become "<html".
    QByteArray start = head.startsWith("\xEF\xBB\xBF") ? head.mid(3) : head;
    return start.trimmed();
}

} // namespace

bool isWebPage(const QByteArray &head, const QByteArray &contentType)
{
    if (contentType == "text/html" || contentType == "application/xhtml+xml")
        return true;
    // An empty head passes isText but has no first character, so without an HTML media type it is
    // no page.
    return isText(head) && textStart(head).startsWith('<');
}

bool isJson(const QByteArray &head, const QByteArray &contentType)
{
    if (isJsonContentType(contentType))
        return true;
    const QByteArray start = textStart(head);
    return isText(head) && (start.startsWith('{') || start.startsWith('['));
}

std::optional<QString> refusedAsPdf(const QByteArray &head, const QByteArray &contentType)
{
    // The signature outranks the media type, so a real PDF sent as text/html is accepted.
    if (head.startsWith("%PDF-"))
        return std::nullopt;
    if (head.isEmpty())
        return localizedString(QStringLiteral("下载的文件为空，而不是PDF文档"));
    if (isWebPage(head, contentType))
        return localizedString(QStringLiteral("收到的是网页而不是PDF文档"));
    if (isJson(head, contentType))
        return localizedString(QStringLiteral("收到的是JSON应答而不是PDF文档"));
    return localizedString(QStringLiteral("该文件不是PDF文档"));
}

std::optional<QString> refusedAsFile(const QByteArray &head, const QByteArray &contentType)
{
    if (isWebPage(head, contentType))
        return localizedString(QStringLiteral("收到的是网页而不是该文件"));
    // JSON and empty bodies pass here, since either can be a legitimate file.
    return std::nullopt;
}

std::optional<QString> refusedAsFirmware(const QByteArray &head, const QByteArray &contentType)
{
    if (head.isEmpty())
        return localizedString(QStringLiteral("下载的固件文件为空"));
    if (isWebPage(head, contentType))
        return localizedString(QStringLiteral("收到的是网页而不是固件文件"));
    if (isJson(head, contentType))
        return localizedString(QStringLiteral("收到的是JSON应答而不是固件文件"));
    return std::nullopt;
}

} // namespace DownloadedContent
