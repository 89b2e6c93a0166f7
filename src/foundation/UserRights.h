#pragma once

#include "foundation/AccountType.h"
#include "foundation/store/StoreEntities.h"

#include <optional>

// Rights of the compliance mode's ordinary users, as bits of SystemUser::authority.
// Administrators (type 0) hold every right; an account whose type cannot be read
// (AccountType) holds none.
namespace UserRights {

inline constexpr qint16 AuthorityConfigureDevice = 1;
inline constexpr qint16 AuthoritySignData = 2;
inline constexpr qint16 AuthorityModifyPreferences = 4;
inline constexpr qint16 AuthorityDeleteData = 8;
inline constexpr qint16 AuthorityViewAuditTrail = 16;
// Every right: the bits 0 to 4 that hold them.
inline constexpr qint16 kAllRights = 31;

inline constexpr qint16 kAdministrator = AccountType::kAdministrator;
inline constexpr qint16 kOrdinaryUser = AccountType::kOrdinaryUser;

// False for an ordinary user whose rights lack `right` and for an account whose type cannot
// be read: nobody logged in (the compliance mode off) and administrators pass.
inline bool allows(const std::optional<SystemUser> &user, qint16 right)
{
    if (!user)
        return true;
    switch (AccountType::kindOf(*user)) {
    case AccountType::Kind::Administrator:
        return true;
    case AccountType::Kind::OrdinaryUser:
        return (user->authority.value_or(0) & right) != 0;
    case AccountType::Kind::Unreadable:
        break;
    }
    return false;
}

} // namespace UserRights
