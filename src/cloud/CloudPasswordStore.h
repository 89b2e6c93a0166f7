#pragma once

#include <QString>

#include <memory>
#include <optional>

// Where the remembered cloud password lives: never in the settings file. The program uses
// the desktop keyring (KeyringPasswordStore), tests an owner-only file or their own store.
class CloudPasswordStore
{
public:
    struct Read
    {
        std::optional<QString> password; // nothing when none is remembered or reading failed
        QString error;                   // why reading failed; empty when it did not
    };

    virtual ~CloudPasswordStore() = default;
    virtual Read read() = 0;
    // False with the reason in `error` when the password could not be stored.
    virtual bool write(const QString &password, QString *error) = 0;
    // Forgets the password; true when none is left behind.
    virtual bool remove(QString *error) = 0;

    // The store of this run; the desktop keyring until another is installed.
    static CloudPasswordStore &shared();
    // Replaces the store; an empty pointer restores the keyring.
    static void install(std::unique_ptr<CloudPasswordStore> store);
};
