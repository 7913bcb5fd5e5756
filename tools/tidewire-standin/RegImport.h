#pragma once
// Tidewire's settings exported from the Windows registry (a .reg file of the key
// HKEY_CURRENT_USER\Software\Orrin\Tidewire) served over a log folder copied from that machine:
// the object tree and the Env settings come from the export, the libraries and their logs from
// the folder, and every Windows path under the exported LogFolder is mapped onto the folder.
#include "FolderScan.h"
#include "Manifest.h"

#include "platform/RegExport.h"

#include <QStringList>
#include <optional>

namespace qm::standin {

// Replaces the tree, the libraries, the presets, the context and the Env settings of `m`
// (built from `scan`) with those the export gives. What cannot be taken or mapped is named in
// `problems`. An export without Tidewire's key throws ManifestError.
void importTidewireSettings(const RegExport& reg, const FolderScan& scan, Manifest& m, QStringList& problems);

// `windowsPath` (drive or UNC form, '\' separated, letter case ignored) under `windowsFolder`
// as a path under `folder` (ending with '/'); each part takes the spelling the folder has
// where one exists. Nothing for a path outside it or one that climbs with "..".
std::optional<QString> mapWindowsPath(const QString& windowsPath, const QString& windowsFolder, const QString& folder);

// True for a Windows path with a drive ("C:\...") or a UNC one ("\\server\...").
bool isWindowsPath(const QString& text);

} // namespace qm::standin
