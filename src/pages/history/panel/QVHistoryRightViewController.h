#pragma once

#include "pages/history/list/HistoryFilter.h"
#include "toolkit/QVBaseViewController.h"

#include <functional>
#include <memory>

class Debouncer;
class DelayScheduler;
class QCheckBox;
class QDateTimeEdit;
class QScrollArea;
class QVCustomButton;
class QVPopUpButton;
class QVTextField;

// The right column of the history page: the list's filter inputs (range pop-up, start and
// end, alarm box, serial search) and its command buttons. It decides nothing about records:
// user changes become calls of changCallback, and the list installs the buttons' actions.
class QVHistoryRightViewController : public QVBaseViewController
{
    Q_OBJECT
public:
    // The search runs this long after the last keystroke.
    static constexpr int kSearchDelayMs = 800;

    explicit QVHistoryRightViewController(QWidget *parent = nullptr, DelayScheduler *scheduler = nullptr);
    ~QVHistoryRightViewController() override;

    std::function<void()> changCallback;

    // The filter as the controls show it.
    HistoryCriteria criteria() const;
    // Sets the pickers without calling changCallback.
    void setRange(const QDateTime &start, const QDateTime &end);
    // The default range of a full reload: the calendar month up to `now`, the alarm box off
    // and the pop-up on its first item; the search text stays. No changCallback.
    void resetRange(const QDateTime &now);

    QVPopUpButton *timeSelectPopup() const { return m_timeSelectPopup; }
    QDateTimeEdit *startTime() const { return m_startTime; }
    QDateTimeEdit *endTime() const { return m_endTime; }
    QCheckBox *checkBox1() const { return m_checkBox1; }
    QVTextField *snSearchTF() const { return m_snSearchTF; }
    QVCustomButton *detailButton() const { return m_detailButton; }
    QVCustomButton *deleteButton() const { return m_deleteButton; }
    QVCustomButton *markButton() const { return m_markButton; }
    QVCustomButton *importCSFButton() const { return m_importCSFButton; }
    QVCustomButton *refreshButton() const { return m_refreshButton; }
    QVCustomButton *uploadDataButton() const { return m_uploadDataButton; }
    QVCustomButton *oneClickUpload() const { return m_oneClickUpload; }
    QVCustomButton *asycButton() const { return m_asycButton; }
    QScrollArea *scroll() const { return m_scroll; }

    // The pop-up's choice: the end becomes `now`, the start one, three or six calendar
    // months earlier; then the filter runs.
    void timeSelectChange(const QDateTime &now);
    // A typed character: the filter runs once, kSearchDelayMs after the last one.
    void textDidEdit();

private:
    void changed();

    QScrollArea *m_scroll = nullptr;
    QVPopUpButton *m_timeSelectPopup = nullptr;
    QDateTimeEdit *m_startTime = nullptr;
    QDateTimeEdit *m_endTime = nullptr;
    QCheckBox *m_checkBox1 = nullptr;
    QVTextField *m_snSearchTF = nullptr;
    QVCustomButton *m_detailButton = nullptr;
    QVCustomButton *m_deleteButton = nullptr;
    QVCustomButton *m_markButton = nullptr;
    QVCustomButton *m_importCSFButton = nullptr;
    QVCustomButton *m_refreshButton = nullptr;
    QVCustomButton *m_uploadDataButton = nullptr;
    QVCustomButton *m_oneClickUpload = nullptr;
    QVCustomButton *m_asycButton = nullptr;
    std::unique_ptr<Debouncer> m_search;
    bool m_settingControls = false;
    // The range as set, to the millisecond: the pickers show whole seconds, and a reading
    // saved a moment before a reload must still lie inside the range.
    QDateTime m_start;
    QDateTime m_end;
};
