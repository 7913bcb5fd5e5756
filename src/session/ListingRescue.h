#pragma once
// A listing whose write-back at close failed (its folder is gone, the disk is full, the file
// became read-only) must not hold the window: the user may save it elsewhere, close without
// writing it back, or stay; with no one to ask (a termination signal) it goes to a recovery
// file in the user's state folder.
#include <QDateTime>
#include <QString>
#include <exception>
#include <functional>

namespace qm {

class DataTable;
class Prompt;

// The text of an error as the general error report words it: a CommandError's own text, else
// what() in the locale's encoding.
QString failureText(const std::exception& error);

// The answer to a failed write-back at close.
enum class UnwrittenListingChoice { SavedElsewhere, CloseWithoutSaving, Stay };

// The buttons of the box, in order; the last is its escape answer.
inline constexpr int SaveElsewhereButton = 0;
inline constexpr int CloseWithoutSavingButton = 1;
inline constexpr int StayButton = 2;

// The error box with the three answers, after the error beep; `failure` says what failed and
// why. Saving elsewhere asks for a path (starting in the home folder with the log's name) and
// writes the listing there with the listing writer; a failure there, or a cancelled dialog,
// asks again. Once `stopAsking` holds (a termination came meanwhile) the questions end with
// Stay.
UnwrittenListingChoice askAboutUnwrittenListing(Prompt& prompt, const QString& failure, const QString& logFile,
                                                const DataTable& table, bool fileFind,
                                                const std::function<bool()>& stopAsking = {});

// $XDG_STATE_HOME/quillmap when XDG_STATE_HOME is an absolute path, else
// ~/.local/state/quillmap.
QString recoveryFolder();

// Makes `path` and every missing folder above it with mode 0700; throws FileError when it cannot.
void makePrivateFolder(const QString& path);

// The recovery file in `folder` for `logFile` at `when`: "<log name>.<yyyyMMdd-HHmmss>.recovered",
// with "-2", "-3", … before ".recovered" when that name is taken.
QString recoveryFilePath(const QString& folder, const QString& logFile, const QDateTime& when);

// Writes the listing to a new recovery file, making the folder (0700, with any missing parent)
// when needed; returns its path. Throws FileError when it cannot.
QString writeRecoveryFile(const QString& logFile, const DataTable& table, bool fileFind,
                          const QDateTime& when = QDateTime::currentDateTime());

} // namespace qm
