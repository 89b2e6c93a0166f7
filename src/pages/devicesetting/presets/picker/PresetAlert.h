#pragma once

#include <QString>

// Shows the message, as it stands, in a one-button warning headed "温馨提示" that blocks the
// application until "确定" is pressed. Returns at once and may be called from any thread: the
// notice is built and run on the main thread once control gets back to its event loop.
void alert(const QString &message);
