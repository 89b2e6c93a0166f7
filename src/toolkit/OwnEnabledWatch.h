#pragma once

class QEvent;
class QWidget;

// Follows a widget's own enabled flag. Qt sends EnabledChange both when the widget itself
// is enabled or disabled and when only a parent is; a widget whose look follows its own
// flag alone asks this whether the flag really flipped.
class OwnEnabledWatch
{
public:
    // True when the event is an EnabledChange that flips the widget's own flag; the new
    // state is then ownEnabled().
    bool flipped(const QWidget &widget, const QEvent &event);
    bool ownEnabled() const { return m_ownEnabled; }

private:
    bool m_ownEnabled = true;
};
