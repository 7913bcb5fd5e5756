/*
 * Logs calls in one list and answers from preset values. The actions that answer a bool go through
 * record and share one result, while fileIcon logs for itself because it answers an icon.
 */
#include "RecordingShell.h"

namespace qm {

bool RecordingShell::record(Call call)
{
    // Logged whatever the result, so calls answered false are listed too.
    calls_.push_back(std::move(call));
    return result_;
}

bool RecordingShell::openFile(const QString& path) { return record({CallKind::OpenFile, path, {}, {}}); }

bool RecordingShell::startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    return record({CallKind::StartProgram, program, arguments, workingFolder});
}

bool RecordingShell::showFolder(const QString& folder) { return record({CallKind::ShowFolder, folder, {}, {}}); }

QIcon RecordingShell::fileIcon(const QString& path)
{
    calls_.push_back({CallKind::FileIcon, path, {}, {}});
    return icon_;
}

std::vector<RecordingShell::Call> RecordingShell::calls(CallKind kind) const
{
    std::vector<Call> out;
    for (const auto& c : calls_)
        if (c.kind == kind)
            out.push_back(c);
    return out;
}

} // namespace qm
