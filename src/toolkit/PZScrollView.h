#pragma once

#include "toolkit/PZScrollPaging.h"

#include <QPointer>
#include <QScrollArea>
#include <QSize>
#include <QTimer>

class PZScroller;
class QPropertyAnimation;

class PZScrollView;

// What a PZScrollView tells its delegate; every operation is optional (the defaults do
// nothing).
class PZScrollViewDelegate
{
public:
    virtual ~PZScrollViewDelegate() = default;
    // First movement after the scroll view had come to rest.
    virtual void scrollViewDidStartScroll(PZScrollView *) {}
    // Every further movement of the same burst.
    virtual void scrollViewDidLiveScroll(PZScrollView *) {}
    // endPhaseDelay after the last movement.
    virtual void scrollViewDidEndScroll(PZScrollView *) {}
    // After every animated page move and every relayout, changed or not.
    virtual void scrollViewDocumentPosition(PZScrollView *, bool isBeginning, bool isEnd) { Q_UNUSED(isBeginning) Q_UNUSED(isEnd) }
};

// A scroll area for content paged sideways: it moves its document by whole visible widths
// with a 0.3 s animation, reports scroll phases and whether the visible part touches the
// document's start or end, and shows its own thin vertical scroller (PZScroller) instead of
// Qt's scroll bars. The scroller sits along the right edge inside the scroll view, or at the
// left or right edge of another view (setOuterScrollerWithPosition).
class PZScrollView : public QScrollArea
{
    Q_OBJECT
public:
    // Values of phase.
    static constexpr quint64 kPhaseStarted = 0;
    static constexpr quint64 kPhaseLive = 1;
    static constexpr quint64 kPhaseEnded = 2;
    // Positions of setOuterScrollerWithPosition.
    static constexpr quint64 kScrollerLeft = 0;
    static constexpr quint64 kScrollerRight = 1;
    static constexpr int kAnimationMs = 300;
    static constexpr int kEndPhaseDelayMs = 300;

    explicit PZScrollView(QWidget *parent = nullptr);

    quint64 phase() const { return m_phase; }
    bool usingOuterFrame() const { return m_usingOuterFrame; }
    // Owned by the scroll view; made anew should a view it was placed in delete it.
    PZScroller *outerScroller();

    // Not owned; the delegate outlives the scroll view or unsets itself.
    PZScrollViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(PZScrollViewDelegate *delegate) { m_delegate = delegate; }

    bool showVerticalScroller() const { return m_showVerticalScroller; }
    void setShowVerticalScroller(bool show);
    bool disableScroll() const { return m_disableScroll; }
    void setDisableScroll(bool disable) { m_disableScroll = disable; }
    bool isBeginOfDocument() const { return m_isBeginOfDocument; }
    bool isEndOfDocument() const { return m_isEndOfDocument; }
    bool scrollToStartWhenResizing() const { return m_scrollToStartWhenResizing; }
    void setScrollToStartWhenResizing(bool scroll) { m_scrollToStartWhenResizing = scroll; }

    void scrollToBegin();
    void scrollToNextPage();
    void scrollToPreviousPage();

    // Puts the scroller into view: kScrollerLeft a 10 x 11 strip at the top left that
    // grows with the view's height, kScrollerRight the view's right edge over its full
    // height; any other position keeps the scroller's frame. The scroll view stops laying
    // the scroller out. Giving the scroll view a new parent takes the scroller back inside
    // it (keeping its last frame), so place it after inserting the scroll view.
    void setOuterScrollerWithPosition(quint64 position, QWidget *view);

    // The document's width, the visible part's offset and width, in points.
    ScrollGeometry geometry() const;

    // Hiding the scroll view hides the scroller at once and keeps it from showing; showing
    // the scroll view again leaves it hidden until its value next changes.
    void setVisible(bool visible) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void setupScroller();
    void contentBoundsDidChange();
    void setEndPhase();
    void scrollToPointWithAnimation(qint32 x);
    void updateDocumentPositionInfo();
    void reflectScrolledClipView();
    void adoptScroller(QWidget *parent);

    quint64 m_phase = kPhaseEnded;
    bool m_usingOuterFrame = false;
    QPointer<PZScroller> m_outerScroller;
    PZScrollViewDelegate *m_delegate = nullptr;
    bool m_showVerticalScroller = true;
    bool m_disableScroll = false;
    bool m_isBeginOfDocument = false;
    bool m_isEndOfDocument = false;
    bool m_scrollToStartWhenResizing = false;
    QTimer m_endPhaseTimer;
    QPointer<QPropertyAnimation> m_animation;
    // The outer view's size when the scroller was placed in it, and which of the
    // scroller's margins and sizes follow that view's resizing.
    QPointer<QWidget> m_outerView;
    QSize m_outerViewSize;
    bool m_flexibleLeftMargin = false;
    bool m_flexibleHeight = false;
};
