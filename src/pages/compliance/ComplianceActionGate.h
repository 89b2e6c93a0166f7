#pragma once

#include "foundation/store/StoreEntities.h"

#include <optional>

// The tab gate again, at the moment an action of a compliance tab runs rather than when the
// tab was opened: a tab stays open while its user goes idle, and whoever logs in at the
// re-login may act on it. The logged-in user is read again from the store, so rights and a
// lock changed since the login count.
namespace ComplianceActionGate {

// The logged-in user as stored now; the session's copy when the store no longer has it.
std::optional<SystemUser> actingUser();

// True when the logged-in user may act on the tab (ComplianceTabGate::Tab); otherwise shows
// the tab's refusal naming the user and answers false.
bool allows(int tab);

} // namespace ComplianceActionGate
