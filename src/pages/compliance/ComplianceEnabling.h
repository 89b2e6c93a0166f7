#pragma once

#include "foundation/store/StoreResult.h"

#include <QStringList>

// Switching the compliance mode on, once and for ever: the switch itself, the three default
// sign meanings (in the interface language of the moment), an audit entry, and everything
// on disk before the program relaunches.
namespace ComplianceEnabling {

// "审核", "批准", "无效" in the interface language.
QStringList defaultSignMeanings();

// Fails, saying why, when the switch or the meanings could not be stored; the mode may then
// be on without its meanings, and a second call adds only what is missing.
StoreResult switchOn();

} // namespace ComplianceEnabling
