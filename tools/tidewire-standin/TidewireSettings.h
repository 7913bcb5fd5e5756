#pragma once
// Tidewire's side of the settings store: its Env folders and the object tree.
#include "Manifest.h"

namespace qm::standin {

// Settings subkey for a tree key as Tidewire answers it ("A\B" is subkey A/B).
QString treeSubkey(const QString& treeKey);

// Makes Software\Orrin\Tidewire match the manifest: the six Env values it manages are
// written or removed (other Env values, such as Quillmap's "Qmap", stay), and the tree key
// is replaced by the manifest's tree. With an empty tree key no tree is written.
void writeTidewireSettings(const Manifest& manifest);

} // namespace qm::standin
