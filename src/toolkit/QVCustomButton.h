#pragma once

#include "toolkit/OwnEnabledWatch.h"

#include <QColor>
#include <QFont>
#include <QGradientStops>
#include <QPushButton>
#include <QStringList>

#include <functional>
#include <optional>

// The action button of dialogs, panels and pages: a rounded face (radius 8, 1 point inside
// the bounds) with a vertical two-colour gradient, a 1-point border and a centred title.
// customState picks the style: 0 grey secondary, 1 blue primary, 2 inactive (the last
// style at half opacity, clicks ignored); other values change nothing. A click reaches the
// owner through clickCallback.
//
// Enabling the button puts it in state 0 and disabling it in state 2, whichever way the
// button's own enabled flag is changed (a parent being disabled does not count); an owner
// that wants a re-enabled button blue sets state 1 again.
class QVCustomButton : public QPushButton
{
    Q_OBJECT
public:
    // Values of customState.
    static constexpr quint64 kSecondary = 0;
    static constexpr quint64 kPrimary = 1;
    static constexpr quint64 kInactive = 2;

    explicit QVCustomButton(QWidget *parent = nullptr);
    explicit QVCustomButton(const QString &title, QWidget *parent = nullptr);

    quint64 customState() const { return m_customState; }
    // Applies the style of the state; the button is painted again at the next turn.
    void setCustomState(quint64 state);

    // Each style property reads its default when it was never set.
    QGradientStops backgroundGradient() const;
    void setBackgroundGradient(const QGradientStops &gradient) { m_backgroundGradient = gradient; }
    QColor boardColor() const;
    void setBoardColor(const QColor &color) { m_boardColor = color; }
    QColor titleColor() const;
    void setTitleColor(const QColor &color) { m_titleColor = color; }
    QFont titleFont() const;
    void setTitleFont(const QFont &font);
    // The view's opacity: 0.5 in the inactive state, 1 after state 0 or 1.
    double alphaValue() const { return m_alphaValue; }

    // The title as drawn, one entry a line.
    QStringList titleLines() const;
    // Whether a title wider than the button takes two lines (broken at a blank) instead of
    // being cut; the button then grows in height as its width asks (heightForWidth), from
    // its minimum height. Off unless set.
    bool titleWraps() const { return m_titleWraps; }
    void setTitleWraps(bool wraps);

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    std::function<void()> clickCallback() const { return m_clickCallback; }
    void setClickCallback(std::function<void()> callback) { m_clickCallback = std::move(callback); }

    // A gradient from `from` (top edge) to `to` (bottom edge).
    static QGradientStops gradient(const QColor &from, const QColor &to);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setup();
    void clickAction();
    void titleFontChanged();

    quint64 m_customState = kSecondary;
    std::optional<QGradientStops> m_backgroundGradient;
    QColor m_boardColor;
    QColor m_titleColor;
    std::optional<QFont> m_titleFont;
    std::function<void()> m_clickCallback;
    double m_alphaValue = 1.0;
    bool m_titleWraps = false;
    OwnEnabledWatch m_enabledWatch;
};
