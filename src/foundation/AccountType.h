#pragma once

#include "foundation/AccountStatus.h"
#include "foundation/store/StoreEntities.h"

#include <QVariant>

#include <optional>

// The type of a compliance account (SystemUser::type), the one reading every gate uses. The
// column is kept as SQLite holds it, never narrowed: another program sharing the store may
// write any integer, a real, a text or nothing there. Exactly the integer 0 is an
// administrator and exactly the integer 1 an ordinary user. Any other value is a type this
// program cannot read: such an account holds no right and cannot log in or sign, whatever
// its rights bits say, until an administrator sets its type (a 16-bit narrowing would have
// read 65536 as 0, an administrator, and a text as 0 too).
namespace AccountType {

inline constexpr int kAdministrator = 0;
inline constexpr int kOrdinaryUser = 1;

enum class Kind {
    Administrator,
    OrdinaryUser,
    Unreadable,
};

inline Kind kindOf(const QVariant &type)
{
    const std::optional<qint64> value = AccountStatus::integerState(type);
    if (value == kAdministrator)
        return Kind::Administrator;
    return value == kOrdinaryUser ? Kind::OrdinaryUser : Kind::Unreadable;
}

inline Kind kindOf(const SystemUser &user)
{
    return kindOf(user.type);
}

inline bool isAdministrator(const SystemUser &user)
{
    return kindOf(user) == Kind::Administrator;
}

inline bool isReadable(const SystemUser &user)
{
    return kindOf(user) != Kind::Unreadable;
}

// The form this program writes a type in.
inline QVariant value(Kind kind)
{
    switch (kind) {
    case Kind::Administrator:
        return QVariant(kAdministrator);
    case Kind::OrdinaryUser:
        return QVariant(kOrdinaryUser);
    case Kind::Unreadable:
        break;
    }
    return QVariant();
}

} // namespace AccountType
