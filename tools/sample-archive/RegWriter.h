#pragma once
// Tidewire's settings key as the Windows registry editor exports it, for an archive that
// stands for a log folder copied from a Windows machine together with its settings.
#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace qm::sample {

// One object tree entry; `parent` is the index of an earlier entry, -1 for the root.
struct RegTreeEntry {
    QString name, go, logFile;
    qint32 kind = 0;
    qint32 parent = -1;
};

struct TidewireSettings {
    QList<std::pair<QString, QString>> env; // Env text values, in this order
    QString treeKey;                        // the subkey holding NIFObj
    QList<RegTreeEntry> tree;
};

// The export of HKEY_CURRENT_USER\Software\Orrin\Tidewire: `unicode` gives "Windows Registry
// Editor Version 5.00" in UTF-16 LE with its byte-order mark, else "REGEDIT4" in CP932. Keys come
// in the registry editor's order (subkeys by name, so NIFObj10 before NIFObj2), integers as
// dword values, and a binary and an expandable text value in Env show the continued hex lines.
QByteArray tidewireRegExport(const TidewireSettings& settings, bool unicode);

} // namespace qm::sample
