#pragma once

#include "foundation/dates/RecordingClock.h"
#include "toolkit/QVDialogWindowController.h"

#include <QDateTime>

#include <functional>
#include <optional>

class QDateTimeEdit;
class QVCustomButton;

// The dialog in which the user picks the time range of the device page's filter: a start
// and an end picker, confirm and cancel, and a button that removes a filter in force. It
// keeps no filter of its own; the caller passes the range and whether a filter is in force
// each time and hears the choice through one callback:
//  - confirm: (start, end, false), while the dialog is still open, then it closes; a start
//    later than the end is refused with a message and the dialog stays open;
//  - remove the filter (only while one is in force): the dialog closes, then
//    (nothing, nothing, true);
//  - cancel or close: no call.
// Bounds on a recording's clock (RecordingClock) are shown and picked as that clock showed
// them, and reported on it.
class QVDateFilterWndController : public QVDialogWindowController
{
    Q_OBJECT
public:
    using Callback = std::function<void(std::optional<QDateTime> start, std::optional<QDateTime> end, bool cancel)>;

    // Pickers without a date show the current date and time.
    QVDateFilterWndController(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end, bool filter,
                              Callback callback, QWidget *parent = nullptr);

    static constexpr int kOpenDelayMs = 100;

    // Opens the dialog a tenth of a second later, once the caller's own work has returned,
    // above other windows, and runs it modally.
    static void showWithStartTime(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end,
                                  bool filter, Callback callback);

    QDateTimeEdit *startDate() const { return m_startDate; }
    QDateTimeEdit *endDate() const { return m_endDate; }
    QVCustomButton *cancelFilter() const { return m_cancelFilter; }
    bool isFilter() const { return m_isFilter; }

protected:
    void windowDidLoad() override;

private:
    void confirm();
    void removeFilter();
    QDateTime picked(const QDateTimeEdit *picker) const;

    Callback m_callback;
    std::optional<RecordingClock> m_clock;
    bool m_isFilter = false;
    QDateTimeEdit *m_startDate = nullptr;
    QDateTimeEdit *m_endDate = nullptr;
    QVCustomButton *m_cancelFilter = nullptr;
};
