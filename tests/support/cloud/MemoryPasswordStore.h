#pragma once

#include "cloud/CloudPasswordStore.h"

// A password store in memory, standing in for the desktop keyring; it can be told to fail.
class MemoryPasswordStore : public CloudPasswordStore
{
public:
    std::optional<QString> password;
    bool failWrites = false;

    Read read() override { return {password, QString()}; }
    bool write(const QString &value, QString *error) override
    {
        if (failWrites) {
            *error = QStringLiteral("the keyring is locked");
            return false;
        }
        password = value;
        return true;
    }
    bool remove(QString *) override
    {
        password.reset();
        return true;
    }
};
