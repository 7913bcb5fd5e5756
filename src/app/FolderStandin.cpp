#include "FolderStandin.h"

#include "comms/CommsMessages.h"
#include "comms/LogFolder.h"
#include "platform/WindowBus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace qm {

namespace {

const QString StandinName = QStringLiteral("tidewire-standin");
// The stand-in writes the settings and scans the folder before it answers; a large folder on a
// slow disk takes a while.
constexpr int AnswerTimeoutMs = 60000;
constexpr int EndTimeoutMs = 10000;

bool tidewireAnswers() { return WindowBus::findWindow(comms::TidewireWindowClass).has_value(); }

} // namespace

QString FolderStandin::standinProgram(const QString& programDir)
{
    QStringList places{programDir};
#ifdef QM_INSTALL_BINDIR
    places << QStringLiteral(QM_INSTALL_BINDIR);
#endif
    for (const QString& dir : places) {
        const QFileInfo fi(QDir(dir).filePath(StandinName));
        if (fi.isFile() && fi.isExecutable())
            return fi.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(StandinName);
}

FolderStandin::Outcome FolderStandin::serve(const QString& dir, QString* error)
{
    if (tidewireAnswers())
        return Outcome::TidewireRunning;
    // A stand-in would serve an empty tree: the window would open on nothing and say nothing.
    if (!holdsLogFolderContents(dir)) {
        const QString below = logFolderBelow(dir);
        *error = below.isEmpty()
            ? QStringLiteral("ﾌｫｰﾗﾑのﾌｫﾙﾀﾞがありません (ﾌｫｰﾗﾑごとのﾌｫﾙﾀﾞ F と、その中のﾗｲﾌﾞﾗﾘ一覧 F# が要ります)")
            : QStringLiteral("ﾌｫｰﾗﾑのﾌｫﾙﾀﾞは「%1」にあります。そのﾌｫﾙﾀﾞを指定してください")
                  .arg(QDir::toNativeSeparators(below));
        return Outcome::Failed;
    }
    const QString program = standinProgram(QCoreApplication::applicationDirPath());
    if (program.isEmpty()) {
        *error = QStringLiteral("%1 がｲﾝｽﾄｰﾙされていません").arg(StandinName);
        return Outcome::Failed;
    }
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
#ifdef Q_OS_LINUX
    // Ended with Quillmap even when Quillmap is killed and cannot end it itself.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    process_.start(program, {QStringLiteral("--folder"), dir});
    if (!process_.waitForStarted(EndTimeoutMs)) {
        *error = QStringLiteral("%1 を起動できません: %2").arg(program, process_.errorString());
        return Outcome::Failed;
    }
    const QDeadlineTimer deadline(AnswerTimeoutMs);
    while (!deadline.hasExpired()) {
        if (tidewireAnswers())
            return process_.state() == QProcess::NotRunning ? Outcome::TidewireRunning : Outcome::Serving;
        if (process_.state() == QProcess::NotRunning || process_.waitForFinished(20)) {
            // Another Tidewire may have started meanwhile and been refused to the child.
            if (tidewireAnswers())
                return Outcome::TidewireRunning;
            *error = QStringLiteral("%1 はﾌｫﾙﾀﾞを提供する前に終了しました (終了ｺｰﾄﾞ %2)")
                         .arg(StandinName)
                         .arg(process_.exitCode());
            return Outcome::Failed;
        }
    }
    *error = QStringLiteral("%1 が時間内に応答しません").arg(StandinName);
    return Outcome::Failed;
}

FolderStandin::~FolderStandin()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(EndTimeoutMs)) {
        process_.kill();
        process_.waitForFinished();
    }
}

} // namespace qm
