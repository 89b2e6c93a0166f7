#pragma once

#include "frame/operator/QVContainerViewController.h"
#include "toolkit/PZTabView.h"
#include "toolkit/QVTabViewController.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

class QVBoxLayout;

// The centre column of a page: a tab strip 32 points high, 35 points in from the sides and
// 25 below the top, over a tab view that reaches down to 25 points above the bottom (less
// the footer line, when there is one). Titles too wide for one row of the strip wrap onto
// further rows of 32 points, so the tab view starts lower rather than a title being cut. The
// page hands in the tabs (setTabVCArray) and their titles (setTitlesArray), or names a tab
// set with setStoryboardName. With exactly one tab the strip hides and its band stays empty.
//
// A click on a tab shows that tab unless headerTabClickCallback answers false for its index;
// the strip then goes back to the tab still shown.
class QVCenterContainerViewController : public QVContainerViewController, public PZTabViewDelegate
{
    Q_OBJECT
public:
    using HeaderTabClickCallback = std::function<bool(qint64 index)>;

    static constexpr int kStripHeight = 32;
    static constexpr int kStripSideInset = 35;
    static constexpr int kStripTopInset = 25;
    static constexpr int kTabViewBottomInset = 25;

    explicit QVCenterContainerViewController(QWidget *parent = nullptr);
    ~QVCenterContainerViewController() override;

    qint64 currentSelect() const { return m_currentSelect; }
    void setCurrentSelect(qint64 index) { m_currentSelect = index; }

    // The tab view controller; an empty one is made on first use when none was set.
    QVTabViewController *tabVC();
    void setTabVC(QVTabViewController *tabVC);
    // Whether a tab view controller exists yet (none is made before the first tabVC()).
    bool hasTabVC() const { return m_tabVC != nullptr; }

    QStringList titlesArray() const { return m_titlesArray; }
    // Rebuilds the strip's buttons from the titles and selects the first.
    void setTitlesArray(const QStringList &titles);
    QList<QVBaseViewController *> tabVCArray() const { return m_tabVCArray; }
    // Replaces every tab by the controllers given, in order (the controllers become
    // children of the tab view; the caller may hand the same ones in again later).
    void setTabVCArray(const QList<QVBaseViewController *> &controllers);

    QString storyboardName() const { return m_storyboardName; }
    // Takes the tab view controller of the named tab set; an empty name changes nothing.
    void setStoryboardName(const QString &name);

    HeaderTabClickCallback headerTabClickCallback() const { return m_headerTabClickCallback; }
    void setHeaderTabClickCallback(HeaderTabClickCallback callback) { m_headerTabClickCallback = std::move(callback); }

    PZTabView *pzTabView();
    void setPzTabView(PZTabView *tabView);

    // A line under the tab view (a page's note on what its tabs show): it takes room of its
    // own while it is visible, so it never lies over a tab's controls. Null removes it.
    QWidget *footerView() const { return m_footerView; }
    void setFooterView(QWidget *view);

    // PZTabViewDelegate
    void tabViewDidClickButtonAtIndex(PZTabView *tabView, quint64 index, PZButton *button) override;
    void tabViewDidHoverAtIndex(PZTabView *tabView, quint64 index, PZButton *button) override;

protected:
    void viewDidLoad() override;

private:
    void placeTabView();

    qint64 m_currentSelect = 0;
    QPointer<QVTabViewController> m_tabVC;
    QStringList m_titlesArray;
    QList<QVBaseViewController *> m_tabVCArray;
    QString m_storyboardName;
    HeaderTabClickCallback m_headerTabClickCallback;
    QPointer<PZTabView> m_pzTabView;
    QPointer<QWidget> m_footerView;
    QVBoxLayout *m_layout = nullptr;
};
