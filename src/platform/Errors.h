#pragma once
#include <QString>
#include <stdexcept>

namespace qm {

// An error a command does not handle itself (file input/output, a number that does not
// convert). It ends the command and reaches the general error report, which shows what().
class CommandError : public std::runtime_error {
public:
    explicit CommandError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// A file could not be opened, read or written.
class FileError final : public CommandError {
public:
    using CommandError::CommandError;
};

} // namespace qm
