#include "OrganizerPresenter.h"

#include "app/frame/MainCommands.h"
#include "app/frame/StatusPanels.h"

#include "core/ExplanationOrganizer.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/WaitCursor.h"
#include "session/ListingSession.h"
#include "session/OrganizerCheck.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace qm {

OrganizerPresenter::OrganizerPresenter(QObject& window, ListingSession& session, CommandSet& commands,
                                       StatusPanels& status, Prompt& prompt, std::function<void()> refreshSelection)
    : QObject(&window),
      session_(session),
      commands_(commands),
      status_(status),
      prompt_(prompt),
      refreshSelection_(std::move(refreshSelection))
{
    setObjectName(QStringLiteral("OrganizerPresenter"));
    commands_.bind(Command::OrganizeExplanations, [this] { tidyExplanationFile(); });
    setOrganizerOffered(false); // until a reader has finished
}

void OrganizerPresenter::setOrganizerOffered(bool offered)
{
    commands_[Command::OrganizeExplanations]->setEnabled(offered);
}

void OrganizerPresenter::tidyExplanationFile()
{
    const OrganizeFacts facts = organizeFacts(session_);
    const QString& path = facts.explanationPath;
    switch (organizeRefusal(facts)) {
    case OrganizeRefusal::None: break;
    case OrganizeRefusal::NoListing:
        prompt_.alert(BoxKind::Warning, QStringLiteral("処理するﾌｧｲﾙが読み込まれていません"));
        return;
    case OrganizeRefusal::ReaderRunning: prompt_.beep(BeepKind::Default); return;
    case OrganizeRefusal::NoExplanationFile:
        prompt_.alert(BoxKind::Warning, QStringLiteral("処理する説明文ﾌｧｲﾙがありません"));
        return;
    case OrganizeRefusal::ChangedSinceRead:
        prompt_.alert(BoxKind::Warning,
                      QStringLiteral("説明文ﾌｧｲﾙ「%1」は読み込んだ後に変更されたか、最後まで読み込めなかったため、"
                                     "整理しません。ﾗｲﾌﾞﾗﾘを開き直してから整理してください")
                          .arg(QDir::toNativeSeparators(path)));
        return;
    }

    WaitCursor wait;
    std::vector<OrganizedRange> ranges;
    int blocksBefore = 0;
    try {
        blocksBefore = countExplanationBlocks(path);
        ranges = organizeExplanationFile(path, session_.table());
    } catch (const CommandError& e) {
        prompt_.alert(BoxKind::Error,
                      QStringLiteral("説明文ﾌｧｲﾙの整理に失敗しました。元のﾌｧｲﾙはそのまま残っています。\n") + e.text());
        return;
    }
    applyOrganizedRanges(session_.table(), ranges);
    session_.setExplanationSizeRead(QFileInfo(path).size());
    // The viewer shows the selected record from its new range.
    refreshSelection_();
    // The run changes nothing on the screen: say what it did.
    status_.setText(
        0, QStringLiteral("説明文ﾌｧｲﾙを整理しました (説明文 %1件 → %2件)").arg(blocksBefore).arg(ranges.size()));
}

} // namespace qm
