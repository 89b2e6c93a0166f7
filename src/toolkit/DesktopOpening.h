#pragma once

#include <QString>
#include <QUrl>

// Hands a web page or a local file to the desktop and, when the desktop cannot take it (no
// browser or file manager can be started), tells the user instead of doing nothing: the
// alert names the address or file, as selectable text, so it can be copied and opened by
// hand. Main thread or any thread, like the alert.
namespace DesktopOpening {

// Opens `url` in the user's browser. The alert shows the address without its session
// token: a token is never put on the screen; the platform asks the user to log in instead.
bool openWebPage(const QUrl &url);

// Opens a local file or folder with the desktop's program for it. `title` is the alert's
// source text, naming what could not be opened ("无法打开报告文件夹").
bool openLocalPath(const QString &path, const QString &title);

} // namespace DesktopOpening
