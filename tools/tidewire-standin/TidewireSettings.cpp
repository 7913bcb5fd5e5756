/*
 * Mirrors a manifest into the settings store: folder values under Env, then the object tree as
 * numbered subkeys. Key names and tree links are worked out first, and all writes then go through
 * one edit callback. The tree key is deleted before it is rebuilt, so entries of a longer earlier
 * tree cannot linger.
 */
#include "TidewireSettings.h"

#include "comms/CommsMessages.h"
#include "platform/Registry.h"

namespace qm::standin {

namespace {
const QString Env = QStringLiteral("Env");
}

// Drops leading, trailing and doubled separators, so `\A\\B/` and `A/B` both give "A/B" and the
// key comparisons below can be plain string tests. Separators alone give an empty key.
QString treeSubkey(const QString& treeKey)
{
    QString key = treeKey;
    key.replace(u'\\', u'/');
    return key.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

void writeTidewireSettings(const Manifest& manifest, const QString& previousTreeKey)
{
    const QString key = treeSubkey(manifest.treeKey);
    const QString previous = treeSubkey(previousTreeKey);
    const QList<TreeLinks> links = manifest.resolvedLinks();
    Registry(comms::TidewireProduct).edit([&](Registry::Editor& e) {
        e.createKey(Env);
        for (const QString& name : Manifest::folderNames()) {
            const auto it = manifest.folders.constFind(name);
            if (it == manifest.folders.cend())
                e.deleteValue(Env, name);
            else
                e.writeString(Env, name, it.value());
        }
        // Runs before the empty-key return, so switching to an empty tree key still removes the
        // old tree. Env is spared because it holds the values just written.
        if (!previous.isEmpty() && previous != key && previous != Env)
            e.deleteKey(previous);
        if (key.isEmpty() || key == Env)
            return;
        e.deleteKey(key);
        const QString objKey = key + QStringLiteral("/NIFObj");
        e.createKey(objKey);
        // An override changes only Count: with three entries and an override of 5, Count is 5 but
        // just NIFObj0 to NIFObj2 exist.
        e.writeInteger(objKey, QStringLiteral("Count"), manifest.countOverride.value_or(qint32(manifest.tree.size())));
        for (qsizetype i = 0; i < manifest.tree.size(); ++i) {
            const TreeEntry& t = manifest.tree[i];
            const QString sub = objKey + QStringLiteral("/NIFObj") + QString::number(i);
            e.writeString(sub, QStringLiteral("Name"), t.name);
            e.writeString(sub, QStringLiteral("Go"), t.go);
            e.writeString(sub, QStringLiteral("LogFile"), t.logFile);
            e.writeInteger(sub, QStringLiteral("Kind"), t.kind);
            e.writeInteger(sub, QStringLiteral("Parent"), links[i].parent);
            e.writeInteger(sub, QStringLiteral("FirstChild"), links[i].firstChild);
            e.writeInteger(sub, QStringLiteral("Prev"), links[i].prev);
            e.writeInteger(sub, QStringLiteral("Next"), links[i].next);
        }
    });
}

} // namespace qm::standin
