#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace TestSupport {

// Pins the face the desktop gives the interface to the one of a desktop in English (DejaVu
// Sans on the test machines), whatever the shell's locale: fontconfig picks the default face
// by the locale's language, and under a Chinese locale a CJK face, whose Latin text is wider
// or narrower and a third taller, moves every line break the suite's layouts expect. A run
// may ask for another desktop's face by its fontconfig language
// (CORVANE_TEST_DESKTOP_LANGUAGE=zh-cn: a Chinese desktop showing the interface in Spanish).
// Call from the suite's initMain: fontconfig reads its language once, before the application
// object exists.
inline void pinDesktopFont()
{
    const QByteArray asked = qgetenv("CORVANE_TEST_DESKTOP_LANGUAGE");
    qputenv("FC_LANG", asked.isEmpty() ? QByteArray("en") : asked);
}

} // namespace TestSupport
