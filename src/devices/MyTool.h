#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class Device;

// Model tests that pages, reports and readers ask before choosing a layout or a column,
// and the random passwords of the user administration.
class MyTool
{
public:
    static MyTool &sharedSingleton();

    // The HDQ-6 Pro logger or a data set of it.
    static bool isHDQ6GPro(const Device &device);
    // Either USB variant of the ZI-4 Dad.
    static bool isZI4Dad(const Device &device);
    // The recording has a humidity channel (the HDQ-6 Pro always has one).
    static bool supportHumidity(const Device &device);

    // `length` characters from an alphabet without the look-alikes I, O, l, o, 0 and 1;
    // empty for a length of 0 or less.
    static QString generatePasswordWithLength(int length);

    bool isDarkMode() const;
    // The core has no clipboard of its own: the program installs one at start-up, and
    // without it (tests, tools) copying does nothing.
    static void copyToClipboard(const QString &text);
    static void setClipboardWriter(std::function<void(const QString &)> writer);
    static QDateTime adjustDateForDST(const QDateTime &date);
    static bool isDayLightSavingTime();

private:
    MyTool() = default;
};
