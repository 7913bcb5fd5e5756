// The explanation file organizer as a command of the window.
#include "TQmapMain.h"

#include "app/datalist/DataListPresenter.h"

#include "app/frame/MainCommands.h"

#include "core/ExplanationFile.h"
#include "core/ExplanationOrganizer.h"
#include "core/ui/FileTray.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/WaitCursor.h"
#include "session/ListingSession.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace qm {

void TQmapMain::setOrganizerOffered(bool offered) { (*commands_)[Command::OrganizeExplanations]->setEnabled(offered); }

void TQmapMain::organizeExplanations() { tidyExplanationFile(); }

void TQmapMain::tidyExplanationFile()
{
    Prompt& prompt = services_.prompt;
    const QString& listing = session_->context().CurrentLogFile;
    if (listing.isEmpty() || !session_->listingOpen()) {
        prompt.alert(BoxKind::Warning, QStringLiteral("処理するﾌｧｲﾙが読み込まれていません"));
        return;
    }
    // The reader writes the ranges this rewrites.
    if (session_->readerRunning()) {
        prompt.beep(BeepKind::Default);
        return;
    }
    const QString path = ExplanationPathFor(listing);
    const QFileInfo file(path);
    if (!file.isFile()) {
        prompt.alert(BoxKind::Warning, QStringLiteral("処理する説明文ﾌｧｲﾙがありません"));
        return;
    }
    // Blocks the reader has not seen would be lost: a file read only in part, or grown since.
    const std::optional<qint64> sizeRead = session_->explanationSizeRead();
    if (!sizeRead || *sizeRead != file.size()) {
        prompt.alert(BoxKind::Warning,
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
        ranges = organizeExplanationFile(path, session_->table());
    } catch (const CommandError& e) {
        prompt.alert(BoxKind::Error,
                     QStringLiteral("説明文ﾌｧｲﾙの整理に失敗しました。元のﾌｧｲﾙはそのまま残っています。\n") + e.text());
        return;
    }
    applyOrganizedRanges(session_->table(), ranges);
    session_->setExplanationSizeRead(QFileInfo(path).size());
    // The viewer shows the selected record from its new range.
    dataList_->refreshSelection();
    // The run changes nothing on the screen: say what it did.
    setStatusText(0,
                  QStringLiteral("説明文ﾌｧｲﾙを整理しました (説明文 %1件 → %2件)").arg(blocksBefore).arg(ranges.size()));
}

} // namespace qm
