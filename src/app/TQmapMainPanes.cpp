// The display toggles of the main window (PaneToggles does the work) and the inspector's
// loading.
#include "TQmapMain.h"

#include "app/frame/StatusPanels.h"

#include "app/frame/MainCommands.h"
#include "app/frame/PaneToggles.h"
#include "app/frame/ToolbarPlacement.h"

#include "comms/CommsLink.h"
#include "comms/ui/NIFTYInspector.h"
#include "comms/ui/ObjectItem.h"
#include "comms/ui/SmallIcon.h"
#include "core/ui/ExplanationViewer.h"
#include "core/ui/FileTray.h"
#include "platform/Cp932.h"
#include "platform/Prompt.h"
#include "session/ListingSession.h"

#include <QAction>
#include <QSplitter>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidgetItem>

namespace qm {

using namespace settings;

// ---- display toggles ---------------------------------------------------------------------

void TQmapMain::toggleInspector() { panes_->toggleInspector(); }

// Flips the viewer's state whichever way it stands; openExplanation relies on this for both
// opening and closing.
void TQmapMain::toggleViewer() { panes_->toggleViewer(); }

void TQmapMain::toggleToolbar() { panes_->toggleToolbar(); }

// The check mark of the toggle command is the state itself, with no separate flag to keep in step.
// refreshSelection and showResultPage decide by it whether explanations are shown, whereas
// openExplanation looks at whether the viewer widget is hidden.
bool TQmapMain::viewerEnabled() const { return (*commands_)[Command::ToggleViewer]->isChecked(); }

} // namespace qm
