#include "SettingsPresenter.h"

#include "app/frame/MainCommands.h"
#include "app/frame/PaneToggles.h"
#include "app/frame/WindowStyles.h"

#include "platform/Prompt.h"
#include "session/ListingSession.h"
#include "settings/EnvChoices.h"
#include "settings/SettingsRemoval.h"
#include "settings/ui/TEnvSetForm.h"

#include <QWidget>

namespace qm {

using namespace settings;

SettingsPresenter::SettingsPresenter(Settings& own, Registry& ownRegistry, ListingSession& session,
                                     CommandSet& commands, PaneToggles& panes, WindowStyles& styles, Prompt& prompt,
                                     QWidget& window, SettingsHooks hooks)
    : QObject(&window),
      own_(own),
      ownRegistry_(ownRegistry),
      session_(session),
      panes_(panes),
      styles_(styles),
      prompt_(prompt),
      window_(window),
      hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("SettingsPresenter"));
    commands.bind(Command::OpenSettings, [this] { openSettings(); });
    commands.bind(Command::Uninstall, [this] { uninstall(); });
}

void SettingsPresenter::openSettings()
{
    EnvSetHooks window;
    window.pageSize = [this] { return session_.search().paging().PageSize(); };
    // The field shows the stored width, and the tray takes the number only when the user
    // changed it: docked below the list its height is its own, and an OK that only changed
    // the page size must not resize it or store its height as the width.
    const qint32 storedWidth = own_.read(ArchTrayWidth);
    window.archTrayExtent = [storedWidth] { return storedWidth; };
    window.setFullChangeMode = [this](bool on) { panes_.setFullChangeMode(on); };
    // OK has stored the new "PageOffset" by now; reading it back also renames the page buttons.
    window.setPageSize = [this](qint32) { hooks_.readPageSize(); };
    window.setArchTrayExtent = [this, storedWidth](qint32 size) {
        if (size != storedWidth)
            hooks_.applyArchTrayWidth(size);
    };
    window.applyStyles = [this] { styles_.apply(); };
    TEnvSetForm form(own_, styles_.colors(), styles_.fonts(), std::move(window), prompt_, &window_);
    connect(&form, &TEnvSetForm::helpRequested, this, [this](const QString& topic) { hooks_.showHelp(topic); });
    form.exec();
}

void SettingsPresenter::uninstall()
{
    if (prompt_.alert(BeepKind::Warning, BoxKind::Confirmation,
                      QStringLiteral("クイルマップのレジストリ情報を削除します。よろしいですか"), BoxButtons::OkCancel)
        != BoxAnswer::Ok)
        return;
    if (prompt_.alert(BoxKind::Confirmation,
                      QStringLiteral("本当に削除してよろしいですか。削除後、クイルマップは終了します"),
                      BoxButtons::OkCancel)
        != BoxAnswer::Ok)
        return;
    deleteSettingsStore(ownRegistry_);
    prompt_.alert(BoxKind::Information,
                  QStringLiteral("レジストリ情報を削除しました。ファイルの削除は自分で行ってください"));
    // The usual close; with the key gone, the destruction stores nothing.
    window_.close();
}

} // namespace qm
