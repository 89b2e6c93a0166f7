#pragma once

#include <QString>

#include <optional>

// What a copy of this program says about the logger whose node it holds, so that another copy
// refused that node (two profiles or two users on one computer) can name the logger instead of
// only the node: the refused side cannot ask a logger someone else holds. The note lives in a
// file named after the node, carries its writer's process id and start time and is believed
// only while that process lives (not another that took over its id); it goes with the
// object, which its holder keeps as long as it holds the node.
class HolderNote
{
public:
    // Writes the note for `node` (a device node or a link to one) naming `logger`. A note that
    // cannot be written is only logged: the logger is held all the same.
    HolderNote(const QString &node, const QString &logger);
    ~HolderNote();
    HolderNote(const HolderNote &) = delete;
    HolderNote &operator=(const HolderNote &) = delete;

    // The logger named by the note on `node` of a living holder; nothing when no such note is
    // there (the holder is no copy of this program, or has gone).
    static std::optional<QString> loggerAt(const QString &node);
    // The file that holds the note of `node` (shared by its links).
    static QString fileFor(const QString &node);

private:
    QString m_file;
};
