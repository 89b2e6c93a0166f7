/*
 * Builds the filter panel and turns its controls into an AuditTrailFilter. A change to a control
 * goes through refresh to changCallback, whose owner then calls filter to read the whole state
 * anew. setRange, fillOperations and fillUsers raise m_settingControls while they work, so they
 * report nothing, and their caller has to refresh the list itself.
 */
#include "pages/compliance/audit/QVCRFLogRightVC.h"

#include "foundation/Constants.h"
#include "foundation/PlainText.h"
#include "toolkit/FormFields.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVPopUpButton.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel *auditPanelCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setContentsMargins(0, 8, 0, 0);
    return label;
}

QDateTimeEdit *auditPanelPicker(QWidget *parent)
{
    auto *edit = new QDateTimeEdit(parent);
    edit->setCalendarPopup(true);
    // Seconds are the finest step shown; AuditTrailQuery::entries stretches the end to the last
    // millisecond of its second.
    edit->setDisplayFormat(u"yyyy-MM-dd HH:mm:ss"_s);
    edit->setFixedHeight(32);
    return edit;
}

} // namespace

QVCRFLogRightVC::QVCRFLogRightVC(QWidget *parent)
    : QVBaseViewController(parent)
{
    // The filters scroll where the panel is too low for them (scale 2 on a small screen).
    QWidget *form = FormFields::makeVerticalScroll(this);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(25, 25, 25, 25);
    layout->setSpacing(6);

    layout->addWidget(auditPanelCaption(u"开始时间"_s, form));
    m_startTime = auditPanelPicker(form);
    layout->addWidget(m_startTime);
    layout->addWidget(auditPanelCaption(u"结束时间"_s, form));
    m_endTime = auditPanelPicker(form);
    layout->addWidget(m_endTime);

    layout->addWidget(auditPanelCaption(u"类型"_s, form));
    m_check1 = new QCheckBox(u"用户管理和安全"_s, form);
    m_check2 = new QCheckBox(u"数据"_s, form);
    m_check3 = new QCheckBox(u"设备"_s, form);
    for (QCheckBox *box : {m_check1, m_check2, m_check3}) {
        box->setChecked(true);
        layout->addWidget(box);
    }

    layout->addWidget(auditPanelCaption(u"操作"_s, form));
    m_opttype = new QVPopUpButton(form);
    m_opttype->setFixedHeight(32);
    layout->addWidget(m_opttype);
    layout->addWidget(auditPanelCaption(u"用户名"_s, form));
    m_username = new QVPopUpButton(form);
    m_username->setFixedHeight(32);
    layout->addWidget(m_username);

    layout->addSpacing(20);
    m_exportButton = new QVCustomButton(u"导出"_s, form);
    m_exportButton->setFixedHeight(38);
    m_exportButton->setCustomState(QVCustomButton::kPrimary);
    layout->addWidget(m_exportButton);
    layout->addStretch(1);

    // Connected last, so that ticking the boxes above reports no change.
    for (QDateTimeEdit *picker : {m_startTime, m_endTime})
        connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this] { refresh(); });
    for (QCheckBox *box : {m_check1, m_check2, m_check3})
        connect(box, &QCheckBox::toggled, this, [this] { refresh(); });
    for (QVPopUpButton *popUp : {m_opttype, m_username})
        connect(popUp, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
}

void QVCRFLogRightVC::setRange(const QDateTime &start, const QDateTime &end)
{
    // Without the flag the first setter would already list the new start with the old end.
    m_settingControls = true;
    m_startTime->setDateTime(start);
    m_endTime->setDateTime(end);
    m_settingControls = false;
}

void QVCRFLogRightVC::fillOperations()
{
    m_settingControls = true;
    m_opttype->clear();
    // The code travels as the item's data; filter reads that and not the name shown.
    for (const LogOperation &operation : Constants::getInstance()->userLogOpt())
        m_opttype->addItem(operation.name, operation.value);
    m_opttype->setCurrentIndex(0);
    m_settingControls = false;
}

void QVCRFLogRightVC::fillUsers(const QStringList &usernames)
{
    // Clearing and filling move the current index, and each move would otherwise reach the
    // callback.
    m_settingControls = true;
    m_username->clear();
    // Carries no data: filter knows this entry by its index 0.
    m_username->addItem(u"所有用户"_s);
    // The name goes along as the item's data: the page's translation walk may rewrite a
    // title that happens to read like a caption, and the title shows the name as the list
    // does (PlainText::shownName).
    for (const QString &name : usernames)
        m_username->addItem(PlainText::shownName(name), name);
    m_username->addItem(u"System"_s, u"System"_s);
    // An earlier choice is not restored; the list starts again with everyone.
    m_username->setCurrentIndex(0);
    m_settingControls = false;
}

AuditTrailFilter QVCRFLogRightVC::filter() const
{
    AuditTrailFilter filter;
    filter.start = m_startTime->dateTime();
    filter.end = m_endTime->dateTime();
    filter.showAdministration = m_check1->isChecked();
    filter.showData = m_check2->isChecked();
    filter.showDevice = m_check3->isChecked();
    // With nothing selected the index is -1, and 0 stands for every operation.
    filter.operation = m_opttype->currentIndex() < 0 ? 0 : m_opttype->currentData().toInt();
    // At index 0, or -1 for an empty list, the name stays null and no user condition is added.
    // From index 1 on, the stored name is taken, not the title, which may read differently.
    if (m_username->currentIndex() > 0)
        filter.username = m_username->currentData().toString();
    return filter;
}

void QVCRFLogRightVC::refresh()
{
    // The flag is a plain bool, so the filling methods must not be nested: the inner one would
    // lower it too early.
    if (m_settingControls)
        return;
    if (changCallback)
        changCallback();
}
