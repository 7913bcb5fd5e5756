#pragma once
// The data list reports every change of its selection and of its current row, also when the
// selection shown has not changed: a click reports the new current row while the row left is
// still the selected one, and a row can be reported more than once. Showing the selection
// again reads the explanation file and rebuilds the download tray for nothing, so a report
// counts only when the record of the one selected row differs from the one shown last. A caller
// that knows the record itself changed shows the selection anyway and tells the filter (shown).
namespace qm {

struct DataRecord;

class SelectionChangeFilter final {
public:
    // Does the selection need showing? `selected` is the record of the one selected row, null
    // when no row or several are selected. After forget() it always does.
    bool needsShowing(const DataRecord* selected) const { return !known_ || shown_ != selected; }
    // The selection has been shown; `selected` as for needsShowing.
    void shown(const DataRecord* selected)
    {
        shown_ = selected;
        known_ = true;
    }
    // The rows were replaced: what was shown is gone, and a record's address may come back for
    // another record, which must not count as shown.
    void forget()
    {
        shown_ = nullptr;
        known_ = false;
    }

private:
    const DataRecord* shown_ = nullptr;
    bool known_ = false; // shown_ holds what shows; not at first, nor after forget()
};

} // namespace qm
