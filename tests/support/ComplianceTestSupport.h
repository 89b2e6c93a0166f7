#pragma once

// Helpers of the widget tests of the compliance mode (include only from tests that link the
// widget libraries).

#include "foundation/store/LocalStore.h"
#include "frame/compliance/ComplianceAccounts.h"
#include "toolkit/QVAlertWndController.h"
#include "toolkit/QVBaseWindowController.h"

#include <QLabel>
#include <QSettings>
#include <QStringList>
#include <QTest>

#include <functional>

// Runs every modal window of a test without an event loop: alerts are recorded by their
// message and answered (confirm unless told otherwise); any other window goes to onWindow.
struct ModalScript
{
    QStringList alerts;
    bool confirmAlerts = true;
    std::function<void(QVBaseWindowController &)> onWindow;
    ScopedModalRunner runner{[this](QVBaseWindowController &window) {
        if (auto *alert = qobject_cast<QVAlertWndController *>(&window)) {
            alerts.append(alert->infoView()->text());
            if (confirmAlerts)
                alert->defineButtonClick();
            else
                alert->closeWindowClick();
            return 0;
        }
        if (onWindow)
            onWindow(window);
        return 0;
    }};
};

// The compliance mode on, an administrator and an ordinary user (both "abc123").
inline void storeComplianceUsers()
{
    QSettings().setValue(QStringLiteral("fda"), true);
    QVERIFY(ComplianceAccounts::addUser({QStringLiteral("admin001"), QStringLiteral("Ada"), QStringLiteral("QA"),
                                         QStringLiteral("abc123")},
                                        0));
    QVERIFY(ComplianceAccounts::addUser({QStringLiteral("operator1"), QStringLiteral("Bo"), QStringLiteral("Ops"),
                                         QStringLiteral("abc123")},
                                        1));
}

inline SystemUser storedUser(const QString &name)
{
    return LocalStore::shared().findFirst<SystemUser>(QStringLiteral("username"), name).value.value_or(SystemUser{});
}

// "user | operation | detail" of every audit entry, oldest first.
inline QStringList auditTrail()
{
    QStringList lines;
    for (const UserLog &entry : LocalStore::shared().findAll<UserLog>().value)
        lines.append(QStringLiteral("%1 | %2 | %3").arg(entry.username).arg(entry.opttype.value_or(-1)).arg(entry.detail));
    return lines;
}
