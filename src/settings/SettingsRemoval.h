#pragma once
// Removing the program's settings store: every subkey before the key that holds it, as a
// registry deletes keys only once they are empty.
#include "platform/Registry.h"

#include <QString>
#include <QStringList>

namespace qm::settings {

// Deletes every subkey below `key` (empty: the product key itself), depth first: the subkeys
// of each subkey go before it. `Store` offers subkeys(key) and deleteKey(key) as Registry does.
template <class Store> void deleteRegistryTree(Store& store, const QString& key)
{
    const QStringList names = store.subkeys(key);
    for (const QString& name : names) {
        const QString child = key.isEmpty() ? name : key + QLatin1Char('/') + name;
        deleteRegistryTree(store, child);
        store.deleteKey(child);
    }
}

// The whole settings store of the product: its subkeys, then the product key (its file).
// Nothing there is no error. Other products' stores are not touched.
void deleteSettingsStore(Registry& registry);

} // namespace qm::settings
