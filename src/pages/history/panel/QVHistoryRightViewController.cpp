/*
 * Builds the filter and command panel of the history page and turns its filter controls into a
 * HistoryCriteria for whoever asks. The range lives in m_start and m_end, which the pickers
 * mirror, while the alarm box and the serial text are read straight from their controls. User
 * edits end in changed(), which calls changCallback; serial typing gets there through the m_search
 * debouncer. While m_settingControls is set, signals raised by the code's own writes to the
 * controls are dropped. The command buttons are only created and laid out here.
 */
#include "pages/history/panel/QVHistoryRightViewController.h"

#include "foundation/dates/DateArithmetic.h"
#include "pages/history/jobs/Debouncer.h"
#include "toolkit/QVCustomButton.h"
#include "toolkit/QVPopUpButton.h"
#include "toolkit/QVTextField.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The 8 pixel top margin sets a caption apart from the control above it, on top of the layout's
// spacing of 6.
QLabel *historyPanelCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setContentsMargins(0, 8, 0, 0);
    return label;
}

QDateTimeEdit *historyPanelPicker(QWidget *parent)
{
    auto *edit = new QDateTimeEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    edit->setFixedHeight(32);
    return edit;
}

QVCustomButton *command(const QString &title, quint64 state, QWidget *parent)
{
    auto *button = new QVCustomButton(title, parent);
    button->setFixedHeight(38);
    button->setCustomState(state);
    return button;
}

} // namespace

QVHistoryRightViewController::QVHistoryRightViewController(QWidget *parent, DelayScheduler *scheduler)
    : QVBaseViewController(parent)
    , m_search(std::make_unique<Debouncer>(kSearchDelayMs, [this] { changed(); }, scheduler))
{
    // The controls scroll when the window is too low for all of them.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(content);
    outer->addWidget(m_scroll);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(25, 25, 25, 25);
    layout->setSpacing(6);

    // The controls are created with this as parent, but adding them to the layout reparents them
    // to content, so they scroll with it and are deleted with it.
    layout->addWidget(historyPanelCaption(QStringLiteral("时间范围"), this));
    m_timeSelectPopup = new QVPopUpButton(this);
    m_timeSelectPopup->setFixedHeight(32);
    // The order of the entries must match the months table in timeSelectChange, which looks them
    // up by index.
    for (const QString &item : {QStringLiteral("1个月"), QStringLiteral("3个月"), QStringLiteral("6个月")})
        m_timeSelectPopup->addItem(item);
    layout->addWidget(m_timeSelectPopup);

    layout->addWidget(historyPanelCaption(QStringLiteral("开始时间"), this));
    m_startTime = historyPanelPicker(this);
    layout->addWidget(m_startTime);
    layout->addWidget(historyPanelCaption(QStringLiteral("结束时间"), this));
    m_endTime = historyPanelPicker(this);
    layout->addWidget(m_endTime);

    m_checkBox1 = new QCheckBox(QStringLiteral("只显示报警数据"), this);
    m_checkBox1->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(m_checkBox1);

    layout->addWidget(historyPanelCaption(QStringLiteral("序列号"), this));
    m_snSearchTF = new QVTextField(this);
    m_snSearchTF->setFixedHeight(32);
    layout->addWidget(m_snSearchTF);

    layout->addSpacing(20);
    m_detailButton = command(QStringLiteral("查看详情"), 1, this);
    m_markButton = command(QStringLiteral("修改备注"), 0, this);
    m_importCSFButton = command(QStringLiteral("导入文件"), 0, this);
    m_refreshButton = command(QStringLiteral("刷新"), 0, this);
    m_deleteButton = command(QStringLiteral("删除"), 0, this);
    for (QVCustomButton *button : {m_detailButton, m_markButton, m_importCSFButton, m_refreshButton, m_deleteButton})
        layout->addWidget(button);

    layout->addWidget(historyPanelCaption(QStringLiteral("云端数据"), this));
    m_uploadDataButton = command(QStringLiteral("上传选中数据"), 0, this);
    m_oneClickUpload = command(QStringLiteral("一键上传"), 0, this);
    m_asycButton = command(QStringLiteral("同步云端数据"), 0, this);
    for (QVCustomButton *button : {m_uploadDataButton, m_oneClickUpload, m_asycButton})
        layout->addWidget(button);
    // Takes up spare height, so the controls stay together at the top of a tall window.
    layout->addStretch();

    // activated fires only on a user's choice, so the setCurrentIndex in resetRange does not start
    // a range change. Choosing the same entry again does fire, and moves the end to the present.
    connect(m_timeSelectPopup, &QComboBox::activated, this, [this] { timeSelectChange(QDateTime::currentDateTime()); });
    // A hand edit changes only this end of the range; the popup keeps showing its last entry.
    connect(m_startTime, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &value) {
        if (m_settingControls)
            return;
        m_start = value;
        changed();
    });
    connect(m_endTime, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &value) {
        if (m_settingControls)
            return;
        m_end = value;
        changed();
    });
    // toggled also fires for setChecked in code, so resetRange relies on the guard in changed() to
    // stay silent.
    connect(m_checkBox1, &QCheckBox::toggled, this, [this] { changed(); });
    m_snSearchTF->setEditCallback([this](const QString &) { textDidEdit(); });
}

// Defined here, where Debouncer is a complete type, as the unique_ptr needs for deleting it.
QVHistoryRightViewController::~QVHistoryRightViewController() = default;

HistoryCriteria QVHistoryRightViewController::criteria() const
{
    HistoryCriteria c;
    c.start = m_start;
    c.end = m_end;
    c.alarmOnly = m_checkBox1->isChecked();
    c.serialPrefix = m_snSearchTF->text();
    return c;
}

// Stores both ends before touching the pickers, and notifies nobody: a caller that wants the list
// filtered again calls changed() afterwards. Without the flag, moving both pickers would run the
// callback twice.
void QVHistoryRightViewController::setRange(const QDateTime &start, const QDateTime &end)
{
    m_settingControls = true;
    m_start = start;
    m_end = end;
    m_startTime->setDateTime(start);
    m_endTime->setDateTime(end);
    m_settingControls = false;
}

void QVHistoryRightViewController::resetRange(const QDateTime &now)
{
    m_settingControls = true;
    m_checkBox1->setChecked(false);
    m_timeSelectPopup->setCurrentIndex(0);
    // setRange raises the flag itself and always leaves it cleared, so it cannot be nested inside
    // a longer guarded stretch.
    m_settingControls = false;
    setRange(dateByAdd(now, -1, DateUnitMonth), now);
}

void QVHistoryRightViewController::timeSelectChange(const QDateTime &now)
{
    static const int months[] = {-1, -3, -6};
    const int index = m_timeSelectPopup->currentIndex();
    // With index 1 and now at 15 June, the start becomes 15 March and the end 15 June. An index
    // outside 0 to 2, such as -1 for no entry, keeps the old start and moves only the end.
    const QDateTime start = index >= 0 && index < 3 ? dateByAdd(now, months[index], DateUnitMonth)
                                                    : m_start;
    setRange(start, now);
    // Runs after setRange has cleared the flag, so one choice gives exactly one callback.
    changed();
}

void QVHistoryRightViewController::textDidEdit()
{
    m_search->poke();
}

void QVHistoryRightViewController::changed()
{
    if (m_settingControls)
        return;
    if (changCallback)
        changCallback();
}
