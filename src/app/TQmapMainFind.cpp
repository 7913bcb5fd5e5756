// The Find command: Tidewire's object tree read when needed, the criteria dialog (created on
// the first use and kept for the run), then the search over what the dialog built.
#include "TQmapMain.h"

#include "comms/ui/NIFTYInspector.h"
#include "comms/ui/ObjectItem.h"
#include "search/ui/TSearchControl.h"
#include "session/ListingSession.h"

#include <QTabBar>

namespace qm {

void TQmapMain::openFind()
{
    if (!session_->objectTree().ObjectTreeRoot && !LoadInspector())
        return; // Tidewire is not running: LoadInspector said so
    if (!searchControl_) {
        searchControl_ = new TSearchControl(session_->objectTree(), *session_, own_, session_->search().regex(), this);
        connect(searchControl_, &TSearchControl::helpRequested, this,
                [this](const QString& topic) { showHelp(topic); });
    }
    SearchPreparation state;
    if (inspector_->hasFocus())
        state.focusedInspectorEntry = ObjectItem::entry(inspector_->selectedItems().value(0));
    state.resultTabActive = tabControl_->count() > 1 && tabControl_->currentIndex() == ResultTab;
    searchControl_->prepare(state);
    if (searchControl_->exec() != QDialog::Accepted)
        return;
    StartSearch(searchControl_->criteria(), searchControl_->range());
}

void TQmapMain::destroySearchControl()
{
    // Its lists refer to the object tree's entries, and its end writes the options.
    delete searchControl_;
    searchControl_ = nullptr;
}

} // namespace qm
