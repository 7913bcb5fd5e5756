/*
 * Picks the folder's path, tries to create it, then puts whatever stands there, new or old,
 * through isPrivateFolder. The first failure writes its reason through the optional error pointer
 * and ends the work.
 */
#include "PrivateRuntimeDir.h"

#include "SystemErrorText.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {
void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}
} // namespace

bool isPrivateFolder(const QString& path, QString* error)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    // lstat does not follow a link, so even a link to a good folder fails the S_ISDIR test below.
    if (::lstat(native.constData(), &st) != 0) {
        setError(error, QStringLiteral("%1: %2").arg(path, systemErrorText(errno)));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        setError(error, QStringLiteral("%1 is not a folder").arg(path));
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        setError(error, QStringLiteral("%1 belongs to another user").arg(path));
        return false;
    }
    // The mask keeps the setuid, setgid and sticky bits, so 01700 fails as well as 0750, which the
    // message shows as "0750".
    if ((st.st_mode & 07777) != 0700) {
        setError(error,
                 QStringLiteral("%1 has mode %2, not 0700").arg(path).arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')));
        return false;
    }
    return true;
}

QString privateRuntimeDir(QString* error)
{
    QString folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        folder = QDir::cleanPath(QFile::decodeName(runtime)) + QStringLiteral("/orrin");
    else
        folder = QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/orrin-%1").arg(::geteuid());

    const QByteArray native = QFile::encodeName(folder);
    // Created without looking first: EEXIST is no failure here, since the check below decides
    // about an existing folder.
    if (::mkdir(native.constData(), 0700) == 0) {
        ::chmod(native.constData(), 0700); // the umask may have taken bits we need
    } else if (errno != EEXIST) {
        setError(error, QStringLiteral("%1: %2").arg(folder, systemErrorText(errno)));
        return {};
    }
    if (!isPrivateFolder(folder, error))
        return {};
    return folder;
}

} // namespace qm
