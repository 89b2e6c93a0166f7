#pragma once

#include "frame/rights/RightGate.h"

// The tab gate again, at the moment an action of a compliance tab runs rather than when the
// tab was opened: a tab stays open while its user goes idle, and whoever logs in at the
// re-login may act on it. The acting user is RightGate's: the logged-in user as stored now,
// so rights changed since the login count.
namespace ComplianceActionGate {

// True when the logged-in user may act on the tab (ComplianceTabGate::Tab); otherwise shows
// the tab's refusal naming the user and answers false. An account that may not act at all
// is refused as RightGate::refusedAccount refuses it, at `action`.
bool allows(int tab, const RightGate::GatedAction &action);

} // namespace ComplianceActionGate
