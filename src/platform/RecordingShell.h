#pragma once
// A Shell for tests: records every call in order and answers with a settable result
// (true unless told otherwise). Nothing is opened or started.
#include "platform/Shell.h"

#include <vector>

namespace qm {

class RecordingShell final : public Shell {
public:
    enum class CallKind { OpenFile, StartProgram, ShowFolder, FileIcon };

    struct Call {
        CallKind kind = CallKind::OpenFile;
        QString path; // the file, program or folder
        QStringList arguments;
        QString workingFolder;
    };

    bool openFile(const QString& path) override;
    bool startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder = {}) override;
    bool showFolder(const QString& folder) override;
    QIcon fileIcon(const QString& path) override;

    // What the next calls of every kind answer.
    void setResult(bool result) { result_ = result; }
    // The icon fileIcon answers.
    void setIcon(const QIcon& icon) { icon_ = icon; }

    // Every call in order.
    const std::vector<Call>& calls() const { return calls_; }
    // Calls of one kind, in order.
    std::vector<Call> calls(CallKind kind) const;
    void clear() { calls_.clear(); }

private:
    bool record(Call call);

    std::vector<Call> calls_;
    bool result_ = true;
    QIcon icon_;
};

} // namespace qm
