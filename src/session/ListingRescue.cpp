/*
 * Gives a listing that could not be written back a second place to go, either one the user picks
 * or a timestamped file in the state folder. The interactive path loops over an error box and a
 * save dialog until a choice is final or the caller's stop condition holds. The unattended path
 * makes the folder, finds a free name in it and writes there. Both hand the table to the same
 * listing writer and keep no state between calls.
 */
#include "ListingRescue.h"

#include "core/ListingFile.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace qm {

namespace {

QString logName(const QString& logFile)
{
    const QString name = QFileInfo(logFile).fileName();
    // Without the fallback, an empty log path would yield a bare folder as the dialog's start path
    // and a recovery name beginning with a dot.
    return name.isEmpty() ? QStringLiteral("listing") : name;
}

QString boxText(const QString& headline, const QString& failure)
{
    return headline + u'\n' + failure
        + QStringLiteral("\n\n別の場所に保存するか、保存せずに終了するかを選んでください。"
                         "ｷｬﾝｾﾙを選ぶと終了しません。");
}

} // namespace

void makePrivateFolder(const QString& path)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    const QStringList parts = absolute.split(u'/', Qt::SkipEmptyParts);
    QString sofar;
    for (const QString& part : parts) {
        sofar += u'/' + part;
        const QByteArray native = QFile::encodeName(sofar);
        // Every prefix is tried from the root down, so for "/a/b/c" the calls are "/a", "/a/b",
        // "/a/b/c". Folders that already exist keep their mode.
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            throw FileError::cannotSave(sofar, systemErrorText(errno));
    }
    // EEXIST is also reported for a plain file of that name, so the final path is checked here.
    if (!QFileInfo(absolute).isDir())
        throw FileError::cannotSave(absolute, QStringLiteral("フォルダではありません"));
}

QString failureText(const std::exception& error)
{
    const auto* known = dynamic_cast<const CommandError*>(&error);
    return known ? known->text() : QString::fromLocal8Bit(error.what());
}

UnwrittenListingChoice askAboutUnwrittenListing(Prompt& prompt, const QString& failure, const QString& logFile,
                                                const DataTable& table, bool fileFind,
                                                const std::function<bool()>& stopAsking)
{
    const QStringList captions{QStringLiteral("別の場所に保存(&S)"), QStringLiteral("保存せずに終了(&Q)"),
                               QStringLiteral("ｷｬﾝｾﾙ")};
    const QString startPath = QDir::homePath() + u'/' + logName(logFile);
    QString text = boxText(QStringLiteral("ﾗｲﾌﾞﾗﾘﾘｽﾄを書き戻せませんでした。"), failure);
    while (!(stopAsking && stopAsking())) {
        prompt.beep(BoxKind::Error);
        const int answer = prompt.choose(BoxKind::Error, text, captions, StayButton);
        if (answer == CloseWithoutSavingButton)
            return UnwrittenListingChoice::CloseWithoutSaving;
        // The condition is tested again because it may have become true while the box was open; no
        // save dialog must follow then.
        if (answer != SaveElsewhereButton || (stopAsking && stopAsking()))
            return UnwrittenListingChoice::Stay;
        const auto path = prompt.saveFile(QStringLiteral("ﾗｲﾌﾞﾗﾘﾘｽﾄの保存先"), startPath);
        if (!path)
            continue;
        try {
            WriteListing(*path, table, fileFind);
            return UnwrittenListingChoice::SavedElsewhere;
        } catch (const std::exception& e) {
            // The next box reports this latest failure in place of the earlier one.
            text = boxText(QStringLiteral("ﾗｲﾌﾞﾗﾘﾘｽﾄを別の場所に保存できませんでした。"), failureText(e));
        }
    }
    return UnwrittenListingChoice::Stay;
}

QString recoveryFolder()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base =
        !state.isEmpty() && QDir::isAbsolutePath(state) ? state : QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base + QStringLiteral("/quillmap"));
}

QString recoveryFilePath(const QString& folder, const QString& logFile, const QDateTime& when)
{
    const QString stem = folder + u'/' + logName(logFile) + u'.' + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = stem + QStringLiteral(".recovered");
    // With "X.recovered" and "X-2.recovered" present, the loop ends at n = 3 with "X-3.recovered".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + u'-' + QString::number(n) + QStringLiteral(".recovered");
    return path;
}

QString writeRecoveryFile(const QString& logFile, const DataTable& table, bool fileFind, const QDateTime& when)
{
    const QString folder = recoveryFolder();
    makePrivateFolder(folder);
    const QString path = recoveryFilePath(folder, logFile, when);
    WriteListing(path, table, fileFind);
    return path;
}

} // namespace qm
