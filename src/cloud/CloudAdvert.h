#pragma once

#include "cloud/CloudError.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The platform's advert for the account pop-over, through the older interface: what it
// shows (title, picture, detail page) and its picture, stored under "Corvane/AD" in the
// documents folder.
namespace CloudAdvert {

struct Advert
{
    QString title;
    QUrl detailUrl;  // "deskUrl"
    QUrl pictureUrl; // "imageUrl" followed by "imageDeskName"
};

// One of three: the advert; the platform's refusal (its "result" text, untranslated); or
// the request's failure.
struct Reply
{
    std::optional<Advert> advert;
    std::optional<QString> refusal;
    std::optional<QString> failure;
    // The failure is the platform's redirect, not followed: its text says what happened and
    // where, for the user.
    bool redirected = false;
};

// Asks for the advert; done runs once, on the main thread.
void getAd(std::function<void(const Reply &reply)> done);

QString pictureFolder();
// Where the picture of that address is stored (whether or not it is there).
QString picturePath(const QUrl &pictureUrl);

// Downloads the picture into pictureFolder(), through a temporary file that replaces the
// stored one only when the whole picture arrived; a failed download leaves the earlier
// file. done runs once, on the main thread, with the stored path or why there is none.
void downloadImg(const QUrl &pictureUrl,
                 std::function<void(const QString &path, const std::optional<CloudError> &error)> done);

} // namespace CloudAdvert
