#pragma once
#include "SystemErrorText.h"

#include <QDir>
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

// A file could not be opened, read or written. The factories word the message with the path
// and the reason, which is systemErrorText(errno) or fileErrorText(file) for a system error.
class FileError final : public CommandError {
public:
    using CommandError::CommandError;

    static FileError cannotOpen(const QString& path, const QString& reason)
    {
        return FileError(compose(QStringLiteral("ファイル「%1」を開けません"), path, reason));
    }
    static FileError cannotRead(const QString& path, const QString& reason)
    {
        return FileError(compose(QStringLiteral("ファイル「%1」を読み込めません"), path, reason));
    }
    static FileError cannotWrite(const QString& path, const QString& reason)
    {
        return FileError(compose(QStringLiteral("ファイル「%1」に書き込めません"), path, reason));
    }
    static FileError cannotSave(const QString& path, const QString& reason)
    {
        return FileError(compose(QStringLiteral("ファイル「%1」を保存できません"), path, reason));
    }

private:
    static QString compose(const QString& pattern, const QString& path, const QString& reason)
    {
        QString text = pattern.arg(QDir::toNativeSeparators(path));
        if (!reason.isEmpty())
            text += QStringLiteral(": ") + reason;
        return text;
    }
};

} // namespace qm
