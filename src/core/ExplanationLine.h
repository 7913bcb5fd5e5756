#pragma once
// The line kinds of an explanation file (".lfd"): one block per capture, from the header line
// "データ名：<name>" through the host's prompt, followed by the user's answer. Lines are CP932
// bytes without their line end. Shared by the explanation reader and the organizer.
#include "platform/LineEnds.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace qm {

// False for a line that can be none of the fixed lines below (header, field, note, prompt,
// answer): a quick first test for the explanation text that makes up most of a file. True
// says only "look closer".
bool mayBeExplanationFixedLine(QByteArrayView line);
// The first bytes of the header and prompt lines, the lines that begin and end a block: every
// other line between two blocks, or in a block's text, may be passed over unread.
const LineStartBytes& explanationBlockLineStarts();

// How the line after a prompt line answered it.
enum class ExplanationAnswer {
    NoPrompt, // the block ended without a prompt line
    Missing,  // the prompt was the last line, or the next line does not start with "："
    Yes,      // "：1" (trailing blanks ignored): the first choice, download or OK
    Other,    // "：" followed by anything else
};

// True when the first 10 bytes are "データ名：".
bool isExplanationHeaderLine(QByteArrayView line);
// The data name of a header line: bytes 11 … end without trailing blanks (byte 32).
QByteArrayView explanationHeaderName(QByteArrayView line);
// The listing number of the line after a header: bytes 1 … 5 trimmed of bytes 0 … 32, as a
// decimal integer; none when it is not one.
std::optional<qint32> explanationNumberLine(QByteArrayView line);

// The forum's GO word of a "  フォーラム名：" line (trimmed, cut to 10 bytes); none for other lines.
std::optional<QByteArray> explanationForumLine(QByteArrayView line);
// True for a "ライブラリ番号：" line; `value` gets its number (low 16 bits) when it is a decimal
// integer and is left alone otherwise.
bool explanationLibraryLine(QByteArrayView line, std::optional<quint16>& value);
// True for a "    データ番号：" line (it ends the field lines); `value` gets its number when it
// is a decimal integer and is left alone otherwise.
bool explanationDataNumberLine(QByteArrayView line, std::optional<qint32>& value);
// True when the first 10 bytes are "補足説明：" (it ends the field lines).
bool isExplanationNoteLine(QByteArrayView line);
// True when the whole line is one of the host's three prompts.
bool isExplanationPromptLine(QByteArrayView line);
// The answer that the line after a prompt line gives (Missing unless it starts with "：").
ExplanationAnswer explanationAnswerLine(QByteArrayView line);

} // namespace qm
