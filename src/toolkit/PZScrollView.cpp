/*
 * Scrolls a document with Qt's own bars hidden and a separate PZScroller showing the vertical
 * position. The hidden bars still hold the offsets: paging animates the horizontal one, and each
 * value change arrives in scrollContentsBy(), which reports scroll phases to the delegate and
 * updates the scroller. The scroller can also be placed in an outside view, whose resizing is then
 * followed through an event filter.
 */
#include "toolkit/PZScrollView.h"

#include "toolkit/PZScroller.h"

#include <QEvent>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollBar>

PZScrollView::PZScrollView(QWidget *parent)
    : QScrollArea(parent)
{
    setupScroller();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_endPhaseTimer.setSingleShot(true);
    m_endPhaseTimer.setInterval(kEndPhaseDelayMs);
    connect(&m_endPhaseTimer, &QTimer::timeout, this, &PZScrollView::setEndPhase);
    // A document that changes height without being scrolled changes the bar's range, and the knob
    // has to follow that too.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &PZScrollView::reflectScrolledClipView);
}

void PZScrollView::setupScroller()
{
    m_outerScroller = new PZScroller(this);
    m_outerScroller->setScrollView(this);
    m_outerScroller->setVisible(false);
}

// A scroller placed in an outside view is that view's child, and Qt deletes it with the view. When
// none is left, a new hidden one is made here and the outside placement is forgotten, so code in
// this class should go through this method rather than the member.
PZScroller *PZScrollView::outerScroller()
{
    if (!m_outerScroller) {
        m_usingOuterFrame = false;
        m_outerView = nullptr;
        setupScroller();
        m_outerScroller->setGeometry(width() - PZScroller::kWidth, 0, PZScroller::kWidth, height());
    }
    return m_outerScroller;
}

void PZScrollView::setShowVerticalScroller(bool show)
{
    m_showVerticalScroller = show;
    outerScroller()->setVisible(show);
}

// Hides QWidget::geometry() inside this class: an unqualified call gives the paging values, not
// the widget's frame. Without a document the width is 0, so there is no next page.
ScrollGeometry PZScrollView::geometry() const
{
    ScrollGeometry geometry;
    geometry.documentWidth = widget() ? widget()->width() : 0;
    geometry.offset = horizontalScrollBar()->value();
    geometry.visibleWidth = viewport()->width();
    return geometry;
}

void PZScrollView::scrollToBegin()
{
    scrollToPointWithAnimation(0);
}

// The offset is read from the bar as it stands, even during an animation: with a visible width of
// 300, a call made when the bar has reached 120 aims at 420 if the document is long enough.
void PZScrollView::scrollToNextPage()
{
    if (const std::optional<qint32> target = nextPageOffset(geometry()))
        scrollToPointWithAnimation(*target);
}

void PZScrollView::scrollToPreviousPage()
{
    if (const std::optional<qint32> target = previousPageOffset(geometry()))
        scrollToPointWithAnimation(*target);
}

void PZScrollView::scrollToPointWithAnimation(qint32 x)
{
    // Two animations would fight over the same bar. One stopped early does not emit finished, so
    // the position is reported when the replacement ends.
    if (m_animation)
        m_animation->stop();
    auto *animation = new QPropertyAnimation(horizontalScrollBar(), "value", this);
    animation->setDuration(kAnimationMs);
    animation->setStartValue(horizontalScrollBar()->value());
    // The bar limits values to its range, so a target beyond the end stops at the end.
    animation->setEndValue(x);
    // Owned by the scroll view: a scroll view that has gone takes its animation with it.
    connect(animation, &QPropertyAnimation::finished, this, &PZScrollView::updateDocumentPositionInfo);
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// The flags are stored before the delegate is called, so it finds them current if it reads them
// back.
void PZScrollView::updateDocumentPositionInfo()
{
    const DocumentPosition position = documentPosition(geometry());
    m_isBeginOfDocument = position.isBegin;
    m_isEndOfDocument = position.isEnd;
    if (m_delegate)
        m_delegate->scrollViewDocumentPosition(this, m_isBeginOfDocument, m_isEndOfDocument);
}

void PZScrollView::scrollContentsBy(int dx, int dy)
{
    // The base class moves the document first; the notifications after it then describe the new
    // position.
    QScrollArea::scrollContentsBy(dx, dy);
    contentBoundsDidChange();
    reflectScrolledClipView();
}

// Qt gives no end of scrolling here, so it is inferred from a pause. Three quick movements report
// one start and two live scrolls, then an end once the timer runs out; a single movement reports a
// start and an end only.
void PZScrollView::contentBoundsDidChange()
{
    if (m_phase == kPhaseEnded) {
        if (m_delegate)
            m_delegate->scrollViewDidStartScroll(this);
        m_phase = kPhaseStarted;
    } else {
        m_phase = kPhaseLive;
        if (m_delegate)
            m_delegate->scrollViewDidLiveScroll(this);
    }
    m_endPhaseTimer.start(); // restarts a pending one
}

void PZScrollView::setEndPhase()
{
    // Set before the delegate is told, so a scroll it makes in reply counts as a new start.
    m_phase = kPhaseEnded;
    if (m_delegate)
        m_delegate->scrollViewDidEndScroll(this);
}

void PZScrollView::reflectScrolledClipView()
{
    const QWidget *document = widget();
    const double documentHeight = document ? document->height() : 0;
    const double visibleHeight = viewport()->height();
    if (documentHeight > 0) {
        // A view 200 high over a document of 800 gives 0.25. A view without height gives 0, which
        // is skipped so that the knob keeps its last size.
        const double proportion = visibleHeight / documentHeight;
        if (proportion != 0)
            outerScroller()->setKnobProportion(proportion);
    }
    const bool hasVisiblePart = document && viewport()->width() > 0 && visibleHeight > 0;
    const int part = outerScroller()->hitPart();
    // While another part of the scroller is hit, its value is left alone, so the view does not
    // write over it.
    if (hasVisiblePart && (part == PZScroller::kNoPart || part == PZScroller::kKnobSlot)) {
        // A document no taller than the view gives 0/0, which the scroller ignores.
        const double y = verticalScrollBar()->value();
        // The divisor is the distance the document can travel: offset 150 with heights of 800 and
        // 200 gives 150 / 600 = 0.25.
        outerScroller()->setFloatValue(float(y / (documentHeight - visibleHeight)));
    }
}

void PZScrollView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (m_scrollToStartWhenResizing && (horizontalScrollBar()->value() != 0 || verticalScrollBar()->value() != 0))
        scrollToPointWithAnimation(0);
    // An animation started above has not moved the bar yet, so this reports the old offset against
    // the new size; the animation reports again when it finishes.
    updateDocumentPositionInfo();
    if (!m_usingOuterFrame)
        outerScroller()->setGeometry(width() - PZScroller::kWidth, 0, PZScroller::kWidth, height());
    reflectScrolledClipView();
}

// A scroller in an outside view is not hidden along with this one, so it is handled separately. It
// is hidden in both cases, even when the view is being shown.
void PZScrollView::setVisible(bool visible)
{
    outerScroller()->setInvisible(!visible);
    outerScroller()->setVisible(false);
    QScrollArea::setVisible(visible);
}

// isHidden() reads the scroller's own state; isVisible() would also be false under a hidden
// ancestor, and the scroller would then stay hidden after the move.
void PZScrollView::adoptScroller(QWidget *parent)
{
    // A new parent hides a widget; the scroller keeps whatever it showed.
    const bool shown = !outerScroller()->isHidden();
    outerScroller()->setParent(parent);
    outerScroller()->setVisible(shown);
    if (shown)
        outerScroller()->raise();
}

void PZScrollView::setOuterScrollerWithPosition(quint64 position, QWidget *view)
{
    if (!view)
        return;
    // From here on resizeEvent() leaves the frame alone, as it is now in the outside view's
    // coordinates.
    m_usingOuterFrame = true;
    if (m_outerView)
        m_outerView->removeEventFilter(this);
    const QSize size = view->size();
    if (position == kScrollerLeft) {
        outerScroller()->setGeometry(0, 0, PZScroller::kWidth, 11);
        m_flexibleLeftMargin = false;
        m_flexibleHeight = true;
    } else if (position == kScrollerRight) {
        outerScroller()->setGeometry(size.width() - PZScroller::kWidth, 0, PZScroller::kWidth, size.height());
        m_flexibleLeftMargin = true;
        m_flexibleHeight = true;
    }
    adoptScroller(view);
    m_outerView = view;
    m_outerViewSize = size;
    view->installEventFilter(this);
}

bool PZScrollView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_outerView && event->type() == QEvent::Resize && outerScroller()->parentWidget() == m_outerView) {
        // Follows the view's resizing the way the placement asked for.
        const QSize size = m_outerView->size();
        QRect frame = outerScroller()->geometry();
        // Both steps add the change since the last recorded size: a view going from 500 x 300 to
        // 520 x 340 moves the frame 20 right or makes it 40 taller, as the flags allow. The
        // recorded size must then be renewed, or the next resize would add the same change again.
        if (m_flexibleLeftMargin)
            frame.moveLeft(frame.left() + size.width() - m_outerViewSize.width());
        if (m_flexibleHeight)
            frame.setHeight(frame.height() + size.height() - m_outerViewSize.height());
        outerScroller()->setGeometry(frame);
        m_outerViewSize = size;
    }
    // The base class watches the document's resizing through this same filter, so events must be
    // passed on.
    return QScrollArea::eventFilter(watched, event);
}

bool PZScrollView::event(QEvent *event)
{
    // When this view itself gets a new parent, it takes the scroller back from the outside view.
    // The member is tested directly because outerScroller() would create one.
    if (event->type() == QEvent::ParentChange && m_outerScroller && m_outerScroller->parentWidget() != this) {
        if (m_outerView)
            m_outerView->removeEventFilter(this);
        m_outerView = nullptr;
        adoptScroller(this);
    }
    return QScrollArea::event(event);
}
