/*
 * Writes logs into the sandbox, runs a helper program to its end and turns hits into text so that
 * tests can compare whole records by value. The functions share no state.
 */
#include "SearchTestUtil.h"

#include "support/TestEnv.h"

#include <QFile>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qm::test {

QString writeLog(const QString& name, const QByteArray& bytes)
{
    // Counts over the whole run of the test program: the first call writes below logs1/, the
    // second below logs2/.
    static int folder = 0;
    return writeSandboxFile(QStringLiteral("logs%1/").arg(++folder) + name, bytes);
}

int runProgram(const QString& program, const QStringList& args)
{
    // Everything the child needs is prepared before the fork.
    std::vector<QByteArray> bytes{QFile::encodeName(program)};
    for (const QString& arg : args)
        bytes.push_back(QFile::encodeName(arg));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    // execv needs the closing null. The pointers refer to the buffers in `bytes`, which must stay
    // unchanged until the call.
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait, which is then simply repeated; other errors give up.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QByteArray describe(const DataRecord& r)
{
    return QByteArray::number(r.Number) + '|' + r.UploaderID.toByteArray() + '|' + r.Date.toByteArray() + '|'
        + QByteArray::number(r.Size) + '|' + QByteArray::number(r.RefCount) + '|' + r.Kind.toByteArray() + '|'
        + r.Name.toByteArray() + '|' + r.ForumName.toByteArray() + '|' + QByteArray::number(r.LibraryNo) + '|'
        + QByteArray::number(r.State) + '|' + QByteArray::number(r.ExplStart) + '|' + QByteArray::number(r.ExplEnd);
}

QList<QByteArray> describeAll(const HitList& hits)
{
    QList<QByteArray> out;
    // Hits are numbered from 1, so the last position is included.
    for (int i = 1; i <= hits.HitCount(); ++i)
        out.append(describe(*hits.at(i)));
    return out;
}

} // namespace qm::test
