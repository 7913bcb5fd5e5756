#include "SearchTestUtil.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qm::test {

QByteArray listingLine(int number, QByteArrayView id, QByteArrayView date, int size, int refs,
                       QByteArrayView name, QByteArrayView kind, bool star)
{
    QByteArray line = QByteArray::number(number).rightJustified(4, ' ');
    line += star ? "* " : "  ";
    line += QByteArray(id.data(), id.size()).rightJustified(8, ' ') + ' ';
    line += QByteArray(date.data(), date.size()).rightJustified(8, ' ') + ' ';
    line += QByteArray::number(size).rightJustified(7, ' ') + ' ';
    line += QByteArray::number(refs).rightJustified(4, ' ') + ' ';
    line += QByteArray(kind.data(), kind.size()) + ' ';
    line += name;
    return line;
}

QString writeLog(const QString& name, const QByteArray& bytes)
{
    static int folder = 0;
    const QString dir = sandboxDir() + QStringLiteral("/logs%1").arg(++folder);
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

QByteArray crlf(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + "\r\n";
    return out;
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
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QByteArray describe(const DataRecord& r)
{
    return QByteArray::number(r.Number) + '|' + r.UploaderID.toByteArray() + '|'
        + r.Date.toByteArray() + '|' + QByteArray::number(r.Size) + '|'
        + QByteArray::number(r.RefCount) + '|' + r.Kind.toByteArray() + '|'
        + r.Name.toByteArray() + '|' + r.ForumName.toByteArray() + '|'
        + QByteArray::number(r.LibraryNo) + '|' + QByteArray::number(r.State) + '|'
        + QByteArray::number(r.ExplStart) + '|' + QByteArray::number(r.ExplEnd);
}

QList<QByteArray> describeAll(const HitList& hits)
{
    QList<QByteArray> out;
    for (int i = 1; i <= hits.HitCount(); ++i)
        out.append(describe(*hits.at(i)));
    return out;
}

} // namespace qm::test
