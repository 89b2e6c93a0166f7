#pragma once

#include "foundation/store/StoreEntities.h"

// The state of a compliance account (SystemUser::status). The store may be shared with
// another program that writes states this one does not know, so only a normal account may
// log in, sign or act: every state but normal is refused, the same way at every gate. An
// account stored without a state is normal, as every build before this one left it.
namespace AccountStatus {

inline constexpr qint16 kNormal = 0;
inline constexpr qint16 kLocked = 1;

enum class State {
    Normal,
    Locked,   // by wrong passwords or an administrator; unlocked by an administrator
    Disabled, // any other stored state
};

inline State stateOf(const SystemUser &user)
{
    const qint16 status = user.status.value_or(kNormal);
    if (status == kNormal)
        return State::Normal;
    return status == kLocked ? State::Locked : State::Disabled;
}

inline bool isNormal(const SystemUser &user)
{
    return stateOf(user) == State::Normal;
}

} // namespace AccountStatus
