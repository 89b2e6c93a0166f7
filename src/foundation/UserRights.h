#pragma once

#include "foundation/store/StoreEntities.h"

#include <optional>

// Rights of the compliance mode's ordinary users, as bits of SystemUser::authority.
// Administrators (type 0) hold every right.
namespace UserRights {

inline constexpr qint16 AuthorityConfigureDevice = 1;
inline constexpr qint16 AuthoritySignData = 2;
inline constexpr qint16 AuthorityModifyPreferences = 4;
inline constexpr qint16 AuthorityDeleteData = 8;
inline constexpr qint16 AuthorityViewAuditTrail = 16;
// Every right: the bits 0 to 4 that hold them.
inline constexpr qint16 kAllRights = 31;

inline constexpr qint16 kAdministrator = 0;
inline constexpr qint16 kOrdinaryUser = 1;

// False only for an ordinary user whose rights lack `right`: nobody logged in (the
// compliance mode off) and administrators pass.
inline bool allows(const std::optional<SystemUser> &user, qint16 right)
{
    if (!user || user->type != kOrdinaryUser)
        return true;
    return (user->authority.value_or(0) & right) != 0;
}

} // namespace UserRights
