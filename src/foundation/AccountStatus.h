#pragma once

#include "foundation/store/StoreEntities.h"

#include <QVariant>

#include <limits>
#include <optional>

// The state of a compliance account (SystemUser::status). The store may be shared with
// another program that writes states this one does not know, in any form SQLite keeps: an
// integer of any size, a real, a text, or nothing. An account is normal when its state is
// exactly the integer 0 or absent (NULL: the account model's default, which a program that
// leaves the column unwritten stores); 1 is locked; everything else is disabled. Only a
// normal account may log in, sign or act: every other state is refused, the same way at every
// gate, and no write of this program changes it except a lock (normal to 1) and an unlock
// (1 to 0).
namespace AccountStatus {

inline constexpr int kNormal = 0;
inline constexpr int kLocked = 1;

enum class State {
    Normal,
    Locked,   // by wrong passwords or an administrator; unlocked by an administrator
    Disabled, // any other stored state
};

// The stored state as a whole integer, when it is one (never narrowed).
inline std::optional<qint64> integerState(const QVariant &status)
{
    switch (status.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return status.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // Above the largest signed value it is no state this program writes.
        return status.toULongLong() <= quint64(std::numeric_limits<qint64>::max())
                   ? std::optional<qint64>(qint64(status.toULongLong()))
                   : std::nullopt;
    default:
        return std::nullopt; // NULL, a real, a text, a blob
    }
}

inline State stateOf(const QVariant &status)
{
    // Absent is the model's default, not a state somebody gave the account: were it read as
    // disabled, a store whose accounts were added by a program that leaves the column unset
    // would let nobody in, its administrators included, and nothing here could lift it.
    if (status.isNull())
        return State::Normal;
    const std::optional<qint64> state = integerState(status);
    if (state == kNormal)
        return State::Normal;
    return state == kLocked ? State::Locked : State::Disabled;
}

inline State stateOf(const SystemUser &user)
{
    return stateOf(user.status);
}

inline bool isNormal(const SystemUser &user)
{
    return stateOf(user) == State::Normal;
}

} // namespace AccountStatus
