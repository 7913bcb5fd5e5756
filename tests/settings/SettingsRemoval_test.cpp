// Removing the program's settings store: depth first, every other product's store untouched.
#include "settings/SettingsRemoval.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::settings;

namespace {

// A key tree that, as the registry does, refuses to delete a key that still has subkeys.
struct StrictTree {
    // A key without subkeys needs no entry: value() returns an empty list for it, so "Env" counts
    // as a leaf that can be deleted.
    QMap<QString, QStringList> children; // key → its subkeys' names; "" the product key
    QStringList deleted;
    QStringList refused;

    QStringList subkeys(const QString& key) const { return children.value(key); }
    void deleteKey(const QString& key)
    {
        // A refusal leaves the tree as it was and is only recorded, so a parent tried too early
        // shows up in `refused`.
        if (!children.value(key).isEmpty()) {
            refused << key;
            return;
        }
        deleted << key;
        children.remove(key);
        // For "Toolbar1/Inner" the parent is "Toolbar1" and the name "Inner". For "Env" there is
        // no slash: the parent is the empty product key, and mid(0) is the whole name. Taking the
        // name off the parent's list is what later lets the parent be deleted.
        const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
        const QString parent = slash < 0 ? QString() : key.left(slash);
        children[parent].removeAll(key.mid(slash + 1));
    }
};

} // namespace

TEST(SettingsRemoval, SubkeysGoBeforeTheirParents)
{
    StrictTree tree;
    tree.children = {
        {"", {"Env", "Toolbar1"}},
        {"Toolbar1", {"Inner"}},
        {"Toolbar1/Inner", {"Deep", "Deeper"}},
    };
    // The empty key starts the walk at the product key, which is emptied but is not itself among
    // the deleted keys expected below.
    deleteRegistryTree(tree, {});
    EXPECT_TRUE(tree.refused.isEmpty()) << tree.refused.join(", ").toStdString();
    // Siblings go in listed order, each after its own subkeys: Deep and Deeper, then Inner, then
    // Toolbar1.
    EXPECT_EQ(tree.deleted,
              (QStringList{"Env", "Toolbar1/Inner/Deep", "Toolbar1/Inner/Deeper", "Toolbar1/Inner", "Toolbar1"}));
    EXPECT_TRUE(tree.children.value({}).isEmpty());
}

TEST(SettingsRemoval, TheWholeStoreGoesAndOthersStay)
{
    Registry own(QStringLiteral("Quillmap"));
    Registry tidewire(QStringLiteral("Tidewire"));
    own.writeString(QStringLiteral("Env"), QStringLiteral("Width"), QStringLiteral("640"));
    own.writeString(QStringLiteral("Toolbar1"), QStringLiteral("Docked"), QStringLiteral("1"));
    own.writeString(QStringLiteral("Toolbar1/Inner/Deep"), QStringLiteral("x"), QStringLiteral("1"));
    // Keys that hold no value at all must go as well.
    own.createKey(QStringLiteral("Empty/Nested"));
    tidewire.writeString(QStringLiteral("Env"), QStringLiteral("Qmap"), QStringLiteral("/opt/quillmap"));
    // An unreadable file gives an empty array, which the assertion after it catches before
    // anything is deleted.
    const QByteArray tidewireBefore = [&] {
        QFile f(tidewire.filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(tidewireBefore.isEmpty());

    deleteSettingsStore(own);
    EXPECT_FALSE(own.keyExists());
    EXPECT_FALSE(QFile::exists(own.filePath()));
    // Read from disk again and compared byte for byte, so even a rewrite with equal values but
    // another layout would fail.
    QFile f(tidewire.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), tidewireBefore);

    // Nothing left to remove is no error.
    EXPECT_NO_THROW(deleteSettingsStore(own));
    EXPECT_FALSE(own.keyExists());
}
