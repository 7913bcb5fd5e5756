#pragma once
// Tidewire's side of the settings store: its Env folders and the object tree.
#include "Manifest.h"

namespace qm::standin {

// Settings subkey for a tree key as Tidewire answers it ("A\B" is subkey A/B).
QString treeSubkey(const QString& treeKey);

// Makes Software\Orrin\Tidewire match the manifest in one rewrite of the file: the six Env
// values it manages are written or removed (other Env values, such as Quillmap's "Qmap",
// stay), and the tree key is replaced by the manifest's tree (none with an empty tree key).
// A different tree key written before (`previousTreeKey`) is removed.
void writeTidewireSettings(const Manifest& manifest, const QString& previousTreeKey = {});

} // namespace qm::standin
