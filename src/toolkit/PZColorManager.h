#pragma once

#include <QColor>

#include <functional>

// The shared colour theme. Colours are built anew on every call for the current mode; the
// program always runs in mode 0, mode 1 is the darker set nothing switches to yet.
class PZColorManager
{
public:
    static PZColorManager &sharedManager();

    quint64 mode() const { return m_mode; }
    // Stores the mode, then posts "pzColorChangeNotification" (no object, no user info).
    void changeModeWithMode(quint64 mode);
    // Kept for owners that want to hear of a change; the manager itself never calls it.
    void registerColorChangeWithBlock(std::function<void()> block) { m_changeBlock = std::move(block); }
    const std::function<void()> &changeBlock() const { return m_changeBlock; }

    QColor mainBackgroundColor() const;      // table headers
    QColor containerBackgroundColor() const; // page containers
    QColor mainTextColor() const;            // default text of every custom control
    QColor blueBackgroundColor() const;
    QColor lightTextColor() const;
    QColor shadowColor() const; // dialogs and panels
    QColor channelSelectedTitleColor() const;
    QColor channelSelectedBackgroundColor() const;
    QColor searchBackgroundColor() const;
    QColor searchTextColor() const;
    QColor scrollerColor() const;

private:
    PZColorManager() = default;

    quint64 m_mode = 0;
    std::function<void()> m_changeBlock;
};
