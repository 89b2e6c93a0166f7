#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QVCustomButton;

// One line of the parameter panel: the text "caption: value" (tag 1000) and, on the
// firmware line while an upgrade is offered, the upgrade button (tag 2000). An ordinary
// line stays on one line and is cut short with its whole text as tool tip; the last line
// wraps.
class QVUpgradeCell : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTextTag = 1000;
    static constexpr int kButtonTag = 2000;
    static constexpr int kLineHeight = 21;
    static constexpr int kLastLineHeight = 70;

    explicit QVUpgradeCell(QWidget *parent = nullptr);

    void setText(const QString &text, bool wraps);
    // The button's title; the button takes the width of its title.
    void setButtonTitle(const QString &title);
    QString text() const { return m_fullText; }
    QLabel *textField() const { return m_textField; }
    QVCustomButton *button() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // What the text field shows: the text cut to the width (0 for a wrapping line).
    struct Shown
    {
        QString text;
        int width = 0;
    };

    void showText();

    QLabel *m_textField;
    QVCustomButton *m_button;
    QString m_fullText;
    bool m_wraps = false;
    std::optional<Shown> m_shown;
};
