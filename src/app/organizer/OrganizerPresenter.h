#pragma once
// The explanation file organizer as a command of the window: it rewrites the open listing's
// explanation file to one block per listed record (core/ExplanationOrganizer.h), once the reader
// has read the file to the end and it has not changed since (session/OrganizerCheck.h).
#include <QObject>
#include <functional>

namespace qm {

class CommandSet;
class ListingSession;
class Prompt;
class StatusPanels;

class OrganizerPresenter final : public QObject {
    Q_OBJECT
public:
    // Binds the organizer's command, offered from the first reader's end. `refreshSelection`
    // shows the list's selection again (the viewer reads the new ranges).
    OrganizerPresenter(QObject& window, ListingSession& session, CommandSet& commands, StatusPanels& status,
                       Prompt& prompt, std::function<void()> refreshSelection);

    // Offered while no reader runs: the window forwards the reader's start and end.
    void setOrganizerOffered(bool offered);
    // The organizer's run; a refusal shows its box (a running reader beeps).
    void tidyExplanationFile();

private:
    ListingSession& session_;
    CommandSet& commands_;
    StatusPanels& status_;
    Prompt& prompt_;
    std::function<void()> refreshSelection_;
};

} // namespace qm
