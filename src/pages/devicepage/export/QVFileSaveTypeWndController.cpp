/*
 * Offers the export formats as buttons in a modal dialog and passes the index of the clicked one
 * to a callback. The constructor creates the buttons, windowDidLoad() places and connects them
 * once the dialog loads, and a click ends in choose(). A button's position in the list is the
 * index reported, so the creation order must follow the ExportFormat values.
 */
#include "pages/devicepage/export/QVFileSaveTypeWndController.h"

#include "foundation/i18n/LocalizedStringManager.h"
#include "pages/devicepage/export/ExportFormat.h"
#include "toolkit/QVCustomButton.h"

#include <QGridLayout>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int kSaveTypeWidth = 420;
constexpr int kSaveTypeHeight = 55 + 81 + 150;
constexpr int kSaveTypeOpenDelayMs = 100;

} // namespace

QVFileSaveTypeWndController::QVFileSaveTypeWndController(TypeSelectCallback callback, QWidget *parent)
    : QVDialogWindowController(parent)
    , m_typeSelectCallback(std::move(callback))
{
    // Indexes 0 to 3 each name a format, so the optional holds a value here; a higher bound would
    // dereference an empty one.
    for (quint64 index = 0; index < 4; ++index) {
        auto *button = new QVCustomButton(ExportFormats::typeText(*ExportFormats::fromIndex(index)), bodyView());
        button->setCustomState(QVCustomButton::kPrimary);
        button->setFixedSize(150, 40);
        m_formatButtons.append(button);
    }
    setDialogTitle(QStringLiteral("导出"));
    setCancelTitle(QStringLiteral("取消"));
    // No confirm button: a format button is the choice.
    setAutoCloseWithDefineButton(true);
}

void QVFileSaveTypeWndController::showWithDefineCallback(TypeSelectCallback callback)
{
    // The chooser is a local of this lambda and lives only until showDialogWindow() returns.
    QTimer::singleShot(kSaveTypeOpenDelayMs, [callback = std::move(callback)]() mutable {
        QVFileSaveTypeWndController chooser(std::move(callback));
        chooser.setWindowLevel(QVDialogWindowController::kStatusWindowLevel);
        chooser.showDialogWindow();
    });
}

void QVFileSaveTypeWndController::windowDidLoad()
{
    QVDialogWindowController::windowDidLoad();
    resize(kSaveTypeWidth, kSaveTypeHeight);
    auto *grid = new QGridLayout(bodyView());
    grid->setContentsMargins(40, 24, 40, 16);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(16);
    // A guarded pointer turns null when the chooser is destroyed, so a click callback that
    // outlives it does nothing.
    QPointer<QVFileSaveTypeWndController> weak(this);
    for (qsizetype i = 0; i < m_formatButtons.size(); ++i) {
        // Two buttons to a row: index 2 goes to row 1, column 0.
        grid->addWidget(m_formatButtons.at(i), int(i / 2), int(i % 2), Qt::AlignCenter);
        m_formatButtons.at(i)->setClickCallback([weak, i] {
            if (weak)
                weak->choose(quint64(i));
        });
    }
}

void QVFileSaveTypeWndController::choose(quint64 index)
{
    // The dialog is gone before the export asks for the destination.
    windowModelClose();
    if (m_typeSelectCallback)
        m_typeSelectCallback(index);
}
