#pragma once

#include "devices/usb/SegmentChooser.h"
#include "toolkit/QVDialogWindowController.h"

class QLabel;
class QListWidget;

// The list a long recording is offered in: all data first, then each segment with its
// time range. "确定" takes the highlighted row, "取消" and the close button dismiss it.
class QVSegmentListWndController : public QVDialogWindowController
{
    Q_OBJECT
public:
    explicit QVSegmentListWndController(const SegmentChoiceRequest &request, QWidget *parent = nullptr);

    QListWidget *listView() const { return m_list; }
    // Dismissed until a row was confirmed.
    SegmentChoice choice() const { return m_choice; }

protected:
    void windowDidLoad() override;

private:
    QLabel *m_prompt = nullptr;
    QListWidget *m_list = nullptr;
    SegmentChoice m_choice = SegmentChoice::dismissed();
};

// The chooser the program installs: the list runs on the user interface thread while the
// reading thread waits for the answer.
SegmentChooser segmentDialogChooser();
