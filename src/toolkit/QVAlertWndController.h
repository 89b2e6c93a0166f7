#pragma once

#include "toolkit/QVDialogWindowController.h"
#include "foundation/AlertPresenter.h"

#include <QString>

#include <functional>

class QLabel;
class QScrollArea;

// The program's message box: the dialog frame with an icon that tells the kind, a message
// and one or two buttons. Types: 0 warning (orange confirm button), 1 error (red confirm
// button), 2 information, 3 question, any other value information; the cancel button stays
// grey in every kind. The alert translates its title and button titles; callers translate
// the message. The message is shown with the characters that are not seen as their code
// (PlainText::shownLines), so callers pass names as they are stored. Both buttons close the alert around their callbacks: confirm runs its
// callback and then closes, cancel closes and then runs its callback.
//
// The class methods build an alert, keep it above other windows and run it modally,
// returning when it has closed; they may be called from any thread (the alert is shown on
// the main thread and the caller waits). An alert made with the constructor keeps the normal
// window level and is shown with showDialogWindow().
class QVAlertWndController : public QVDialogWindowController
{
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    // Alert types; any other value shows as information.
    static constexpr quint64 kWarning = 0;
    static constexpr quint64 kError = 1;
    static constexpr quint64 kInformation = 2;
    static constexpr quint64 kQuestion = 3;

    QVAlertWndController(const QString &title, const QString &message, const QString &cancelTitle,
                         Callback cancelCallback, const QString &defineTitle, Callback defineCallback,
                         quint64 alertType, QWidget *parent = nullptr);

    QLabel *iconView() const { return m_iconView; }
    QLabel *infoView() const { return m_infoView; }
    // The icon's image name for a type.
    static QString iconNameForType(quint64 alertType);

    static void showWithTitle(const QString &title, const QString &message, const QString &cancelTitle,
                              Callback cancelCallback, const QString &defineTitle, Callback defineCallback,
                              quint64 alertType);
    static void showInfoWithTitle(const QString &title, const QString &message);
    static void showInfoMessage(const QString &message);
    static void showInfoWithTitle(const QString &title, const QString &message, Callback defineCallback);
    static void showWarningWithTitle(const QString &title, const QString &message, Callback defineCallback);
    static void showWarningWithTitle(const QString &title, const QString &defineString, const QString &cancelString,
                                     const QString &message, Callback defineCallback);
    static void showErrorWithTitle(const QString &title, const QString &message, Callback defineCallback);

private:
    void buildContents();
    void showMessage(const QString &message);
    void styleConfirmButton(quint64 alertType);

    QLabel *m_iconView = nullptr;
    QLabel *m_infoView = nullptr;
    QScrollArea *m_infoScroll = nullptr;
};

// Lets the lower layers reach the alert through AlertPresenter: a warning with "确定".
class QVAlertWndPresenter : public AlertPresenter
{
public:
    void showWarningWithTitle(const QString &title, const QString &message, Callback onConfirm) override
    {
        QVAlertWndController::showWarningWithTitle(title, message, std::move(onConfirm));
    }
};
