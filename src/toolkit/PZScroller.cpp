/*
 * Draws a thin vertical knob and turns mouse input into a value from 0 to 1 that drives the scroll
 * view's vertical scroll bar. Presses beside the knob and drags set the value through
 * setFloatValue, which also shows the widget and arms its fade-out; scrollContentToValue then
 * copies it to the bar. Painting and hit testing both take the knob's height and position from
 * knobRect. m_flag counts value changes and tells which pending fade-out is still current.
 */
#include "toolkit/PZScroller.h"

#include "toolkit/PZScrollView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kKnobWidth = 6;
constexpr double kKnobRadius = 3;
// A knob shorter than this could not be caught with the mouse.
constexpr double kMinimumKnobHeight = 20;

} // namespace

PZScroller::PZScroller(QWidget *parent)
    : QWidget(parent)
    , m_knobColor(QColor::fromRgbF(0.5, 0.5, 0.5, 0.8))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void PZScroller::setKnobColor(const QColor &color)
{
    m_knobColor = color;
    update();
}

void PZScroller::setKnobProportion(double proportion)
{
    if (std::isnan(proportion))
        return;
    m_knobProportion = std::clamp(proportion, 0.0, 1.0);
    update();
}

void PZScroller::setFloatValue(float value)
{
    // NaN is turned away first because clamp only compares and would let it through into the
    // stored value.
    if (std::isnan(value))
        return;
    value = std::clamp(value, 0.0f, 1.0f);
    if (!m_invisible) {
        setVisible(true);
        raise();
        // Changes at 0 and 500 ms take the numbers 1 and 2; the step at 2000 ms finds 2 and does
        // nothing, the one at 2500 ms hides the scroller.
        const quint64 change = ++m_flag;
        QPointer<PZScroller> self(this);
        auto fadeOut = [self, change] {
            // Only the last change of a series hides the scroller.
            if (!self || self->m_flag != change)
                return;
            self->setVisible(false);
            self->m_flag = 0;
        };
        if (m_delayedRunner)
            m_delayedRunner(fadeOut);
        else
            QTimer::singleShot(kFadeOutDelayMs, this, fadeOut);
    }
    m_floatValue = value;
    update();
}

QRectF PZScroller::knobRect() const
{
    const double track = height();
    // On a track of 200 a proportion of 0.05 gives 10, raised to 20, so the value 0.5 puts the
    // knob at 90. The outer min keeps it inside a track shorter than 20.
    const double knobHeight = std::min(track, std::max(kMinimumKnobHeight, m_knobProportion * track));
    const double y = double(m_floatValue) * (track - knobHeight);
    return QRectF(0, y, width(), knobHeight);
}

QRectF PZScroller::rectForPart(int part) const
{
    return part == kKnob ? knobRect() : QRectF(QWidget::rect());
}

int PZScroller::testPart(const QPointF &point)
{
    if (knobRect().contains(point))
        return kKnob;
    if (height() > 0)
        setFloatValue(float(point.y() / height()));
    return kNoPart;
}

void PZScroller::scrollContentToValue()
{
    if (!m_scrollView)
        return;
    QScrollBar *bar = m_scrollView->verticalScrollBar();
    bar->setValue(bar->minimum() + int(std::lround(double(m_floatValue) * (bar->maximum() - bar->minimum()))));
}

void PZScroller::paintEvent(QPaintEvent *)
{
    // The track stays transparent; only the knob is drawn.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF knob = knobRect();
    QPainterPath path;
    path.addRoundedRect(QRectF((width() - kKnobWidth) / 2, knob.y(), kKnobWidth, knob.height()), kKnobRadius,
                        kKnobRadius);
    painter.fillPath(path, m_knobColor);
}

void PZScroller::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int part = testPart(event->position());
    if (part == kKnob) {
        m_hitPart = kKnob;
        // Remembering where the knob was caught keeps its top from jumping to the pointer on the
        // first move.
        m_dragOffset = event->position().y() - knobRect().y();
    } else {
        scrollContentToValue();
    }
    event->accept();
}

void PZScroller::mouseMoveEvent(QMouseEvent *event)
{
    if (m_hitPart != kKnob)
        return QWidget::mouseMoveEvent(event);
    // A knob that fills the track has no travel, so the value stays and nothing is divided by
    // zero.
    const double travel = height() - knobRect().height();
    if (travel > 0)
        setFloatValue(float((event->position().y() - m_dragOffset) / travel));
    scrollContentToValue();
    event->accept();
}

void PZScroller::mouseReleaseEvent(QMouseEvent *event)
{
    m_hitPart = kNoPart;
    QWidget::mouseReleaseEvent(event);
}
