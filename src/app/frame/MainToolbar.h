#pragma once
// Toolbar1 "QMPﾂｰﾙﾊﾞｰ": the toolbar commands of the command table (MainCommands.h) with their
// separators, each with a small icon of its own. A button is enabled by its handler like any
// command; the reservation buttons carry their kind as data (0, 1, 2).
#include <QToolBar>

namespace qm {

class CommandSet;

class MainToolbar final : public QToolBar {
    Q_OBJECT
public:
    // Shows the toolbar commands of `commands`, which outlives the toolbar.
    explicit MainToolbar(CommandSet& commands, QWidget* parent = nullptr);

    // FDownPADMakeButton is enabled together with its hint and disabled without it.
    void setForumDownloadEnabled(bool enabled);

private:
    CommandSet& commands_;
};

} // namespace qm
