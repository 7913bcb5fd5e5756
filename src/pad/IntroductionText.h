#pragma once
// The introduction of library items that users paste into a forum message: for each record a
// reference line that names the item on NIFTY-Serve and a line laid out like the host's
// library listing. CP932 bytes, every line ended by CR LF.
#include <QByteArray>
#include <QString>
#include <memory>
#include <span>

class QMimeData;

namespace qm {

struct DataRecord;
struct ListingContext;

// The MIME type under which the clipboard also offers the CP932 bytes.
inline const QString ShiftJisTextType = QStringLiteral("text/plain;charset=Shift_JIS");

// "nifty:<forum>/LIB/<library>/<number>" and the listing line "%4d  %8.8s %8.8s %7d %1.1s <name>".
QByteArray introductionLines(const DataRecord& record);

// The two lines of each record, in the order given.
QByteArray introductionText(std::span<const DataRecord* const> records);

// What the introduction command does with the selected records of the listing.
struct IntroductionCopy {
    enum class Outcome {
        UnknownForum,    // warn with UnknownForumText, copy nothing
        NothingSelected, // do nothing at all
        Copy,            // put `text` on the clipboard
    };
    Outcome outcome = Outcome::NothingSelected;
    QByteArray text; // CP932, only for Copy
};

inline const QString UnknownForumText = QStringLiteral("フォーラム名が特定できません");

// The listing's forum decides first: without its name (a listing opened while Tidewire was
// absent) the user is told so even with rows selected, although each line names the forum its
// own record carries.
IntroductionCopy introductionCopy(const ListingContext& context, std::span<const DataRecord* const> selected);

// The clipboard content for a CP932 text: the text as Unicode (line ends kept) and the bytes
// themselves under ShiftJisTextType, for programs that take them.
std::unique_ptr<QMimeData> introductionMimeData(const QByteArray& cp932);

} // namespace qm
