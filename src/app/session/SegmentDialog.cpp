/*
 * Asks the user which segment of a long recording to read. The chooser is called by the reading
 * thread but only queues the dialog for the main thread, where the choice is read after the window
 * returns and handed to the answer callback.
 */
#include "app/session/SegmentDialog.h"

#include "foundation/i18n/LocalizedStringManager.h"
#include "toolkit/OMBFontManeger.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSegmentDialogWidth = 520;
constexpr int kHeight = 54 + 300 + 70;

} // namespace

QVSegmentListWndController::QVSegmentListWndController(const SegmentChoiceRequest &request, QWidget *parent)
    : QVDialogWindowController(parent)
{
    m_prompt = new QLabel(request.prompt, bodyView());
    m_list = new QListWidget(bodyView());
    m_list->addItems(request.labels);
    // Row 0 is preselected, so confirming at once takes the first entry.
    m_list->setCurrentRow(0);
    setDialogTitle(u"分段下载"_s);
    setCancelTitle(u"取消"_s);
    setDefineTitle(u"确定"_s);
    setDefineClickCallback([this] {
        // currentRow() is -1 when no row is current; the choice then stays dismissed.
        if (m_list->currentRow() >= 0)
            m_choice = SegmentChoice::chosen(m_list->currentRow());
    });
    // A double click takes the same path as the confirm button, so the choice is recorded in one
    // place.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { defineButtonClick(); });
}

void QVSegmentListWndController::windowDidLoad()
{
    QVDialogWindowController::windowDidLoad();
    resize(kSegmentDialogWidth, kHeight);
    auto *column = new QVBoxLayout(bodyView());
    column->setContentsMargins(30, 16, 30, 8);
    column->setSpacing(10);
    m_prompt->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular14());
    m_list->setFont(OMBFontManeger::sharedInstance().fontPingfangRegular14());
    column->addWidget(m_prompt);
    column->addWidget(m_list, 1);
}

SegmentChooser segmentDialogChooser()
{
    return [](const SegmentChoiceRequest &request, std::function<void(const SegmentChoice &)> answer) {
        // The call returns before the dialog opens, so the request is copied and the callback
        // moved into the queued function.
        QMetaObject::invokeMethod(
            qApp,
            [request, answer = std::move(answer)] {
                QVSegmentListWndController dialog(request);
                dialog.setWindowLevel(QVDialogWindowController::kStatusWindowLevel);
                dialog.showDialogWindow();
                // Called for a dismissal too, since the reading thread waits for an answer either
                // way.
                answer(dialog.choice());
            },
            Qt::QueuedConnection);
    };
}
