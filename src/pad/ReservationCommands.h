#pragma once
// The reservation commands over the selected items of the data list or of the search results:
// reserve a download, an explanation or a download from the item's own forum, or clear the
// pending reservations. The list itself is the caller's; it hands in the selection and is told
// which reservation mark (overlay) each row gets.
#include <QList>
#include <functional>

namespace qm {

class Prompt;
class ReservationMaker;
struct DataRecord;

// The kind of a reservation command: the command's tag.
enum class ReservationKind : int { Download = 0, Explanation = 1, ForumDownload = 2 };

// The reservation marks over a row's state icon; NoMark removes it.
inline constexpr int ExplanationMark = 0;
inline constexpr int DownloadMark = 1;
inline constexpr int NoMark = -1;

// One selected item, in list order.
struct SelectedItem {
    int row = -1;
    DataRecord* record = nullptr;
    qint32 shownNumber = 0; // the "番号" column
};

// Where the selection is shown.
struct ReservationPlace {
    bool fileFindContext = false; // the open listing is a file-find result
    bool resultTabShown = false;  // the list shows search results: the forum form always
};

// Sets the mark of a row.
using SetRowMark = std::function<void(int row, int mark)>;

// Reserves every selected item: nothing selected beeps; more than one asks once for the whole
// batch. An item that cannot be reserved is named in a warning and the next one follows.
void ReserveSelected(ReservationKind kind, const QList<SelectedItem>& selected, const ReservationPlace& place,
                     const ReservationMaker& maker, Prompt& prompt, const SetRowMark& setMark);

// Discards the pending reservation of every selected item and its mark; more than one item
// asks first. Lines already in the script stay there.
void ClearSelected(const QList<SelectedItem>& selected, Prompt& prompt, const SetRowMark& setMark);

} // namespace qm
