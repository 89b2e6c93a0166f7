#pragma once

#include "foundation/store/StoreEntities.h"
#include "toolkit/QVDialogWindowController.h"

#include <functional>
#include <optional>

class QVTextField;
class QVVerticalSecureTextField;

// The signer logs in again before signing: user name and password. It closes itself when
// the signer is authorised or when the signer's wrong passwords reached the limit; any
// other refusal leaves it open for another try, and cancel closes it without a word to the
// caller.
class QVGrantWndController : public QVDialogWindowController
{
    Q_OBJECT
public:
    // (signer, authorised, tries exceeded)
    using Callback = std::function<void(const SystemUser &user, bool success, bool triesExceeded)>;

    explicit QVGrantWndController(Callback callback, QWidget *parent = nullptr);

    // Runs the dialog modally.
    static void showWithDefineCallback(Callback callback);

    QVTextField *usernameField() const { return m_username; }
    QVVerticalSecureTextField *passwordField() const { return m_password; }

    void grant();
    // Tells the callback how the dialog ended (authorised, or the tries used up) and shows
    // the message of the latter; nothing when it was cancelled or has already told.
    void reportOutcome();

protected:
    void windowDidLoad() override;

private:
    QVTextField *m_username = nullptr;
    QVVerticalSecureTextField *m_password = nullptr;
    Callback m_callback;
    struct Ended
    {
        SystemUser user;
        bool success = false;
        QString message;
    };
    std::optional<Ended> m_ended;
};
