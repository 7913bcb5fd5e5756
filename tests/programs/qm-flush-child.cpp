// A flush of reservations in a process of its own, for tests that kill it or limit it.
//   qm-flush-child [--fsize-limit BYTES] [--full-disk] SCRIPT COUNT
// Reserves COUNT downloads of a forum listing, prints "ready", flushes them to SCRIPT and
// prints "written N" or "failed" and the failure text. It starts as the programs do (a
// file-size limit gives an error, not a signal), then --fsize-limit sets the limit.
// --full-disk puts SCRIPT's folder on a small file system of its own (a private mount,
// seen by this process only), copies the script there, fills the rest but two pages, and
// after the flush prints "script old", "script whole" or "script torn". Exit status: 0 written,
// 1 failed, 64 bad arguments, 77 no private mount here.
#include "core/DataTable.h"
#include "pad/ReservationFlush.h"
#include "pad/ScriptEntry.h"
#include "platform/FileSizeSignal.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// Maps this user to root of a new user namespace, so that it may mount there.
bool enterUserNamespace()
{
    const QByteArray uid = QByteArray::number(::getuid());
    const QByteArray gid = QByteArray::number(::getgid());
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    return writeAll(QStringLiteral("/proc/self/setgroups"), "deny")
        && writeAll(QStringLiteral("/proc/self/uid_map"), "0 " + uid + " 1")
        && writeAll(QStringLiteral("/proc/self/gid_map"), "0 " + gid + " 1");
}

// A 64 KiB file system over `folder` holding the script as it was and leaving two pages free.
bool mountSmallDisk(const QString& folder, const QString& script, const QByteArray& old)
{
    if (::unshare(CLONE_NEWNS) != 0 && !enterUserNamespace())
        return false;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    if (::mount("qmsmall", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") != 0)
        return false;
    if (!writeAll(script, old))
        return false;
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0 || disk.f_bavail < 3)
        return false;
    return writeAll(folder + QStringLiteral("/filler"), QByteArray(qsizetype((disk.f_bavail - 2) * disk.f_bsize), 'f'));
}

} // namespace

int main(int argc, char** argv)
{
    qm::ignoreFileSizeSignal();
    long long limit = -1;
    bool fullDisk = false;
    int arg = 1;
    for (; arg < argc && std::strncmp(argv[arg], "--", 2) == 0; ++arg) {
        if (std::strcmp(argv[arg], "--fsize-limit") == 0 && arg + 1 < argc)
            limit = std::atoll(argv[++arg]);
        else if (std::strcmp(argv[arg], "--full-disk") == 0)
            fullDisk = true;
        else
            return 64;
    }
    if (argc - arg != 2)
        return 64;
    const QString script = QFile::decodeName(argv[arg]);
    const int count = std::atoi(argv[arg + 1]);

    const QByteArray old = readAll(script);
    if (fullDisk && !mountSmallDisk(QFileInfo(script).absolutePath(), script, old))
        return 77;
    if (limit >= 0) {
        struct rlimit fsize {};
        ::getrlimit(RLIMIT_FSIZE, &fsize);
        fsize.rlim_cur = static_cast<rlim_t>(limit);
        if (::setrlimit(RLIMIT_FSIZE, &fsize) != 0)
            return 64;
    }

    qm::DataTable table;
    for (int slot = 1; slot <= count; ++slot) {
        qm::DataRecord& r = table.create(slot);
        r.Number = slot;
        r.Size = 1000 + slot;
        r.Name = "DATA" + QByteArray::number(slot) + ".LZH";
        r.ForumName = "FSAMPLE";
        r.LibraryNo = 3;
        r.reservation = std::make_unique<qm::Reservation>(
            qm::DownloadScriptEntry(r, slot, "DATA" + QByteArray::number(slot) + ".LZH", false, {}));
    }
    std::puts("ready");
    std::fflush(stdout);
    const qm::FlushResult result = qm::FlushReservations(script, &table, nullptr, {});
    if (result.written)
        std::printf("written %d\n", result.entries);
    else
        std::printf("failed\n%s\n", result.failure.toUtf8().constData());
    if (fullDisk) {
        const QByteArray now = readAll(script);
        std::puts(now == old                                            ? "script old"
                      : now.startsWith(old) && now.endsWith("\r\n\r\n") ? "script whole"
                                                                        : "script torn");
    }
    std::fflush(stdout);
    return result.written ? 0 : 1;
}
