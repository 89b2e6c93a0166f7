/*
 * Builds one row of title, field, label, field and label, and moves its values in and out as a
 * group. settingAll writes plain text without checking it, and parsing happens only when
 * gettingAll reads the fields.
 */
#include "pages/devicesetting/presets/picker/CtySettingView.h"

#include "pages/devicesetting/presets/picker/PresetFieldNumber.h"
#include "toolkit/QVTextField.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr int kCtyTitleWidth = 120;
constexpr int kCtyFieldWidth = 72;
constexpr int kCtyUnitWidth = 28;

} // namespace

CtySettingView::CtySettingView(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_titleLabels = new QLabel(this);
    // A minimum instead of a fixed width lines up the fields of stacked rows, yet lets a longer
    // title widen its column.
    m_titleLabels->setMinimumWidth(kCtyTitleWidth);
    m_firstTF = new QVTextField(this);
    m_firstTF->setFixedWidth(kCtyFieldWidth);
    m_secondTF = new QVTextField(this);
    m_secondTF->setFixedWidth(kCtyFieldWidth);
    m_midLabels = new QLabel(this);
    m_midLabels->setMinimumWidth(kCtyUnitWidth);
    m_midLabels->setAlignment(Qt::AlignCenter);
    m_lastLabels = new QLabel(this);
    m_lastLabels->setMinimumWidth(kCtyUnitWidth);
    row->addWidget(m_titleLabels);
    row->addWidget(m_firstTF);
    row->addWidget(m_midLabels);
    row->addWidget(m_secondTF);
    row->addWidget(m_lastLabels);
    row->addStretch(1);
}

void CtySettingView::settingAll(const QString &title, const QString &firstTx, const QString &secTx,
                                const QString &midTx, const QString &lastTx)
{
    m_titleLabels->setText(title);
    m_firstTF->setText(firstTx);
    m_secondTF->setText(secTx);
    m_midLabels->setText(midTx);
    m_lastLabels->setText(lastTx);
}

std::pair<qint64, qint64> CtySettingView::gettingAll() const
{
    // The two numbers stay separate: fields holding 2 and 30 give {2, 30}, and turning hours and
    // minutes into a total is left to the caller.
    return {presetFieldNumber(m_firstTF->text()), presetFieldNumber(m_secondTF->text())};
}

