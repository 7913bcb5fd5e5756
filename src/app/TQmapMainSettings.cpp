// The settings dialog as the main window opens it, and the uninstall command.
#include "TQmapMain.h"

#include "app/frame/PaneToggles.h"
#include "app/tray/DownloadTrayPresenter.h"

#include "platform/Prompt.h"
#include "session/ListingSession.h"
#include "settings/EnvChoices.h"
#include "settings/SettingsRemoval.h"
#include "settings/ui/TEnvSetForm.h"

namespace qm {

using namespace settings;

void TQmapMain::openSettings()
{
    EnvSetHooks window;
    window.pageSize = [this] { return session_->search().paging().PageSize(); };
    // The field shows the stored width, and the tray takes the number only when the user
    // changed it: docked below the list its height is its own, and an OK that only changed
    // the page size must not resize it or store its height as the width.
    const qint32 storedWidth = own_.read(ArchTrayWidth);
    window.archTrayExtent = [storedWidth] { return storedWidth; };
    window.setFullChangeMode = [this](bool on) { panes_->setFullChangeMode(on); };
    // OK has stored the new "PageOffset" by now; reading it back also renames the page buttons.
    window.setPageSize = [this](qint32) { readPageSize(); };
    window.setArchTrayExtent = [this, storedWidth](qint32 size) {
        if (size != storedWidth)
            tray_->applyArchTrayWidth(size);
    };
    window.applyStyles = [this] { applyStyles(); };
    TEnvSetForm form(own_, windowColors_, windowFonts_, std::move(window), services_.prompt, this);
    connect(&form, &TEnvSetForm::helpRequested, this, [this](const QString& topic) { showHelp(topic); });
    form.exec();
}

void TQmapMain::uninstall()
{
    Prompt& prompt = services_.prompt;
    if (prompt.alert(BeepKind::Warning, BoxKind::Confirmation,
                     QStringLiteral("クイルマップのレジストリ情報を削除します。よろしいですか"), BoxButtons::OkCancel)
        != BoxAnswer::Ok)
        return;
    if (prompt.alert(BoxKind::Confirmation,
                     QStringLiteral("本当に削除してよろしいですか。削除後、クイルマップは終了します"),
                     BoxButtons::OkCancel)
        != BoxAnswer::Ok)
        return;
    deleteSettingsStore(ownRegistry_);
    prompt.alert(BoxKind::Information,
                 QStringLiteral("レジストリ情報を削除しました。ファイルの削除は自分で行ってください"));
    // The usual close; with the key gone, the destruction stores nothing.
    close();
}

} // namespace qm
