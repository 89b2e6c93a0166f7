/*
 * Builds the date range dialog and turns what its two pickers show into the callback's arguments.
 * The constructor settles on one clock from the bounds it is given, and both pickers are filled
 * through that clock and read back through it, so an untouched range returns the same seconds it
 * came with. Without such a clock the pickers work in this computer's local time. Confirming and
 * removing the filter share the one callback but call it at opposite ends of closing the dialog.
 */
#include "pages/devicepage/dialogs/QVDateFilterWndController.h"

#include "toolkit/OMBFontManeger.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVCustomButton.h"
#include "foundation/i18n/LocalizedStringManager.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDateFilterWidth = 480;
constexpr int kDateFilterHeight = 55 + 81 + 170;

// Drops the milliseconds only: 10:00:05.730 becomes 10:00:05.000, never 10:00:06.
QDateTime wholeSeconds(const QDateTime &when)
{
    // The pickers show seconds; a range reported as shown must compare as shown.
    return when.addMSecs(-(when.time().msec()));
}

// The first valid bound that carries a recording's clock decides for both pickers, the start
// before the end. Missing or invalid bounds are passed over, and with none left the result is
// empty, which selects local time.
std::optional<RecordingClock> clockOfBounds(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end)
{
    for (const std::optional<QDateTime> &bound : {start, end}) {
        if (bound && bound->isValid() && RecordingClock::carriesClock(*bound))
            return RecordingClock::of(*bound);
    }
    return std::nullopt;
}

QDateTimeEdit *dateFilterPicker(const std::optional<QDateTime> &when, const std::optional<RecordingClock> &clock,
                                QWidget *parent)
{
    auto *edit = new QDateTimeEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(u"yyyy-MM-dd HH:mm:ss"_s);
    edit->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular14());
    edit->setFixedHeight(32);
    // A missing or invalid bound falls back to now, which is then converted to the recording's
    // clock below like a real bound.
    const QDateTime shown = when && when->isValid() ? *when : QDateTime::currentDateTime();
    if (clock) {
        // The recording's wall clock, held as a UTC reading: no summer-time rule of this
        // computer may skip or move a time the logger showed.
        edit->setTimeSpec(Qt::UTC);
        // Only the date and time digits are taken over and relabelled as UTC, so the picker's
        // value is not the true instant. picked() has to undo this.
        const QDateTime wall = clock->read(shown);
        edit->setDateTime(wholeSeconds(QDateTime(wall.date(), wall.time(), Qt::UTC)));
    } else {
        edit->setDateTime(wholeSeconds(shown.toLocalTime()));
    }
    return edit;
}

} // namespace

QVDateFilterWndController::QVDateFilterWndController(const std::optional<QDateTime> &start,
                                                     const std::optional<QDateTime> &end, bool filter,
                                                     Callback callback, QWidget *parent)
    : QVDialogWindowController(parent)
    , m_callback(std::move(callback))
    , m_clock(clockOfBounds(start, end))
    , m_isFilter(filter)
{
    // m_clock is already set by the initializer list here; both pickers depend on it.
    m_startDate = dateFilterPicker(start, m_clock, bodyView());
    m_endDate = dateFilterPicker(end, m_clock, bodyView());
    m_cancelFilter = new QVCustomButton(bodyView());
    setDialogTitle(u"数据筛选"_s);
    setCancelTitle(u"取消"_s);
    setDefineTitle(u"确定"_s);
    setDefineClickCallback([this] { confirm(); });
    // The range is checked before the dialog goes: confirm() closes it.
    setAutoCloseWithDefineButton(false);
}

void QVDateFilterWndController::showWithStartTime(const std::optional<QDateTime> &start,
                                                  const std::optional<QDateTime> &end, bool filter, Callback callback)
{
    // The arguments are captured by value because the caller's references may be gone when the
    // timer fires. The timer has no context object, so it fires even if the caller has been
    // destroyed meanwhile, and the callback must cope with that.
    QTimer::singleShot(kOpenDelayMs, [start, end, filter, callback = std::move(callback)]() mutable {
        QVDateFilterWndController dialog(start, end, filter, std::move(callback));
        dialog.setWindowLevel(QVDialogWindowController::kStatusWindowLevel);
        dialog.showDialogWindow();
    });
}

void QVDateFilterWndController::windowDidLoad()
{
    QVDialogWindowController::windowDidLoad();
    resize(kDateFilterWidth, kDateFilterHeight);
    auto *grid = new QGridLayout(bodyView());
    grid->setContentsMargins(40, 24, 40, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(14);
    const QFont font = OMBFontManeger::sharedInstance().fontPingfangRegular14();
    auto *startTitle = new QLabel(localizedString(u"开始时间"_s), bodyView());
    auto *endTitle = new QLabel(localizedString(u"结束时间"_s), bodyView());
    startTitle->setFont(font);
    endTitle->setFont(font);
    grid->addWidget(startTitle, 0, 0);
    grid->addWidget(m_startDate, 0, 1);
    grid->addWidget(endTitle, 1, 0);
    grid->addWidget(m_endDate, 1, 1);
    m_cancelFilter->setText(localizedString(u"取消筛选"_s));
    m_cancelFilter->setFixedSize(100, 34);
    grid->addWidget(m_cancelFilter, 2, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);

    m_cancelFilter->setEnabled(m_isFilter);
    QPointer<QVDateFilterWndController> weak(this);
    // The weak pointer turns a click that arrives after the dialog is gone into a no-op.
    m_cancelFilter->setClickCallback([weak] {
        if (weak)
            weak->removeFilter();
    });
}

QDateTime QVDateFilterWndController::picked(const QDateTimeEdit *picker) const
{
    // With a clock, the picker's digits are put back on that clock and its UTC label is ignored;
    // using dateTime() there would shift the range by the clock's offset.
    return m_clock ? m_clock->at(picker->date(), picker->time()) : picker->dateTime();
}

void QVDateFilterWndController::confirm()
{
    const QDateTime start = picked(m_startDate);
    const QDateTime end = picked(m_endDate);
    // Equal times pass, giving a range of a single second mark.
    if (start > end) {
        QVAlertWndController::showInfoMessage(localizedString(u"开始时间不能晚于结束时间"_s));
        return;
    }
    if (m_callback)
        m_callback(start, end, false);
    windowModelClose();
}

void QVDateFilterWndController::removeFilter()
{
    // Closes first, so the callback runs with the dialog already dismissed, the reverse of
    // confirm().
    windowModelClose();
    if (m_callback)
        m_callback(std::nullopt, std::nullopt, true);
}
