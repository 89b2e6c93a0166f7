#pragma once

#include "cloud/CloudPasswordStore.h"

// The remembered password in a file that only its owner may read or write, for desktops
// where no keyring service runs. The file is replaced whole on every write, so a crash
// leaves the old password or the new one, never a mixture.
class OwnerOnlyPasswordFile : public CloudPasswordStore
{
public:
    explicit OwnerOnlyPasswordFile(QString path);

    // "cloud-password" in the application's data folder.
    static QString defaultPath();

    Read read() override;
    bool write(const QString &password, QString *error) override;
    bool remove(QString *error) override;

private:
    QString m_path;
};
