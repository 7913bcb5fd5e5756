#pragma once
// The question for another download file name (the file-name dialog, TFileInputForm): the
// logic asks it through this interface, tests answer it from a script.
#include <QString>
#include <optional>

namespace qm {

class FileNameQuestion {
public:
    virtual ~FileNameQuestion() = default;
    // Shows `warning` above the name field, which starts as `initial`; the text of the field
    // after OK (unchecked, possibly empty), nothing after cancel.
    virtual std::optional<QString> askFileName(const QString& warning, const QString& initial) = 0;
};

} // namespace qm
