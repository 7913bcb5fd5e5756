#pragma once
// What tidewire-standin serves, read from a small UTF-8 text file (format in README.md).
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <stdexcept>

namespace qm::standin {

// A manifest that does not parse: the message names the line.
class ManifestError final : public std::runtime_error {
public:
    explicit ManifestError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// The current context: the answers to 1035–1041. Texts are kept as written (1040 may be "LIB").
struct Context {
    QString kind;           // 1037
    QString forumTitle;     // 1035
    QString forum;          // 1036
    QString log;            // 1038
    QString libraryTitle;   // 1039
    QString library;        // 1040
    qint32 closeNotice = 0; // 1041

    // Sets one value by its manifest key; false for an unknown key or a bad number.
    bool set(const QString& key, const QString& value);
};

// How 1034 is answered.
struct ProcessCheck {
    enum class Mode { Requester, Other, Fixed };
    Mode mode = Mode::Requester;
    qint64 pid = 0; // for Fixed

    // "requester", "other" or a decimal process id; nothing when none of these.
    static std::optional<ProcessCheck> parse(const QString& text);
};

// One object tree entry, in entry-number order.
struct TreeEntry {
    QString id; // the manifest's label for it
    QString name;
    QString go;
    QString logFile;
    qint32 kind = 0;
    QString parentId; // empty: no parent (a root)
    // Raw link values written as they stand, for trees a sound Tidewire would never write.
    std::optional<qint32> rawParent, rawFirstChild, rawPrev, rawNext;
};

// Entry numbers of an entry's links; -1 for none.
struct TreeLinks {
    qint32 parent = -1;
    qint32 firstChild = -1;
    qint32 prev = -1;
    qint32 next = -1;
};

struct Manifest {
    QString path; // the file it was read from (empty when parsed from text)

    // [folders]: the Env values to write; a name missing here is absent from the settings.
    QMap<QString, QString> folders;

    // [tidewire]
    QString treeKey = QStringLiteral("Tree"); // 1025 and the settings subkey of the tree
    QString scriptName;                       // 1027
    ProcessCheck processCheck;                // 1034

    Context context;                // [context]
    QMap<QString, Context> presets; // [context NAME]

    QList<TreeEntry> tree;               // [entry ID] sections
    std::optional<qint32> countOverride; // [tree] count=

    // [libraries]: "GO,number" as CP932 bytes → listing log path; an empty path answers 0.
    QMap<QByteArray, QString> libraries;

    // The six Env value names the stand-in manages.
    static const QStringList& folderNames();

    // Links of every entry: parents from parentId, children and siblings in entry order,
    // then the raw overrides.
    QList<TreeLinks> resolvedLinks() const;
};

// Parses manifest text; throws ManifestError naming the line.
Manifest parseManifest(const QByteArray& utf8);
// Reads and parses a file; throws ManifestError.
Manifest readManifest(const QString& path);

} // namespace qm::standin
