#pragma once

#include <QString>

#include <optional>

// How long a timed message over a page stays. A message is read before it goes: it stays at
// least the time its length takes to read, however short a time its caller asked for; and a
// long one (more characters, or more lines, than a glance takes in) stays until the user
// dismisses it, since no fixed time suits every reader.
struct HudTiming
{
    double minimumSeconds = 1.5;        // the least any message stays
    double secondsPerCharacter = 0.08;  // reading time added per character
    int stickyCharacters = 60;          // more than this many characters: stays until dismissed
    int stickyLines = 2;                // more than this many lines: the same

    // The timing messages use; the default unless setCurrent changed it. Main thread.
    static const HudTiming &current();
    // Tests shorten or lengthen every message with this (no test waits for the defaults).
    static void setCurrent(const HudTiming &timing);

    // Seconds `message` stays when its caller asked for `requested` seconds; nothing when it
    // stays until dismissed.
    std::optional<double> shownSeconds(const QString &message, double requested) const;
};
