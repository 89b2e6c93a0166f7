#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class PZScrollView;

// The thin vertical scroller of PZScrollView: a transparent track with a rounded knob
// 6 points wide, 3-point corners. It shows itself whenever its value changes and hides
// again fadeOutDelay after the last change of a series (only the last change's fade-out
// takes effect). While `invisible` is on it never shows itself.
//
// Dragging the knob scrolls the scroll view's content vertically; a click beside the knob
// moves the value to the click (0 at the top, 1 at the bottom) and the content with it.
class PZScroller : public QWidget
{
    Q_OBJECT
public:
    // Parts of the scroller, with the codes of the platform it comes from.
    static constexpr int kNoPart = 0;
    static constexpr int kKnob = 2;
    static constexpr int kKnobSlot = 6;
    // Width of the scroller wherever it is placed.
    static constexpr int kWidth = 10;

    explicit PZScroller(QWidget *parent = nullptr);

    QColor knobColor() const { return m_knobColor; }
    void setKnobColor(const QColor &color);

    PZScrollView *scrollView() const { return m_scrollView; }
    void setScrollView(PZScrollView *scrollView) { m_scrollView = scrollView; }

    // Value changes since the scroller last faded out; 0 after a fade-out.
    quint64 flag() const { return m_flag; }
    bool isInvisible() const { return m_invisible; }
    void setInvisible(bool invisible) { m_invisible = invisible; }

    // 0 (top) to 1 (bottom). A NaN value is ignored; others are clamped to 0...1.
    float floatValue() const { return m_floatValue; }
    void setFloatValue(float value);
    // The knob's share of the track, 0...1.
    double knobProportion() const { return m_knobProportion; }
    void setKnobProportion(double proportion);

    // The part being tracked by the mouse: kNoPart, or kKnob while the knob is dragged.
    int hitPart() const { return m_hitPart; }
    // The knob's rectangle (kKnob) or the whole track (any other part).
    QRectF rectForPart(int part) const;
    // The part under a point. A point on neither the knob nor the track moves the value
    // there (top-down coordinates).
    int testPart(const QPointF &point);

    // How the fade-out is delayed; tests run the delayed steps themselves. The default
    // runs them fadeOutDelay milliseconds later on the main thread.
    using DelayedRunner = std::function<void(std::function<void()> step)>;
    void setDelayedRunner(DelayedRunner runner) { m_delayedRunner = std::move(runner); }
    static constexpr int kFadeOutDelayMs = 2000;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF knobRect() const;
    void scrollContentToValue();

    QColor m_knobColor;
    QPointer<PZScrollView> m_scrollView;
    quint64 m_flag = 0;
    bool m_invisible = false;
    float m_floatValue = 0;
    double m_knobProportion = 1;
    int m_hitPart = kNoPart;
    double m_dragOffset = 0;
    DelayedRunner m_delayedRunner;
};
