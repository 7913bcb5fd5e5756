/*
 * Writes the files of six libraries, describes the same libraries to a Standin in a manifest, and
 * loads the served tree through the inspector. SetUp() fills `logs`, and a test may change it
 * until start() builds the manifest from it, starts the Standin, loads the tree and creates the
 * dialog, in that order. The other helpers need the dialog: they find its widgets by object name
 * and work the add-range form by selecting nodes and clicking its button.
 */
#pragma once
// The criteria dialog over a real inspector, whose tree tidewire-standin serves:
//   NIFTY-Serve (root)
//     ソフトウェア (grouping entry)
//       FGAL forum: libraries 1, 3, 5
//       FOTHER forum: libraries 1, 4
//     FSOLO forum: library 8
#include "../../comms/TidewireFixture.h"
#include "comms/CommsMessages.h"
#include "comms/ObjectTree.h"
#include "comms/ui/NIFTYInspector.h"
#include "comms/ui/ObjectItem.h"
#include "platform/Registry.h"
#include "search/RegexLibrary.h"
#include "search/ui/TAddSearchNodeForm.h"
#include "search/ui/TSearchControl.h"
#include "settings/Settings.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace qm::test {

class SearchControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        logFolder = sandboxDir() + QStringLiteral("/logs/");
        // The numbers that begin these lines are the libraries that the keys of `logs` name below.
        writeSandboxFile(QStringLiteral("logs/FGAL/FGAL#"), "1 a/b One\r\n3 a/b Three\r\n5 a/b Five\r\n");
        writeSandboxFile(QStringLiteral("logs/FOTHER/FOTHER#"), "1 a/b Alpha\r\n4 a/b Delta\r\n");
        writeSandboxFile(QStringLiteral("logs/FSOLO/FSOLO#"), "8 a/b Eight\r\n");
        for (const char* lib : {"FGAL,1", "FGAL,3", "FGAL,5", "FOTHER,1", "FOTHER,4", "FSOLO,8"}) {
            const QString query = QString::fromLatin1(lib);
            // The replacement works on a copy, because `query` is still needed as the key:
            // "FGAL,1" stays the key and its file is FGAL/1.LOG.
            const QString file = QString(query).replace(u',', u'/') + QStringLiteral(".LOG");
            logs[query] = writeSandboxFile(QStringLiteral("logs/") + file, "x");
        }
        // The same folder as the manifest's LogFolder, so the host and the served tree agree on
        // where the logs are.
        host.folder = logFolder;
    }

    QByteArray manifest() const
    {
        // A parent is given by the id in the section heading, such as soft, not by the entry's
        // name.
        QByteArray m = "[folders]\nLogFolder = " + logFolder.toUtf8()
            + "\n"
              "[tidewire]\ntreeKey = Tree\n"
              "[entry root]\nname = NIFTY-Serve\nkind = 11\n"
              "[entry soft]\nname = ソフトウェア\nkind = 11\nparent = root\n"
              "[entry fgal]\nname = FGAL forum\nkind = 0\ngo = FGAL\nlogfile = FGAL\nparent = soft\n"
              "[entry fother]\nname = FOTHER forum\nkind = 0\ngo = FOTHER\nlogfile = FOTHER\nparent = soft\n"
              "[entry fsolo]\nname = FSOLO forum\nkind = 0\ngo = FSOLO\nlogfile = FSOLO\nparent = root\n"
              "[libraries]\n";
        // Read at the time of the call, so a log removed from the map before start() is missing
        // from the served libraries.
        for (auto it = logs.cbegin(); it != logs.cend(); ++it)
            m += it.key().toUtf8() + " = " + it.value().toUtf8() + "\n";
        return m;
    }

    // Serves the tree, loads it into the inspector and creates the dialog.
    void start()
    {
        // The Standin must be running before LoadInspector(). A failed ASSERT returns from start()
        // only, and `dialog` then stays null.
        standin = std::make_unique<Standin>(manifest());
        ASSERT_TRUE(standin->start());
        ASSERT_TRUE(inspector.LoadInspector());
        create();
    }
    // Called again, it builds the new dialog before the old one is destroyed; both use the same
    // tree, host, settings and patterns.
    void create() { dialog = std::make_unique<TSearchControl>(tree, host, settings, regex); }

    // A wrong name or a widget of another class records a failure that gives the name, and returns
    // null.
    template <class W> W* child(const char* name) const
    {
        W* w = dialog->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QListWidget* rangeList() const { return child<QListWidget>("ListView"); }
    QTreeWidget* addTree() const { return dialog->addForm().tree(); }
    QStringList rangeTexts() const
    {
        QStringList texts;
        for (int i = 0; i < rangeList()->count(); ++i)
            texts << rangeList()->item(i)->text();
        return texts;
    }
    // The entry named `name` in the shared tree (the first one found).
    InspectorObject* entry(const char* name) const
    {
        return FindObject(tree.ObjectTreeRoot, QByteArrayView(name), ObjectKind::Any, {});
    }
    // The add-range node whose caption path from the top is `path`; null when none.
    QTreeWidgetItem* addNode(const QStringList& path) const
    {
        // Null stands for the level above the top entries, so the first caption is looked for
        // among these and each later one among the children of the node just found. An empty path
        // gives null.
        QTreeWidgetItem* node = nullptr;
        for (const QString& text : path) {
            QTreeWidgetItem* found = nullptr;
            const int n = node ? node->childCount() : addTree()->topLevelItemCount();
            // Stops at the first match, so of several siblings with one caption the topmost is
            // taken.
            for (int i = 0; i < n && !found; ++i) {
                QTreeWidgetItem* c = node ? node->child(i) : addTree()->topLevelItem(i);
                if (c->text(0) == text)
                    found = c;
            }
            if (!found)
                return nullptr;
            node = found;
        }
        return node;
    }
    QStringList addChildTexts(const QStringList& path) const
    {
        QStringList texts;
        const QTreeWidgetItem* node = addNode(path);
        // A path that leads nowhere gives an empty list, just as a node without children does.
        for (int i = 0; node && i < node->childCount(); ++i)
            texts << node->child(i)->text(0);
        return texts;
    }
    // Selects the add-range node at `path` and adds it to the range.
    void add(const QStringList& path)
    {
        QTreeWidgetItem* node = addNode(path);
        ASSERT_NE(node, nullptr) << path.join(u'/').toStdString();
        addTree()->setCurrentItem(node);
        dialog->addForm().addButton()->click();
    }
    void setText(const char* edit, const QString& text) { child<QLineEdit>(edit)->setText(text); }
    // Presses OK; true when the dialog closed with OK.
    bool pressOk()
    {
        // Clears the result of an earlier press, so a press that is refused does not pass for
        // accepted. The click runs its handlers before it returns, so the result can be read right
        // after it.
        dialog->setResult(QDialog::Rejected);
        child<QPushButton>("Button1")->click();
        return dialog->result() == QDialog::Accepted;
    }

    QString logFolder;
    QMap<QString, QString> logs; // "GO,number" -> listing log
    std::unique_ptr<Standin> standin;
    RecordingHost host;
    ObjectTree tree;
    // Made from `tree` and `host`, so it has to be declared after both.
    NIFTYInspector inspector{tree, host};
    Registry own{comms::QuillmapProduct};
    settings::Settings settings{own};
    RegexLibrary regex;
    // Declared last and so destroyed first, while the tree, host, settings and patterns it was
    // given still exist.
    std::unique_ptr<TSearchControl> dialog;
};

} // namespace qm::test
