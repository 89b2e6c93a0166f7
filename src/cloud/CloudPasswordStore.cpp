/*
 * Keeps the one password store of the process, creating the keyring store on first use.
 */
#include "cloud/CloudPasswordStore.h"

#include "cloud/KeyringPasswordStore.h"

namespace {
std::unique_ptr<CloudPasswordStore> &installed()
{
    static std::unique_ptr<CloudPasswordStore> store;
    return store;
}
} // namespace

CloudPasswordStore &CloudPasswordStore::shared()
{
    std::unique_ptr<CloudPasswordStore> &store = installed();
    if (!store)
        store = std::make_unique<KeyringPasswordStore>();
    return *store;
}

void CloudPasswordStore::install(std::unique_ptr<CloudPasswordStore> store)
{
    // Destroys the previous store: references obtained from shared() must not be used afterwards.
    installed() = std::move(store);
}
