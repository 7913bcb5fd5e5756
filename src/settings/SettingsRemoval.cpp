/*
 * Deletes from the deepest subkeys upwards, with the product key last.
 */
#include "SettingsRemoval.h"

namespace qm::settings {

void deleteSettingsStore(Registry& registry)
{
    deleteRegistryTree(registry, {});
    registry.deleteKey();
}

} // namespace qm::settings
