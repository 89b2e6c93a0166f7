#pragma once

#include "toolkit/QVDialogWindowController.h"

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QTimer;
class QVDeviceManager;
class QVVerticalSecureTextField;

// The dialog asking for the password of a protected logger. The entry is compared with the
// password in the settings of the logger the device manager holds; the right one is kept by
// the manager for the rest of the connection, the dialog closes, and then the caller's
// action runs. Cancel runs nothing.
//
// Guessing is slowed down: after three wrong entries each further entry has to wait a
// little longer before it is checked. The typed text never goes to the log.
//
// The dialog belongs to the logger the manager holds when it opens: when that logger is
// unplugged or replaced, the dialog closes as if cancelled.
class QVDevicePasswordWndController : public QVDialogWindowController
{
    Q_OBJECT
public:
    QVDevicePasswordWndController(const std::optional<QString> &password, std::function<void()> callback,
                                  QVDeviceManager *manager = nullptr, QWidget *parent = nullptr);

    // Runs the dialog modally; returns when it has closed.
    static void showWithPassword(const std::optional<QString> &password, std::function<void()> callback,
                                 QVDeviceManager *manager = nullptr);

    // The pause before the next entry is checked, after `wrongEntries` wrong ones.
    static int attemptDelayMs(int wrongEntries);

    QVVerticalSecureTextField *psdTF() const { return m_psdTF; }
    QString password() const { return m_password.value_or(QString()); }
    int wrongEntries() const { return m_wrongEntries; }
    // The right password was entered.
    bool accepted() const { return m_accepted; }
    // The entry is checked now; false while the pause after wrong entries runs.
    bool isAcceptingEntry() const;

    void checkPassword();

protected:
    void windowDidLoad() override;

private:
    void refuse(const QString &message);
    void updateWaitText();

    std::optional<QString> m_password;
    std::function<void()> m_tempCallback;
    QVDeviceManager *m_manager;
    QVVerticalSecureTextField *m_psdTF = nullptr;
    QLabel *m_waitLabel = nullptr;
    QTimer *m_waitTimer = nullptr;
    int m_wrongEntries = 0;
    bool m_accepted = false;
    qint64 m_acceptAfterMs = 0;
};
