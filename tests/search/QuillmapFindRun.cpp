/*
 * Starts quillmap-find as a child process, feeds it its input and gathers exit code, output and
 * messages into one FindRun. The other two functions prepare such a run: one builds an environment
 * list that runFind applies, the other writes a listing log whose path goes into the arguments.
 */
#include "QuillmapFindRun.h"

#include "SearchTestUtil.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace qm::test {

FindRun runFind(const QStringList& args, const QList<QPair<QString, QString>>& env, const QByteArray& input)
{
    QProcess p;
    if (!env.isEmpty()) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : env) {
            // Null and empty differ here: QString() removes the variable, while a non-null empty
            // string sets it to nothing.
            if (value.isNull())
                e.remove(name);
            else
                e.insert(name, value);
        }
        p.setProcessEnvironment(e);
    }
    p.start(programPath(QStringLiteral("quillmap-find")), args);
    if (p.waitForStarted(60000)) {
        p.write(input);
        // Sends end of file, so a run that reads standard input can end, also when `input` is
        // empty.
        p.closeWriteChannel();
    }
    if (!p.waitForFinished(60000))
        ADD_FAILURE() << "quillmap-find did not finish";
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

QList<QPair<QString, QString>> languageEnv(const char* lang)
{
    return {{QStringLiteral("LC_ALL"), QString()},
            {QStringLiteral("LC_MESSAGES"), QString()},
            {QStringLiteral("LANGUAGE"), QString()},
            {QStringLiteral("LANG"), QString::fromLatin1(lang)}};
}

QString sampleLog()
{
    return writeLog(QStringLiteral("LIB01.LOG"),
                    crlf({sj("ﾗｲﾌﾞﾗﾘ 1"), listingLine(3, "XYZ00001", "97/01/23", 12345, 67, sj("ソフト表示.LZH")),
                          listingLine(2, "ABC", "96/12/01", 999, 5, "GAME.LZH", "T", true),
                          listingLine(1, "XYZ00001", "95/01/01", 100, 1, "readme.txt")}));
}

} // namespace qm::test
