#pragma once

#include <QString>
#include <QStringList>

// The password and lock policy kept in the user defaults: login attempts per login window,
// idle minutes before the logged-in user must log in again (0: never), password expiry in
// days (0: never).
namespace PasswordPolicy {

struct Values
{
    int attempts = 3;
    int idleMinutes = 5;
    int expiryDays = 30;
    bool operator==(const Values &) const = default;
};

// The choices offered, as decimal texts: 3 to 10; 0 to 100; 0 and 30 to 100.
QStringList attemptChoices();
QStringList idleChoices();
QStringList expiryChoices();

Values stored();

// The audit detail naming the values saved, in the interface language.
QString auditDetail(const Values &values);

// Stores the three values and audits them as the logged-in user. Either all of it happens,
// or the stored values are put back as they were and the answer says what failed (empty on
// success): a policy never changes without its audit entry.
QString save(const Values &values);

} // namespace PasswordPolicy
