/*
 * Copies or moves one regular file so that the last step itself refuses a taken name, rather than
 * relying on an earlier check. A copy fills a temporary file beside the target, flushes and closes
 * it, and only then links it into place. A move tries a refusing rename, then a hard link, and
 * falls back on the copy when neither can serve. Errors travel as errno values until they are
 * turned into an outcome; where a source has to be removed separately, that comes last.
 */
#include "FileTransfer.h"

#include "platform/SiblingTempFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// A descriptor closed with its scope.
class Fd final {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        // After close() the member is -1, so the descriptor is not closed a second time here.
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Two owners would close the same number twice, and the second close could hit a descriptor
    // opened in the meantime.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now; false when the close reported an error.
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }
private:
    int fd_;
};

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// "/a/x.txt" gives "/b/x.txt" for the folder "/b" as well as for "/b/".
QString targetPath(const QString& source, const QString& targetFolder)
{
    QString folder = targetFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QFileInfo(source).fileName();
}

// lstat looks at the name itself, so a link whose file is gone still counts as taken. A failing
// lstat reads as free; the later link or rename still decides.
bool exists(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

// Errors of link() that mean the file system has no hard links, not that the link failed.
bool noHardLinks(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == EMLINK; }

// renameat2 without replacing; ENOSYS or EINVAL where the kernel or file system lacks it.
int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    return errno;
#else
    (void)from;
    (void)to;
    return ENOSYS;
#endif
}

bool unsupported(int error) { return error == ENOSYS || error == EINVAL || error == EOPNOTSUPP || error == ENOTSUP; }

// Puts the finished temporary file under `target` unless that name is taken.
int placeNoReplace(const QByteArray& temp, const QByteArray& target)
{
    if (::link(temp.constData(), target.constData()) == 0) {
        ::unlink(temp.constData());
        return 0;
    }
    const int linkError = errno;
    // An error such as EEXIST is final; only a file system without hard links leads on to the
    // rename.
    if (!noHardLinks(linkError))
        return linkError;
    const int renameError = renameNoReplace(temp, target);
    // When the refusing rename is lacking too, the link's error is reported, for example EPERM
    // rather than ENOSYS.
    return unsupported(renameError) ? linkError : renameError;
}

int copyBytes(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write may take fewer bytes than asked: if 40000 of 65536 go out, the next round writes
        // the other 25536 from offset 40000.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += w;
        }
    }
}

TransferResult failed(TransferOutcome outcome, int error, const QString& target)
{
    return TransferResult{outcome, error, target};
}

// The copy proper; the caller has found the target name free.
TransferResult copyInto(const QString& source, const QString& target)
{
    const Fd in(::open(encoded(source).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (in.get() < 0)
        return failed(TransferOutcome::CopyFailed, errno, target);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        return failed(TransferOutcome::CopyFailed, errno, target);
    // open() follows links, so a link to a regular file is copied as its content; a folder or a
    // device ends here.
    if (!S_ISREG(st.st_mode))
        return failed(TransferOutcome::CopyFailed, EINVAL, target);

    const siblingtemp::Created temp = siblingtemp::create(target, st.st_mode & 0777);
    if (temp.fd < 0)
        return failed(TransferOutcome::CopyFailed, temp.error, target);
    Fd out(temp.fd);
    const QByteArray tempPath = encoded(temp.path);
    int error = copyBytes(in.get(), out.get());
    // fchmod is not narrowed by the umask. The mask 0777 drops the set-user-ID bit and its like:
    // 04755 becomes 0755.
    if (error == 0 && ::fchmod(out.get(), st.st_mode & 0777) != 0)
        error = errno;
    if (error == 0) {
        // Set after the last write, which would otherwise move the modification time. st was taken
        // before the reading began, so the access time is the earlier one.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out.get(), times); // the times are a courtesy; a copy without them is whole
        if (::fsync(out.get()) != 0)
            error = errno;
    }
    // Closed before the file gets its final name, so that an error reported only by the close
    // still counts as a failed copy.
    if (error == 0 && !out.close())
        error = errno;
    if (error == 0)
        error = placeNoReplace(tempPath, encoded(target));
    if (error != 0) {
        ::unlink(tempPath.constData()); // gone already when it was placed
        // EEXIST here means that another program took the name while the bytes were being copied.
        return failed(error == EEXIST ? TransferOutcome::TargetExists : TransferOutcome::CopyFailed, error, target);
    }
    // The new name reaches the disk with its folder.
    const Fd folder(::open(encoded(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A failure here is not reported: the complete file already stands under its name.
    if (folder.get() >= 0)
        ::fsync(folder.get());
    return TransferResult{TransferOutcome::Done, 0, target};
}

} // namespace

TransferResult copyFileNoReplace(const QString& source, const QString& targetFolder)
{
    const QString target = targetPath(source, targetFolder);
    if (exists(encoded(target)))
        return failed(TransferOutcome::TargetExists, EEXIST, target);
    return copyInto(source, target);
}

TransferResult moveFileNoReplace(const QString& source, const QString& targetFolder)
{
    const QString target = targetPath(source, targetFolder);
    const QByteArray from = encoded(source);
    const QByteArray to = encoded(target);
    if (exists(to))
        return failed(TransferOutcome::TargetExists, EEXIST, target);
    struct stat st {};
    if (::lstat(from.constData(), &st) != 0)
        return failed(TransferOutcome::CopyFailed, errno, target);
    if (!S_ISREG(st.st_mode))
        return failed(TransferOutcome::CopyFailed, EINVAL, target);

    int error = renameNoReplace(from, to);
    if (unsupported(error)) {
        // No refusing rename here: a hard link refuses a taken name just as well.
        error = ::link(from.constData(), to.constData()) == 0 ? 0 : errno;
        if (error == 0) {
            if (::unlink(from.constData()) != 0)
                return failed(TransferOutcome::DeleteFailed, errno, target);
            return TransferResult{TransferOutcome::Done, 0, target};
        }
        // EPERM, for example, becomes EXDEV, which passes the check below and reaches the copy.
        if (noHardLinks(error))
            error = EXDEV; // copy it instead
    }
    if (error == 0)
        return TransferResult{TransferOutcome::Done, 0, target};
    if (error == EEXIST)
        return failed(TransferOutcome::TargetExists, error, target);
    if (error != EXDEV)
        return failed(TransferOutcome::CopyFailed, error, target);

    TransferResult copied = copyInto(source, target);
    if (copied.outcome != TransferOutcome::Done)
        return copied;
    // Reached only after the copy is in place, so a failed copy leaves the source untouched.
    if (const int removeError = deleteFile(source); removeError != 0)
        return failed(TransferOutcome::DeleteFailed, removeError, target);
    return copied;
}

int deleteFile(const QString& path) { return ::unlink(encoded(path).constData()) == 0 ? 0 : errno; }

} // namespace qm
