#include "Registry.h"

#include "Cp932.h"
#include "Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace qm {

namespace {

// QSettings forgets groups without values, so a key created empty holds this hidden value.
const QString KeyMarker = QStringLiteral(".key");

[[maybe_unused]] constexpr int LockTimeoutMs = 10000; // where no kernel lock is used

// "a\b/", "/a/b" and "a//b" all name the subkey "a/b".
QString normalizedKey(const QString& subkey)
{
    QString key = subkey;
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

QString valueKey(const QString& subkey, const QString& name)
{
    const QString key = normalizedKey(subkey);
    return key.isEmpty() ? name : key + QLatin1Char('/') + name;
}

QString parentKey(const QString& key)
{
    const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : key.left(slash);
}

// Does the group the settings object currently stands in hold anything?
bool groupHoldsAnything(QSettings& s) { return !s.childKeys().isEmpty() || !s.childGroups().isEmpty(); }

bool keyExistsIn(QSettings& s, const QString& key)
{
    if (key.isEmpty())
        return true;
    s.beginGroup(key);
    const bool exists = groupHoldsAnything(s);
    s.endGroup();
    return exists;
}

// Serialises every access to one file across processes and threads. A kernel lock wakes the
// next holder at once and dies with its process; QLockFile would sleep 100 ms on contention.
// Holding it also keeps QSettings' own lock file (taken on every sync) uncontended.
class AccessLock final {
public:
    explicit AccessLock(const QString& iniPath)
    {
        const QFileInfo info(iniPath);
        const QString lockPath = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
#ifdef Q_OS_UNIX
        fd_ = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            error_ = systemErrorText(errno);
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = systemErrorText(errno);
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
#else
        lock_ = std::make_unique<QLockFile>(lockPath);
        if (!lock_->tryLock(LockTimeoutMs))
            error_ = QStringLiteral("他のプログラムが設定ファイルを使用中です");
#endif
    }
    ~AccessLock()
    {
#ifdef Q_OS_UNIX
        if (fd_ >= 0)
            ::close(fd_); // releases the lock
#endif
    }
    // Reads go on without the lock (a folder that cannot hold it is read-only anyway); writes
    // must not.
    void require(const QString& iniPath) const
    {
        if (!error_.isEmpty())
            throw FileError::cannotWrite(iniPath, error_);
    }
    AccessLock(const AccessLock&) = delete;
    AccessLock& operator=(const AccessLock&) = delete;

private:
    QString error_; // why the lock is not held; empty when it is
#ifdef Q_OS_UNIX
    int fd_ = -1;
#else
    std::unique_ptr<QLockFile> lock_;
#endif
};

using FileTime = std::filesystem::file_time_type;

std::optional<FileTime> modificationTime(const QString& path)
{
    std::error_code ec;
    const FileTime t = std::filesystem::last_write_time(QFile::encodeName(path).toStdString(), ec);
    if (ec)
        return std::nullopt;
    return t;
}

// QSettings takes a file as unchanged when its size and its modification time in milliseconds
// match what it read last. A rewrite within the same clock tick would go unseen by the other
// process, so each write moves the time on by at least a millisecond.
void keepModificationTimeRising(const QString& path, std::optional<FileTime> before)
{
    using std::chrono::milliseconds;
    if (!before)
        return;
    const std::optional<FileTime> after = modificationTime(path);
    if (!after)
        return;
    const auto beforeMs = std::chrono::floor<milliseconds>(*before);
    if (std::chrono::floor<milliseconds>(*after) > beforeMs)
        return;
    std::error_code ec;
    std::filesystem::last_write_time(QFile::encodeName(path).toStdString(), beforeMs + milliseconds(1), ec);
}

// Runs `read` on the file under the access lock; `missing` when there is no file. A fresh
// QSettings per call: its construction rereads the file if another process changed it.
template <typename Result, typename Read> Result readSettings(const QString& path, Result missing, Read&& read)
{
    if (!QFileInfo::exists(path))
        return missing;
    const AccessLock lock(path);
    QSettings s(path, QSettings::IniFormat);
    return read(s);
}

// Runs `change` on the file under the access lock and writes it out before returning. A
// change that reports it changed nothing leaves the file as it is, its time too: a start that
// stores what is stored already costs no rewrite and no wait for the disk.
template <typename Change> void modifySettings(const QString& path, Change&& change)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw FileError::cannotWrite(
            path, QStringLiteral("フォルダ「%1」を作れません").arg(QDir::toNativeSeparators(folder)));
    const AccessLock lock(path);
    lock.require(path);
    const std::optional<FileTime> before = modificationTime(path);
    {
        QSettings s(path, QSettings::IniFormat);
        if (!change(s))
            return; // nothing pending: QSettings writes nothing either
        s.sync();
        if (s.status() == QSettings::AccessError)
            throw FileError::cannotWrite(path, QStringLiteral("設定を保存できません"));
    }
    keepModificationTimeRising(path, before);
}

// The value as stored in an open file, or nothing when it is missing.
std::optional<QString> valueIn(QSettings& s, const QString& subkey, const QString& name)
{
    if (name.isEmpty() || name == KeyMarker)
        return std::nullopt;
    const QVariant v = s.value(valueKey(subkey, name));
    if (!v.isValid())
        return std::nullopt;
    // An unquoted value with commas (a file edited by hand) parses as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

// The value as stored, or nothing when it or the file is missing.
std::optional<QString> readValue(const QString& path, const QString& subkey, const QString& name)
{
    return readSettings(path, std::optional<QString>(), [&](QSettings& s) { return valueIn(s, subkey, name); });
}

// A decimal integer within [min, max]; nothing when missing or not such a number.
std::optional<qint64> toNumber(const std::optional<QString>& text, qint64 min, qint64 max)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 v = text->trimmed().toLongLong(&ok, 10);
    if (!ok || v < min || v > max)
        return std::nullopt;
    return v;
}

// A stored decimal integer within [min, max]; nothing when missing or not such a number.
std::optional<qint64> readNumber(const QString& path, const QString& subkey, const QString& name, qint64 min,
                                 qint64 max)
{
    return toNumber(readValue(path, subkey, name), min, max);
}

} // namespace

Registry::Registry(const QString& product) : product_(product) {}

Registry::~Registry() = default;

QString Registry::rootFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Orrin");
}

QString Registry::filePath() const { return rootFolder() + QLatin1Char('/') + product_ + QStringLiteral(".ini"); }

bool Registry::keyExists(const QString& subkey) const
{
    const QString key = normalizedKey(subkey);
    return readSettings(filePath(), false, [&](QSettings& s) { return keyExistsIn(s, key); });
}

void Registry::createKey(const QString& subkey)
{
    edit([&](Editor& e) { e.createKey(subkey); });
}

void Registry::deleteKey(const QString& subkey)
{
    const QString path = filePath();
    if (!QFileInfo::exists(path))
        return;
    if (!normalizedKey(subkey).isEmpty()) {
        edit([&](Editor& e) { e.deleteKey(subkey); });
        return;
    }
    const AccessLock lock(path);
    lock.require(path);
    QFile file(path);
    if (!file.remove() && file.exists())
        throw FileError::cannotWrite(path, fileErrorText(file));
}

QStringList Registry::subkeys(const QString& subkey) const
{
    const QString key = normalizedKey(subkey);
    return readSettings(filePath(), QStringList(), [&](QSettings& s) {
        s.beginGroup(key);
        return s.childGroups();
    });
}

QStringList Registry::valueNames(const QString& subkey) const
{
    const QString key = normalizedKey(subkey);
    return readSettings(filePath(), QStringList(), [&](QSettings& s) {
        s.beginGroup(key);
        QStringList names = s.childKeys();
        names.removeAll(KeyMarker);
        return names;
    });
}

bool Registry::valueExists(const QString& subkey, const QString& name) const
{
    return readValue(filePath(), subkey, name).has_value();
}

void Registry::deleteValue(const QString& subkey, const QString& name)
{
    if (valueExists(subkey, name))
        edit([&](Editor& e) { e.deleteValue(subkey, name); });
}

QString Registry::readString(const QString& subkey, const QString& name, const QString& fallback) const
{
    return readValue(filePath(), subkey, name).value_or(fallback);
}

void Registry::writeString(const QString& subkey, const QString& name, const QString& value)
{
    edit([&](Editor& e) { e.writeString(subkey, name, value); });
}

void Registry::writeStrings(const QString& subkey, const QList<std::pair<QString, QString>>& values)
{
    edit([&](Editor& e) {
        for (const auto& [name, value] : values)
            e.writeString(subkey, name, value);
    });
}

QByteArray Registry::readBytes(const QString& subkey, const QString& name, const QByteArray& fallback) const
{
    const std::optional<QString> text = readValue(filePath(), subkey, name);
    return text ? cp932::fromUnicode(*text) : fallback;
}

void Registry::writeBytes(const QString& subkey, const QString& name, const QByteArray& cp932)
{
    edit([&](Editor& e) { e.writeBytes(subkey, name, cp932); });
}

qint32 Registry::readInteger(const QString& subkey, const QString& name, qint32 fallback) const
{
    const auto v =
        readNumber(filePath(), subkey, name, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    return v ? static_cast<qint32>(*v) : fallback;
}

void Registry::writeInteger(const QString& subkey, const QString& name, qint32 value)
{
    edit([&](Editor& e) { e.writeInteger(subkey, name, value); });
}

bool Registry::readBool(const QString& subkey, const QString& name, bool fallback) const
{
    return readInteger(subkey, name, fallback ? 1 : 0) != 0;
}

void Registry::writeBool(const QString& subkey, const QString& name, bool value)
{
    edit([&](Editor& e) { e.writeBool(subkey, name, value); });
}

quint32 Registry::readColor(const QString& subkey, const QString& name, quint32 fallback) const
{
    // Stored signed; an unsigned spelling of the same code is read as well.
    const auto v =
        readNumber(filePath(), subkey, name, std::numeric_limits<qint32>::min(), std::numeric_limits<quint32>::max());
    return v ? static_cast<quint32>(*v) : fallback;
}

void Registry::writeColor(const QString& subkey, const QString& name, quint32 value)
{
    edit([&](Editor& e) { e.writeColor(subkey, name, value); });
}

void Registry::edit(const std::function<void(Editor&)>& change)
{
    Editor editor;
    change(editor); // outside the lock, and nothing is touched if it throws
    if (editor.changes_.empty() && !editor.createFile_)
        return;
    modifySettings(filePath(), [&](QSettings& s) {
        bool changed = false;
        if (editor.createFile_ && !QFileInfo::exists(s.fileName())) {
            // The product key alone is an empty file; QSettings writes nothing without a change.
            QFile file(s.fileName());
            if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
                throw FileError::cannotWrite(s.fileName(), fileErrorText(file));
            changed = true;
        }
        for (const auto& apply : editor.changes_)
            changed = apply(s) || changed;
        return changed;
    });
}

void Registry::read(const std::function<void(const Reader&)>& read) const
{
    const bool hadFile = readSettings(filePath(), false, [&](QSettings& s) {
        read(Reader(&s));
        return true;
    });
    if (!hadFile)
        read(Reader(nullptr));
}

// ---- Registry::Reader ----

QString Registry::Reader::readString(const QString& subkey, const QString& name, const QString& fallback) const
{
    return settings_ ? valueIn(*settings_, subkey, name).value_or(fallback) : fallback;
}

QByteArray Registry::Reader::readBytes(const QString& subkey, const QString& name, const QByteArray& fallback) const
{
    const std::optional<QString> text = settings_ ? valueIn(*settings_, subkey, name) : std::nullopt;
    return text ? cp932::fromUnicode(*text) : fallback;
}

qint32 Registry::Reader::readInteger(const QString& subkey, const QString& name, qint32 fallback) const
{
    if (!settings_)
        return fallback;
    const auto v = toNumber(valueIn(*settings_, subkey, name), std::numeric_limits<qint32>::min(),
                            std::numeric_limits<qint32>::max());
    return v ? static_cast<qint32>(*v) : fallback;
}

// ---- Registry::Editor ----

void Registry::Editor::createKey(const QString& subkey)
{
    createFile_ = true;
    const QString key = normalizedKey(subkey);
    if (key.isEmpty())
        return;
    changes_.push_back([key](QSettings& s) {
        if (keyExistsIn(s, key))
            return false;
        s.setValue(valueKey(key, KeyMarker), QString());
        return true;
    });
}

void Registry::Editor::deleteKey(const QString& subkey)
{
    const QString key = normalizedKey(subkey);
    changes_.push_back([key](QSettings& s) {
        if (key.isEmpty()) {
            if (s.allKeys().isEmpty())
                return false;
            s.clear();
            return true;
        }
        if (!keyExistsIn(s, key))
            return false;
        s.remove(key);
        // The parent key stays, as the registry keeps it, even when this was all it held.
        const QString parent = parentKey(key);
        if (!parent.isEmpty() && !keyExistsIn(s, parent))
            s.setValue(valueKey(parent, KeyMarker), QString());
        return true;
    });
}

void Registry::Editor::deleteValue(const QString& subkey, const QString& name)
{
    if (name.isEmpty() || name == KeyMarker)
        return;
    const QString key = normalizedKey(subkey);
    changes_.push_back([key, name](QSettings& s) {
        if (!s.contains(valueKey(key, name)))
            return false;
        s.remove(valueKey(key, name));
        if (!key.isEmpty() && !keyExistsIn(s, key))
            s.setValue(valueKey(key, KeyMarker), QString()); // the key outlives its last value
        return true;
    });
}

void Registry::Editor::writeString(const QString& subkey, const QString& name, const QString& value)
{
    if (name.isEmpty() || name == KeyMarker)
        return;
    changes_.push_back([key = valueKey(subkey, name), value](QSettings& s) {
        // The same text stored already (a list read from a hand-edited file is not) is kept.
        const QVariant stored = s.value(key);
        if (stored.typeId() == QMetaType::QString && stored.toString() == value)
            return false;
        s.setValue(key, value);
        return true;
    });
}

void Registry::Editor::writeBytes(const QString& subkey, const QString& name, const QByteArray& cp932)
{
    writeString(subkey, name, cp932::toUnicode(cp932));
}

void Registry::Editor::writeInteger(const QString& subkey, const QString& name, qint32 value)
{
    writeString(subkey, name, QString::number(value));
}

void Registry::Editor::writeBool(const QString& subkey, const QString& name, bool value)
{
    writeString(subkey, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void Registry::Editor::writeColor(const QString& subkey, const QString& name, quint32 value)
{
    writeInteger(subkey, name, static_cast<qint32>(value));
}

} // namespace qm
