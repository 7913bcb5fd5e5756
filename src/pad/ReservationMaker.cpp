/*
 * Makes one reservation at a time by building a script entry and storing it in the record. Both
 * kinds ask for the script name first; a download also settles its file name with the user. The
 * record is assigned last, so a false return leaves whatever it held before.
 */
#include "ReservationMaker.h"

#include "DownloadFileName.h"
#include "DownloadNameCheck.h"
#include "ScriptEntry.h"
#include "ScriptFile.h"

namespace qm {

ReservationMaker::ReservationMaker(std::function<QByteArray()> askScriptName, const settings::Settings& tidewire,
                                   Prompt& prompt, FileNameQuestion& fileNames)
    : askScriptName_(std::move(askScriptName)),
      tidewire_(tidewire),
      prompt_(prompt),
      fileNames_(fileNames)
{}

bool ReservationMaker::scriptNamed(const QByteArray& scriptName) const
{
    // No default name here: without Tidewire and its settings nothing is reserved.
    return !ScriptFilePath(scriptName, tidewire_, QString()).isEmpty();
}

bool ReservationMaker::MakeDownloadReservation(DataRecord& record, qint32 number, bool fileFind) const
{
    // An unset function counts as an empty answer, which leaves the choice to the "PAD" setting.
    const QByteArray scriptName = askScriptName_ ? askScriptName_() : QByteArray();
    QByteArray fileName = DataNameToFileName(record.Name.view());
    const QString downloadFolder = tidewire_.read(settings::TidewireDownloadFolder);
    NameAnswer answer = NameAnswer::AskAgain;
    // Only AskAgain goes round again; Cancel ends the loop as well and is told apart below.
    while (answer == NameAnswer::AskAgain)
        answer = ResolveDownloadName(fileName, downloadFolder, prompt_, fileNames_);
    if (answer == NameAnswer::Cancel || !scriptNamed(scriptName))
        return false;
    // A reservation the record already had is replaced, so it holds one at most.
    record.reservation =
        std::make_unique<Reservation>(DownloadScriptEntry(record, number, fileName, fileFind, forumTitle_));
    return true;
}

bool ReservationMaker::MakeExplanationReservation(DataRecord& record, qint32 number, bool fileFind) const
{
    const QByteArray scriptName = askScriptName_ ? askScriptName_() : QByteArray();
    if (!scriptNamed(scriptName))
        return false;
    record.reservation = std::make_unique<Reservation>(ExplanationScriptEntry(record, number, fileFind, forumTitle_));
    return true;
}

} // namespace qm
