#pragma once
// The data list reports a change of its current row also when nothing new is selected: a sort
// moves the selected record to another row, and the list reports the same row more than once.
// Showing the selection again would reload the viewer and restart the download tray's lookup
// for nothing, so a report for the record shown last is dropped. A caller that knows the record
// itself changed shows the selection anyway and tells the filter (shown).
namespace qm {

struct DataRecord;

class SelectionChangeFilter final {
public:
    // Does a change report for the row holding `record` (null: no record there) need showing?
    // Not when that record is the one shown last; a report of no record after forget() is
    // dropped as well.
    bool needsShowing(const DataRecord* record) const { return record != shown_; }
    // The selection has been shown: `record` is the first selected row's record, null when no
    // row is selected.
    void shown(const DataRecord* record) { shown_ = record; }
    // The rows were replaced: the record shown last is gone, and its address may come back
    // for another record, which must not count as shown.
    void forget() { shown_ = nullptr; }

private:
    const DataRecord* shown_ = nullptr;
};

} // namespace qm
