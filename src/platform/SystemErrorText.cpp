#include "SystemErrorText.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>

namespace qm {

namespace {

struct ErrorText {
    int errnum;
    const char* text; // UTF-8
};

// The errors a user meets with files; each names what to do something about.
constexpr ErrorText JapaneseTexts[] = {
    {ENOENT, "ファイルまたはフォルダが見つかりません"},
    {EACCES, "アクセスが拒否されました"},
    {EPERM, "この操作は許可されていません"},
    {EROFS, "読み取り専用のファイルシステムです"},
    {ENOSPC, "ディスクの空き容量が足りません"},
    {EDQUOT, "ディスクの使用量の上限を超えました"},
    {EISDIR, "ファイルではなくフォルダです"},
    {ENOTDIR, "パスの途中にフォルダでないものがあります"},
    {EFBIG, "ファイルが大きすぎます"},
    {EMFILE, "開いているファイルが多すぎます"},
    {ENFILE, "開いているファイルが多すぎます"},
    {ENAMETOOLONG, "ファイル名が長すぎます"},
};

const char* japaneseText(int errnum)
{
    for (const auto& entry : JapaneseTexts) {
        if (entry.errnum == errnum)
            return entry.text;
    }
    return nullptr;
}

} // namespace

QString systemErrorText(int errnum)
{
    if (const char* text = japaneseText(errnum))
        return QString::fromUtf8(text);
    return qt_error_string(errnum);
}

QString fileErrorText(const QFileDevice& file)
{
    const QString text = file.errorString();
    if (file.error() == QFileDevice::NoError)
        return text;
    // Qt's file engine words every failed system call as qt_error_string(errno) in the current
    // locale, so the same call finds the number again.
    for (const auto& entry : JapaneseTexts) {
        if (text == qt_error_string(entry.errnum))
            return QString::fromUtf8(entry.text);
    }
    // Opening a folder for reading succeeds in the system; Qt refuses it with a sentence of its own.
    if (file.error() == QFileDevice::OpenError && !file.fileName().isEmpty() && QFileInfo(file.fileName()).isDir())
        return systemErrorText(EISDIR);
    return text;
}

} // namespace qm
