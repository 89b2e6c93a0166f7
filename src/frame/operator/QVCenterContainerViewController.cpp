/*
 * Stacks a tab strip, a tab view and an optional footer, and switches the tab view when a strip
 * button is clicked. The strip and the tab view are made on demand, so a page may hand in titles,
 * tabs or a footer before the view loads; viewDidLoad then builds the layout and placeTabView
 * fills it. Titles and controllers arrive through separate calls and are matched by index alone,
 * so both lists need the same order.
 */
#include "frame/operator/QVCenterContainerViewController.h"

#include "frame/operator/CenterTabStoryboards.h"
#include "toolkit/PZButton.h"
#include "toolkit/ColorConvert.h"
#include "toolkit/PZCustomFont.h"
#include "toolkit/QVTabViewController.h"

#include <QLoggingCategory>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcPages, "corvane.pages")

QVCenterContainerViewController::QVCenterContainerViewController(QWidget *parent)
    : QVContainerViewController(parent)
{
}

QVCenterContainerViewController::~QVCenterContainerViewController() = default;

void QVCenterContainerViewController::viewDidLoad()
{
    QVContainerViewController::viewDidLoad();
    // A selection set before loading is dropped here.
    m_currentSelect = 0;
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(kStripSideInset, kStripTopInset, kStripSideInset, kTabViewBottomInset);
    m_layout->setSpacing(0);
    PZTabView *strip = pzTabView();
    strip->setRowHeight(kStripHeight);
    strip->setMinimumHeight(kStripHeight);
    // As high as its rows of titles: heightForWidth sets the height, the tab view's stretch
    // keeps the strip from growing beyond it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    // A hidden strip keeps its band, so a single tab starts where tabs always start.
    policy.setRetainSizeWhenHidden(true);
    strip->setSizePolicy(policy);
    m_layout->addWidget(strip);
    placeTabView();
}

// Before loading there is no layout, so the view is just remembered and placeTabView adds it
// later.
void QVCenterContainerViewController::setFooterView(QWidget *view)
{
    if (m_footerView == view)
        return;
    if (m_footerView && m_layout)
        m_layout->removeWidget(m_footerView);
    m_footerView = view;
    if (!view)
        return;
    view->setParent(this);
    if (m_layout)
        m_layout->addWidget(view);
}

// Keeps the layout order that the other methods count on: strip at 0, tab view at 1, footer last.
// Before loading, and when the current tab view is already placed, it does nothing.
void QVCenterContainerViewController::placeTabView()
{
    if (!m_layout)
        return;
    QVTabViewController *tabs = tabVC();
    if (m_layout->indexOf(tabs) >= 0)
        return;
    // A tab view replaced after loading takes the place of the one shown.
    for (int index = m_layout->count() - 1; index >= 1; --index) {
        QWidget *old = m_layout->itemAt(index)->widget();
        if (old && old == m_footerView)
            continue;
        // This deletes the layout's item, not the widget, which stays a child of this view and so
        // has to be hidden.
        delete m_layout->takeAt(index);
        if (old)
            old->hide();
    }
    // Inserting at 1 pushes a footer that is already there down to 2.
    m_layout->insertWidget(1, tabs, 1);
    // Qt hides a widget when it gets a new parent, so a tab view handed in from outside must be
    // shown explicitly.
    tabs->show();
    if (m_footerView && m_layout->indexOf(m_footerView) < 0)
        m_layout->addWidget(m_footerView);
}

QVTabViewController *QVCenterContainerViewController::tabVC()
{
    if (!m_tabVC)
        m_tabVC = new QVTabViewController(this);
    return m_tabVC;
}

// Null merely forgets the current tab view; the next call of tabVC() makes an empty one.
void QVCenterContainerViewController::setTabVC(QVTabViewController *tabVC)
{
    if (tabVC && tabVC->parentWidget() != this)
        tabVC->setParent(this);
    m_tabVC = tabVC;
    if (tabVC)
        placeTabView();
}

void QVCenterContainerViewController::setStoryboardName(const QString &name)
{
    if (name.isEmpty())
        return;
    // The name is kept even when no set is found; the tab view held so far then stays in use.
    m_storyboardName = name;
    QVTabViewController *tabs = CenterTabStoryboards::instantiate(name);
    if (!tabs) {
        qCWarning(lcPages) << "no tab set is registered under" << name;
        return;
    }
    setTabVC(tabs);
}

void QVCenterContainerViewController::setTitlesArray(const QStringList &titles)
{
    m_titlesArray = titles;
    pzTabView()->setButtonWithTitleArray(titles, 0);
}

void QVCenterContainerViewController::setTabVCArray(const QList<QVBaseViewController *> &controllers)
{
    // Only a count of exactly one hides the strip; an empty list leaves it visible.
    pzTabView()->setVisible(controllers.size() != 1);
    m_tabVCArray = controllers;
    QVTabViewController *tabs = tabVC();
    // The remaining tabs move up after each removal, so index 0 is the next one until none is
    // left.
    while (tabs->tabViewItemCount() > 0)
        tabs->removeChildViewControllerAtIndex(0);
    for (QVBaseViewController *controller : controllers)
        tabs->addChildViewController(controller);
}

PZTabView *QVCenterContainerViewController::pzTabView()
{
    if (!m_pzTabView) {
        auto *strip = new PZTabView(this);
        strip->setDelegate(this);
        strip->setButtonCornerRadius(2);
        strip->setBackgroundColor(QColor(Qt::transparent));
        strip->setButtonSelectedBackgroundColor(QColor(Qt::transparent));
        strip->setButtonBackgroundColor(QColor(Qt::transparent));
        strip->setButtonTitleNormalColor(colorWithStringForMac(QStringLiteral("1B1B2B"), 0.5));
        strip->setNormalFont(pz_systemFontOfSize(14, 0.0));
        strip->setSelectedFont(pz_systemFontOfSize(14, 0.3));
        strip->setButtonTitleSelectedColor(colorWithStringForMac(QStringLiteral("EC6C00"), 1.0));
        strip->setDistribution(1);
        strip->setHasUnderline(true);
        strip->setActionType(0);
        strip->setButtonTopSpacing(0);
        m_pzTabView = strip;
    }
    return m_pzTabView;
}

// Stores the strip and nothing more: its delegate and look are the caller's to set, and
// viewDidLoad lays out the strip held at that moment.
void QVCenterContainerViewController::setPzTabView(PZTabView *tabView)
{
    m_pzTabView = tabView;
}

void QVCenterContainerViewController::tabViewDidClickButtonAtIndex(PZTabView *tabView, quint64 index, PZButton *)
{
    // m_currentSelect moves only after the callback has agreed, so it still names the tab shown:
    // with tab 0 open and a click on 2 refused, the strip returns to 0 and the tab view is not
    // touched.
    if (m_headerTabClickCallback && !m_headerTabClickCallback(qint64(index))) {
        tabView->selectAtIndex(quint64(m_currentSelect), false);
        return;
    }
    m_currentSelect = qint64(index);
    tabVC()->setSelectedTabViewItemIndex(int(index));
}

void QVCenterContainerViewController::tabViewDidHoverAtIndex(PZTabView *, quint64, PZButton *)
{
}
