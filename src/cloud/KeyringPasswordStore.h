#pragma once

#include "cloud/CloudPasswordStore.h"
#include "cloud/OwnerOnlyPasswordFile.h"

// The remembered password in the desktop keyring (Secret Service or KWallet, through
// QtKeychain). Where no keyring service runs it uses the owner-only file instead, and a
// password left in that file is still found once a keyring appears.
class KeyringPasswordStore : public CloudPasswordStore
{
public:
    KeyringPasswordStore();

    Read read() override;
    bool write(const QString &password, QString *error) override;
    bool remove(QString *error) override;

private:
    OwnerOnlyPasswordFile m_fallback;
};
