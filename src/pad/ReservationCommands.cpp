/*
 * Applies one reservation command to the selected items, asking once beforehand when there are
 * several. ReserveSelected passes each record to the ReservationMaker and, on success, sets the
 * row's mark through the caller's callback; ClearSelected drops the reservation held by the record
 * and removes the mark.
 */
#include "ReservationCommands.h"

#include "ReservationMaker.h"

#include "core/DataRecord.h"
#include "platform/Cp932.h"
#include "platform/Prompt.h"

namespace qm {

namespace {

// ForumDownload shares the wording of Download.
QString batchQuestion(ReservationKind kind, qsizetype count)
{
    const QString n = QString::number(count);
    return kind == ReservationKind::Explanation
        ? QStringLiteral("これら %1 個のファイルの説明文取得を予約しますか").arg(n)
        : QStringLiteral("これら %1 個のファイルをダウンロード予約しますか").arg(n);
}

bool reserveOne(ReservationKind kind, const SelectedItem& item, bool fileFind, const ReservationMaker& maker)
{
    DataRecord& record = *item.record;
    switch (kind) {
    case ReservationKind::Explanation: return maker.MakeExplanationReservation(record, record.Number, fileFind);
    // Downloads go by the number shown in the row, explanations by the record's own number.
    case ReservationKind::Download: return maker.MakeDownloadReservation(record, item.shownNumber, fileFind);
    // Passes false whatever the listing is, which sets this kind apart from Download.
    case ReservationKind::ForumDownload: return maker.MakeDownloadReservation(record, item.shownNumber, false);
    }
    // Reached only by a value outside the three kinds; the caller then warns as for a refused
    // reservation.
    return false;
}

} // namespace

void ReserveSelected(ReservationKind kind, const QList<SelectedItem>& selected, const ReservationPlace& place,
                     const ReservationMaker& maker, Prompt& prompt, const SetRowMark& setMark)
{
    if (selected.isEmpty()) {
        prompt.beep(BeepKind::Default);
        return;
    }
    // The size test comes first, so a single item is reserved without a question.
    if (selected.size() > 1
        && prompt.alert(BoxKind::Confirmation, batchQuestion(kind, selected.size()), BoxButtons::OkCancel)
            != BoxAnswer::Ok)
        return;
    // The search results gather items of many forums: each goes by its own forum.
    const bool fileFind = place.fileFindContext && !place.resultTabShown;
    // A refusal does not undo earlier items: if the second of three fails, the first and third can
    // still be reserved.
    for (const SelectedItem& item : selected) {
        if (!item.record)
            continue;
        if (reserveOne(kind, item, fileFind, maker)) {
            setMark(item.row, kind == ReservationKind::Explanation ? ExplanationMark : DownloadMark);
        } else {
            prompt.message(BoxKind::Warning,
                           QStringLiteral("「%1」のダウンロード予約できませんでした")
                               .arg(cp932::toUnicode(item.record->Name.view())),
                           BoxButtons::Ok);
        }
    }
}

void ClearSelected(const QList<SelectedItem>& selected, Prompt& prompt, const SetRowMark& setMark)
{
    if (selected.isEmpty())
        return;
    if (selected.size() > 1
        && prompt.alert(BoxKind::Confirmation,
                        QStringLiteral("これら、%1個のファイルのPAD予約を解除しますか").arg(selected.size()),
                        BoxButtons::YesNo)
            != BoxAnswer::Yes)
        return;
    // A row without a record still loses its mark.
    for (const SelectedItem& item : selected) {
        if (item.record)
            item.record->reservation.reset();
        setMark(item.row, NoMark);
    }
}

} // namespace qm
