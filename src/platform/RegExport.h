#pragma once
// Files the Windows registry editor exports and imports (".reg"): "Windows Registry Editor
// Version 5.00" in UTF-16 LE with a byte-order mark, or the older "REGEDIT4" in the ANSI code
// page (CP932 here). Keys in brackets ("[-KEY]" deletes one), values as `"name"=...` or `@=`
// for the default value: "text" with \" and \\ escaped, dword:XXXXXXXX, hex:bb,bb,... and
// hex(N):bb,... (N the registry type), continued over lines ending in a backslash, and `-`,
// which deletes the value; comment lines start with ';'. What does not parse is named and
// passed over, so a damaged export still gives what it holds.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm {

struct RegValue {
    // Registry types the files name.
    enum Type : quint32 { None = 0, String = 1, ExpandString = 2, Binary = 3, Dword = 4, MultiString = 7, Qword = 11 };

    QString name; // empty: the key's default value ("@")
    quint32 type = String;
    QByteArray data; // as the registry holds it: texts in UTF-16 LE with their final NUL
    int line = 0;    // the file line it starts on

    // The text of a String or ExpandString (up to its first NUL), or of a MultiString (its
    // strings joined with '\n'); nothing for other types.
    std::optional<QString> text() const;
    // A Dword (as signed 32 bits, so ffffffff is -1), a Qword that fits, or a String holding a
    // decimal integer; nothing otherwise.
    std::optional<qint32> integer() const;
};

struct RegKey {
    QString path;           // as written first, without the brackets or a trailing '\'
    QList<RegValue> values; // in file order; a later value of the same name replaces it

    // The value of that name (letter case ignored, as the registry does); null when none.
    const RegValue* value(const QString& name) const;
};

struct RegExport {
    enum class Format { Unknown, Unicode, Regedit4 };

    Format format = Format::Unknown; // Unknown: not an export; nothing was read
    QList<RegKey> keys;              // in file order; a key named twice is one key
    QStringList problems;            // "line N: what", for what was passed over
    bool truncated = false;          // the file ended inside a key line or a value

    // The key of that path (letter case ignored); null when none.
    const RegKey* key(const QString& path) const;

    // Lower-case path → position in `keys`, for key().
    QHash<QString, qsizetype> index;
};

// Parses the bytes of an export; never throws.
RegExport parseRegExport(const QByteArray& bytes);

} // namespace qm
