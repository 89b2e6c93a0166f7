/*
 * Keeps the operator pages in a stacked layout and hands them the logger. pageAt() is the single
 * mapping from index to page, shared by loading, selection and handover, and the getters behind it
 * make a page on demand. Selecting a page only switches the stack, while setDevice() turns the
 * handover into a list of steps that m_pageSteps runs.
 */
#include "app/mainwindow/QVOperatorContainerViewController.h"

#include "frame/operator/QVOperatorBaseViewController.h"
#include "pages/settings/QVSystemSettingViewController.h"
#include "pages/compliance/QVCFRViewController.h"
#include "pages/devicepage/QVDeviceInfoViewController.h"
#include "pages/devicesetting/QVDeviceSettingViewController.h"
#include "pages/history/QVHistoryViewController.h"
#include "toolkit/TurnSteps.h"

#include <QPointer>
#include <QStackedLayout>

QVOperatorContainerViewController::QVOperatorContainerViewController(QWidget *parent)
    : QVBaseViewController(parent)
    , m_pageSteps(new TurnSteps(this))
{
}

QVOperatorContainerViewController::~QVOperatorContainerViewController() = default;

void QVOperatorContainerViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    m_pages = new QStackedLayout(this);
    m_pages->setContentsMargins(0, 0, 0, 0);
    // Adding in index order keeps a page's place in the stack equal to its index, which
    // setCurrentIndex(0) below relies on.
    for (qint64 index = 0; index < kPageCount; ++index)
        m_pages->addWidget(pageAt(index));
    m_currentIndex = 0;
    m_pages->setCurrentIndex(0);
}

QVOperatorBaseViewController *QVOperatorContainerViewController::pageAt(qint64 index)
{
    switch (index) {
    case 0: return deviceInfoVC();
    case 1: return deviceSettingVC();
    case 2: return historyVC();
    case 3: return cfrVC();
    case 4: return systemSettingVC();
    default: return nullptr;
    }
}

void QVOperatorContainerViewController::toolbarSelectIndex(qint64 index)
{
    // Before the view has loaded there is no stack to switch: the call then leaves m_currentIndex
    // alone, even though pageAt() may just have made the page.
    QVOperatorBaseViewController *target = pageAt(index);
    if (!target || !m_pages)
        return;
    // No animation: the target takes the place of the page shown, and a page selected
    // again stays as it is.
    m_pages->setCurrentWidget(target);
    m_currentIndex = index;
}

void QVOperatorContainerViewController::setDevice(DevicePtr device)
{
    // Comes before the steps are built, because each step compares its own logger with device()
    // before it acts.
    QVBaseViewController::setDevice(device);
    QPointer<QVOperatorContainerViewController> self(this);
    // Evaluated when a step runs, not when it is queued. The weak pointer is tested first, since
    // device() must not be called on a destroyed container.
    const auto stillWanted = [self, device] { return self && self->device() == device; };
    QList<TurnSteps::Step> steps;
    const auto pageStep = [&](QVOperatorBaseViewController *page) {
        // Held weakly, so a page destroyed before its turn is skipped.
        QPointer<QVOperatorBaseViewController> target(page);
        steps << [stillWanted, target, device] {
            if (stillWanted() && target)
                target->setDevice(device);
        };
    };
    const auto addPage = [&](qint64 index) {
        if (index != 0) {
            pageStep(pageAt(index));
            return;
        }
        // The device page splits its own handover into parts; each becomes a separate step with
        // the same check in front.
        for (std::function<void()> &part : deviceInfoVC()->deviceSteps(device, m_pageSteps)) {
            steps << [stillWanted, part = std::move(part)] {
                if (stillWanted())
                    part();
            };
        }
    };
    // The page in sight first, then the others in their usual order.
    const qint64 order[] = {0, 1, 3, 4, 2};
    // With history (2) in sight the order becomes 2, 0, 1, 3, 4: the loop below skips the current
    // index, so no page is handed the logger twice. pageAt() also makes pages that do not exist
    // yet.
    if (pageAt(m_currentIndex))
        addPage(m_currentIndex);
    for (const qint64 index : order) {
        if (index != m_currentIndex)
            addPage(index);
    }
    m_pageSteps->start(std::move(steps));
    // A logger that is gone leaves every page at once: no page may offer it to act on, even
    // for a turn. Clearing is cheap; only building pages for a logger is worth the steps.
    if (!device)
        m_pageSteps->finish();
}

bool QVOperatorContainerViewController::pagesPending() const
{
    return m_pageSteps->isPending();
}

void QVOperatorContainerViewController::finishPages()
{
    m_pageSteps->finish();
}

QVDeviceInfoViewController *QVOperatorContainerViewController::deviceInfoVC()
{
    // The container is the parent and so deletes the page; the pointer kept here makes later calls
    // return the same one. The other getters follow the same pattern.
    if (!m_deviceInfoVC)
        m_deviceInfoVC = new QVDeviceInfoViewController(this);
    return m_deviceInfoVC;
}

QVDeviceSettingViewController *QVOperatorContainerViewController::deviceSettingVC()
{
    if (!m_deviceSettingVC)
        m_deviceSettingVC = new QVDeviceSettingViewController(this);
    return m_deviceSettingVC;
}

QVHistoryViewController *QVOperatorContainerViewController::historyVC()
{
    if (!m_historyVC)
        m_historyVC = new QVHistoryViewController(this);
    return m_historyVC;
}

QVCFRViewController *QVOperatorContainerViewController::cfrVC()
{
    if (!m_cfrVC)
        m_cfrVC = new QVCFRViewController(this);
    return m_cfrVC;
}

QVSystemSettingViewController *QVOperatorContainerViewController::systemSettingVC()
{
    if (!m_systemSettingVC)
        m_systemSettingVC = new QVSystemSettingViewController(this);
    return m_systemSettingVC;
}
