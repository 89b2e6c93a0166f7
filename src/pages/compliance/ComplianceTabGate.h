#pragma once

#include "foundation/store/StoreEntities.h"

#include <QString>

#include <optional>

// Which tabs of the compliance page a user may open. Tabs: 0 enable the mode, 1 my
// information, 2 users, 3 rights, 4 sign meanings, 5 security policy, 6 audit trail.
namespace ComplianceTabGate {

enum Tab { Enable = 0, MyInformation, Users, Rights, SignMeanings, SecurityPolicy, AuditTrail, TabCount };

struct Refusal
{
    // "请先启用FDA模块" is a transient message, the rest warnings naming the user.
    bool modeOff = false;
    QString message; // untranslated; %@ is the user name
    explicit operator bool() const { return modeOff || !message.isEmpty(); }
};

// Empty when the tab may open. Administrators open every tab; ordinary users open the enable
// and my-information tabs, and with the audit-trail right also the audit trail. Users and
// rights are user administration, which only administrators do. With the mode on
// and nobody logged in, only the first two tabs open.
Refusal refusal(int index, bool modeOn, const std::optional<SystemUser> &user);

} // namespace ComplianceTabGate
