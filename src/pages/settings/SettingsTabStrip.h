#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class PZButton;
class PZView;

// The row of tab titles over the system settings tabs: titles as wide as their text, the
// selected one orange and underlined. Building it selects the first title.
class SettingsTabStrip : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsTabStrip(QWidget *parent = nullptr);

    void setTitles(const QStringList &titles);
    int buttonCount() const { return int(m_buttons.size()); }
    PZButton *button(int index) const { return m_buttons.value(index); }

    int selectedIndex() const { return m_selected; }
    void selectAtIndex(int index);
    // Called with the index of a clicked title.
    void setClickCallback(std::function<void(int)> callback) { m_clickCallback = std::move(callback); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutButtons();

    QList<PZButton *> m_buttons;
    PZView *m_underline = nullptr;
    int m_selected = -1;
    std::function<void(int)> m_clickCallback;
};
