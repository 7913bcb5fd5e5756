#pragma once
// The settings store standing in for HKEY_CURRENT_USER\Software\Orrin\<Product>: one INI
// file $XDG_CONFIG_HOME/Orrin/<Product>.ini (default ~/.config). Subkeys are INI groups,
// nested with '/' ('\' is accepted as well). Values are text: integers in decimal with sign,
// flags 1/0, colours as signed 32-bit decimal (0x80000005 is stored as -2147483643).
//
// Every call rereads the file and every write reaches the file before the call returns, so
// Quillmap and tidewire-standin can share a file: every access holds a lock on a hidden file
// beside it (".<Product>.ini.lock"), and each write leaves the file with a later modification
// time than before, so no process mistakes a rewritten file of equal size for the one it read.
// Each write that changes the file rewrites it whole: use edit() for many values at once. A
// write of what the file holds already leaves it untouched, its modification time too.
//
// A key exists while it holds values or subkeys, or since createKey made it; an empty key is
// kept by a hidden marker value. Value names must not be empty or contain '/'. A file that
// cannot be written throws FileError; reads never throw and give the fallback instead.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class QSettings;

namespace qm {

class Registry final {
public:
    class Editor;
    class Reader;

    // The key Software\Orrin\<product>; nothing is created by constructing it.
    explicit Registry(const QString& product);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Folder holding every product's file ($XDG_CONFIG_HOME/Orrin).
    static QString rootFolder();
    QString filePath() const;

    // Open without creating: does the key (empty subkey = the product key itself) exist?
    bool keyExists(const QString& subkey = {}) const;
    // Creates the key and its parents (an existing key is left as it is).
    void createKey(const QString& subkey = {});
    // Deletes a subkey with all its values and subkeys; the empty subkey deletes the product key
    // (its file). Deleting a key that does not exist does nothing.
    void deleteKey(const QString& subkey = {});
    // Names of the direct subkeys / of the values of a key.
    QStringList subkeys(const QString& subkey = {}) const;
    QStringList valueNames(const QString& subkey) const;
    bool valueExists(const QString& subkey, const QString& name) const;
    // Removes one value; a missing value is no error.
    void deleteValue(const QString& subkey, const QString& name);

    QString readString(const QString& subkey, const QString& name, const QString& fallback = {}) const;
    void writeString(const QString& subkey, const QString& name, const QString& value);
    // Several values of one key in a single rewrite of the file.
    void writeStrings(const QString& subkey, const QList<std::pair<QString, QString>>& values);
    // A text value handed over as CP932 bytes, for comparison with data.
    QByteArray readBytes(const QString& subkey, const QString& name, const QByteArray& fallback = {}) const;
    void writeBytes(const QString& subkey, const QString& name, const QByteArray& cp932);
    // A value that is missing or not a decimal integer reads as the fallback.
    qint32 readInteger(const QString& subkey, const QString& name, qint32 fallback) const;
    void writeInteger(const QString& subkey, const QString& name, qint32 value);
    // Any integer other than 0 reads as true; a value that is no integer reads as the fallback.
    bool readBool(const QString& subkey, const QString& name, bool fallback) const;
    void writeBool(const QString& subkey, const QString& name, bool value);
    // Colour codes are unsigned 32-bit values stored as signed decimal.
    quint32 readColor(const QString& subkey, const QString& name, quint32 fallback) const;
    void writeColor(const QString& subkey, const QString& name, quint32 value);

    // Many changes in one rewrite of the file (a tree of hundreds of values costs one write,
    // not hundreds): `change` records them, and they reach the file together after it returns.
    // An exception from `change` discards them all.
    void edit(const std::function<void(Editor&)>& change);
    // Many reads from one reading of the file (a tree of thousands of values costs one read,
    // not thousands): `read` gets the values as the file held them when the call began.
    void read(const std::function<void(const Reader&)>& read) const;

private:
    QString product_;
};

// The changes of Registry, recorded by Registry::edit and applied in order. Same rules as the
// Registry calls.
class Registry::Editor final {
public:
    void createKey(const QString& subkey = {});
    // The empty subkey empties the product key (its file stays).
    void deleteKey(const QString& subkey);
    void deleteValue(const QString& subkey, const QString& name);
    void writeString(const QString& subkey, const QString& name, const QString& value);
    void writeBytes(const QString& subkey, const QString& name, const QByteArray& cp932);
    void writeInteger(const QString& subkey, const QString& name, qint32 value);
    void writeBool(const QString& subkey, const QString& name, bool value);
    void writeColor(const QString& subkey, const QString& name, quint32 value);

private:
    friend class Registry;
    Editor() = default;
    std::vector<std::function<bool(QSettings&)>> changes_; // true when it changed something
    bool createFile_ = false;
};

// The reads of Registry, on one reading of the file made by Registry::read. Same rules as the
// Registry calls.
class Registry::Reader final {
public:
    QString readString(const QString& subkey, const QString& name, const QString& fallback = {}) const;
    QByteArray readBytes(const QString& subkey, const QString& name, const QByteArray& fallback = {}) const;
    qint32 readInteger(const QString& subkey, const QString& name, qint32 fallback) const;
private:
    friend class Registry;
    explicit Reader(QSettings* settings) : settings_(settings) {}
    QSettings* settings_; // null when there is no file
};

} // namespace qm
