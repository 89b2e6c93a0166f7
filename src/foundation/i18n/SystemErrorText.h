#pragma once

#include <QList>
#include <QString>

class QFileDevice;

// The system's reason for a failed call, in the interface language.
//
// The C library words errno in the system locale's language (where its catalogues are
// installed), and Qt words its file errors in English, but the program's interface language
// is its own choice and may differ from the system locale. So the common causes have the
// program's own words in the translation tables; any other cause keeps the system's text.
// Safe from any thread.

// The reason for errno `errnum`; "未知错误" (translated) for 0.
QString systemErrorText(int errnum);

// A reason text that Qt or the C library made from errno (QFileDevice::errorString(),
// qt_error_string(), strerror()), reworded in the interface language when it names one of
// the common causes; any other text is returned as it is.
QString systemErrorText(const QString &systemText);

// The reason a file or device gives for its last failure (errorString()), as above.
QString fileErrorText(const QFileDevice &file);

// The errno values that have the program's own words (for the tests of the tables).
QList<int> translatedSystemErrors();
