#include "TidewireSettings.h"

#include "comms/CommsMessages.h"
#include "platform/Registry.h"

#include <QMap>

namespace qm::standin {

QString treeSubkey(const QString& treeKey)
{
    QString key = treeKey;
    key.replace(u'\\', u'/');
    while (key.startsWith(u'/'))
        key.remove(0, 1);
    while (key.endsWith(u'/'))
        key.chop(1);
    return key;
}

void writeTidewireSettings(const Manifest& manifest)
{
    Registry reg(comms::TidewireProduct);
    const QString env = QStringLiteral("Env");

    // There is no single-value delete: keep the values others wrote, rebuild the rest.
    QMap<QString, QString> kept;
    if (reg.keyExists(env)) {
        for (const QString& name : reg.valueNames(env))
            if (!Manifest::folderNames().contains(name))
                kept.insert(name, reg.readString(env, name));
        reg.deleteKey(env);
    }
    reg.createKey(env);
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        reg.writeString(env, it.key(), it.value());
    for (auto it = manifest.folders.cbegin(); it != manifest.folders.cend(); ++it)
        reg.writeString(env, it.key(), it.value());

    const QString key = treeSubkey(manifest.treeKey);
    if (key.isEmpty() || key == env)
        return;
    reg.deleteKey(key);
    const QString objKey = key + QStringLiteral("/NIFObj");
    reg.createKey(objKey);
    reg.writeInteger(objKey, QStringLiteral("Count"),
                     manifest.countOverride.value_or(qint32(manifest.tree.size())));
    const QList<TreeLinks> links = manifest.resolvedLinks();
    for (qsizetype i = 0; i < manifest.tree.size(); ++i) {
        const TreeEntry& e = manifest.tree[i];
        const QString sub = objKey + QStringLiteral("/NIFObj") + QString::number(i);
        reg.writeString(sub, QStringLiteral("Name"), e.name);
        reg.writeString(sub, QStringLiteral("Go"), e.go);
        reg.writeString(sub, QStringLiteral("LogFile"), e.logFile);
        reg.writeInteger(sub, QStringLiteral("Kind"), e.kind);
        reg.writeInteger(sub, QStringLiteral("Parent"), links[i].parent);
        reg.writeInteger(sub, QStringLiteral("FirstChild"), links[i].firstChild);
        reg.writeInteger(sub, QStringLiteral("Prev"), links[i].prev);
        reg.writeInteger(sub, QStringLiteral("Next"), links[i].next);
    }
}

} // namespace qm::standin
