#include "foundation/store/SignedHere.h"

#include "foundation/store/LocalStore.h"

#include <algorithm>

namespace SignedHere {

bool any(const QList<DeviceLabel> &signatures)
{
    return std::any_of(signatures.cbegin(), signatures.cend(),
                       [](const DeviceLabel &signature) { return !signature.imported.value_or(false); });
}

StoreFetch<bool> dataSet(LocalStore &store, const QString &logid)
{
    const StoreFetch<QList<DeviceLabel>> signatures = store.findAll<DeviceLabel>(QStringLiteral("logid"), logid);
    if (!signatures)
        return StoreFetch<bool>::failed(signatures);
    return StoreFetch<bool>::found(any(signatures.value));
}

} // namespace SignedHere
