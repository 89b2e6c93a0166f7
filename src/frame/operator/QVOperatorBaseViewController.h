#pragma once

#include "toolkit/QVBaseViewController.h"

class QVCenterContainerViewController;
class QVDeviceInfoLeftViewController;
class QVLeftContainerViewController;
class QVRightContainerViewaController;

// The base of the five pages of the operator area (and of the device pages the history
// opens): three columns 14 points apart and 14 points in from the edges, on the theme's
// mainBackgroundColor. The left column (246 wide) holds the page's own device status panel,
// the centre column a tab strip over a tab view, the right column (246 wide) whatever the
// page puts there.
//
// A page overrides viewDidLoad, calls this one first and then fills the centre column
// (centerContainerVC()->setTabVCArray / setTitlesArray, or a tab set named by
// storyboardName()) and the right column (rightContainerVC()). It overrides setDevice and
// calls this one first, which hands the logger to its status panel.
//
// The columns and the panel are made on first use of their getters and live as long as the
// page; the centre column is given storyboardName() as soon as it is made.
class QVOperatorBaseViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    static constexpr int kColumnSpacing = 14;
    static constexpr int kSideColumnWidth = 246;

    explicit QVOperatorBaseViewController(QWidget *parent = nullptr);
    ~QVOperatorBaseViewController() override;

    void setDevice(DevicePtr device) override;

    // The tab set the centre column takes; empty for pages that hand their tabs in code.
    virtual QString storyboardName() const;

    QVLeftContainerViewController *leftContainerVC();
    QVCenterContainerViewController *centerContainerVC();
    QVRightContainerViewaController *rightContainerVC();
    QVDeviceInfoLeftViewController *leftVC();

protected:
    void viewDidLoad() override;
    void paintEvent(QPaintEvent *event) override;
    // Puts the three columns side by side.
    virtual void setupView();
    // Puts the status panel into the left column.
    virtual void addBusinessVC();

private:
    QVLeftContainerViewController *m_leftContainerVC = nullptr;
    QVCenterContainerViewController *m_centerContainerVC = nullptr;
    QVRightContainerViewaController *m_rightContainerVC = nullptr;
    QVDeviceInfoLeftViewController *m_leftVC = nullptr;
    QColor m_backgroundColor{Qt::transparent};
};
