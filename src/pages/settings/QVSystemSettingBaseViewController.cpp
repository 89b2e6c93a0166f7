/*
 * Moves two format choices between a pair of pop-ups and the user defaults. The constructor only
 * lays out and connects the controls; the option tables and the stored values come in viewDidLoad,
 * so both pop-ups are empty until the view loads. From then on the pop-ups themselves hold the
 * unsaved choice, with no copy in a field, and isChanged and saveConfig read it from there. Ask
 * isChanged before calling saveConfig, because a successful save makes the stored values equal to
 * the shown ones.
 */
#include "pages/settings/QVSystemSettingBaseViewController.h"

#include "pages/settings/PreferenceForm.h"
#include "pages/settings/UserDefaults.h"
#include "toolkit/PopUpOptions.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/ViewTag.h"
#include "foundation/dates/DateDisplay.h"
#include "foundation/i18n/FormatText.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>

namespace {

const QString kDateFormatKey = QStringLiteral("dateFormat");
const QString kTimeFormatKey = QStringLiteral("timeFormat");

QString exampleLine(const QString &example)
{
    return localizedFormat(QStringLiteral("示例:%@"), {example});
}

} // namespace

QVSystemSettingBaseViewController::QVSystemSettingBaseViewController(QWidget *parent)
    : QVBaseViewController(parent)
{
    setTitle(QStringLiteral("常规"));
    buildView();
}

void QVSystemSettingBaseViewController::buildView()
{
    QGridLayout *grid = PreferenceForm::makeGrid(this);
    m_dateFormatBtn = new QVPopUpButton(this);
    m_timeFormatBtn = new QVPopUpButton(this);
    m_dateFormatLabel = PreferenceForm::note(this);
    m_timeFormatLabel = PreferenceForm::note(this);
    // The examples are dates, not captions.
    setViewTag(m_dateFormatLabel, kLocalizationSkipTag);
    setViewTag(m_timeFormatLabel, kLocalizationSkipTag);
    for (QVPopUpButton *popUp : {m_dateFormatBtn, m_timeFormatBtn})
        PreferenceForm::sizeField(popUp);

    grid->addWidget(PreferenceForm::caption(QStringLiteral("日期格式"), this), 0, 0);
    grid->addWidget(m_dateFormatBtn, 0, 1);
    // The example spans columns 1 to 3, so its text may run on past the pop-up above it.
    grid->addWidget(m_dateFormatLabel, 1, 1, 1, 3);
    grid->addWidget(PreferenceForm::caption(QStringLiteral("时间格式"), this), 2, 0);
    grid->addWidget(m_timeFormatBtn, 2, 1);
    grid->addWidget(m_timeFormatLabel, 3, 1, 1, 3);

    // Any change of the shown choice, by the user or by loading, refreshes its example.
    connect(m_dateFormatBtn, &QComboBox::currentIndexChanged, this, [this] { dateFormatChange(); });
    connect(m_timeFormatBtn, &QComboBox::currentIndexChanged, this, [this] { timeFormatChange(); });
}

void QVSystemSettingBaseViewController::viewDidLoad()
{
    QVBaseViewController::viewDidLoad();
    // The options go in before loadSetting, which can select a stored value only among entries
    // that exist.
    setDictOptions(m_dateFormatBtn, QStringLiteral("DateFormat"));
    setDictOptions(m_timeFormatBtn, QStringLiteral("TimeFormat"));
    loadSetting();
    // Called directly as well, because currentIndexChanged is emitted only when the index really
    // changes; a load that leaves it where it was would not refresh the example.
    dateFormatChange();
    timeFormatChange();
}

void QVSystemSettingBaseViewController::loadSetting()
{
    setSelectOption(m_dateFormatBtn, getUserDefaultInt(kDateFormatKey));
    setSelectOption(m_timeFormatBtn, getUserDefaultInt(kTimeFormatKey));
}

void QVSystemSettingBaseViewController::dateFormatChange()
{
    // The clock is read on each call, so the example stands still until the next change of choice.
    m_dateFormatLabel->setText(exampleLine(formatDate(QDateTime::currentDateTime(), m_dateFormatBtn->currentText())));
}

void QVSystemSettingBaseViewController::timeFormatChange()
{
    m_timeFormatLabel->setText(exampleLine(formatTime(QDateTime::currentDateTime(), m_timeFormatBtn->currentText())));
}

bool QVSystemSettingBaseViewController::isChanged()
{
    loadViewIfNeeded();
    // With 1 stored and 2 selected for the date, 2 != 1 already gives true and the time format is
    // not compared.
    return getSelectOption(m_dateFormatBtn) != getUserDefaultInt(kDateFormatKey)
        || getSelectOption(m_timeFormatBtn) != getUserDefaultInt(kTimeFormatKey);
}

bool QVSystemSettingBaseViewController::saveConfig()
{
    loadViewIfNeeded();
    if (!setUserDefaults({{kDateFormatKey, getSelectOption(m_dateFormatBtn)},
                          {kTimeFormatKey, getSelectOption(m_timeFormatBtn)}})) {
        QVAlertWndController::showInfoMessage(userDefaultsWriteFailureMessage());
        return false;
    }
    return true;
}
