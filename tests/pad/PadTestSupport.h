#pragma once
// Records, Tidewire's settings and folders for the script writer's tests. Tidewire's settings
// live in the test's sandbox, so each test starts without any.
#include "comms/CommsMessages.h"
#include "core/DataRecord.h"
#include "platform/Registry.h"
#include "settings/Settings.h"
#include "support/Cp932Text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qm::test {

// A record as a listing line gives it; `name` is UTF-8.
inline DataRecord padRecord(qint32 number, qint32 size, const char* name, const char* forum = "FSAMPLE",
                            quint16 library = 3)
{
    DataRecord r;
    r.Number = number;
    r.Size = size;
    r.Name = sj(name);
    r.ForumName = QByteArray(forum);
    r.LibraryNo = library;
    return r;
}

// Tidewire's "Env" values, written for the test.
struct TidewireEnv {
    Registry registry{comms::TidewireProduct};
    settings::Settings settings{registry};

    void set(const QString& name, const QString& value) { registry.writeString(QStringLiteral("Env"), name, value); }
};

// Makes the folder the working folder for the scope, then puts the old one back.
class ScopedWorkingFolder final {
public:
    explicit ScopedWorkingFolder(const QString& folder) : previous_(QDir::currentPath())
    {
        EXPECT_TRUE(QDir::setCurrent(folder)) << folder.toStdString();
    }
    ~ScopedWorkingFolder() { QDir::setCurrent(previous_); }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    QString previous_;
};

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

} // namespace qm::test
