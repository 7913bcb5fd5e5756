#pragma once
// Making one reservation: the script entry of a record, stored as its pending Reservation. A
// reservation needs a script to go to (Tidewire's script name or its "PAD" setting) and, for a
// download, a file name the user has settled (DownloadNameCheck.h).
#include "core/DataRecord.h"

#include <QByteArray>
#include <functional>

namespace qm {

class FileNameQuestion;
class Prompt;
namespace settings {
class Settings;
}

class ReservationMaker final {
public:
    // `askScriptName` asks Tidewire for its script name (AskScriptName); `tidewire` reads
    // Tidewire's settings afresh at each use. All of them outlive the maker.
    ReservationMaker(std::function<QByteArray()> askScriptName, const settings::Settings& tidewire, Prompt& prompt,
                     FileNameQuestion& fileNames);

    // The search title of the file-find listing (CurrentForumTitle), for file-find entries.
    void setForumTitle(const QByteArray& title) { forumTitle_ = title; }

    // A download of `record` under its derived file name (asked again until settled), forum
    // form unless `fileFind`, where `number` is its number in the file-find listing. False,
    // with the record's reservation untouched, when the user cancels or no script is named.
    bool MakeDownloadReservation(DataRecord& record, qint32 number, bool fileFind) const;
    // An explanation of data number `number`; false, untouched, when no script is named.
    bool MakeExplanationReservation(DataRecord& record, qint32 number, bool fileFind) const;

private:
    bool scriptNamed(const QByteArray& scriptName) const;

    std::function<QByteArray()> askScriptName_;
    const settings::Settings& tidewire_;
    Prompt& prompt_;
    FileNameQuestion& fileNames_;
    QByteArray forumTitle_;
};

} // namespace qm
