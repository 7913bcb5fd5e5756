#pragma once
// "環境設定(&E)", the settings dialog as the main window opens it, and "アンインストール(&U)",
// which removes the program's settings store.
#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace qm {

class CommandSet;
class ListingSession;
class PaneToggles;
class Prompt;
class Registry;
class WindowStyles;
namespace settings {
class Settings;
}

// The settings dialog's OK reaches into other features through these; all must be set.
struct SettingsHooks {
    // Reads "PageOffset" again and renames the page buttons (the search's).
    std::function<void()> readPageSize;
    // A new "ArchTrayWidth" for the download tray.
    std::function<void(int)> applyArchTrayWidth;
    // The help at a topic (the dialog's help button).
    std::function<void(const QString&)> showHelp;
};

class SettingsPresenter final : public QObject {
    Q_OBJECT
public:
    // `own` is kept in `ownRegistry`; the parent is `window`, the main window, which the
    // dialog sits on and the uninstall closes.
    SettingsPresenter(settings::Settings& own, Registry& ownRegistry, ListingSession& session, CommandSet& commands,
                      PaneToggles& panes, WindowStyles& styles, Prompt& prompt, QWidget& window, SettingsHooks hooks);

    // Opens the settings dialog modally; its OK changes the window as EnvChoices says.
    void openSettings();
    // Removes the program's settings store after two confirmations, then closes the window.
    void uninstall();

private:
    settings::Settings& own_;
    Registry& ownRegistry_;
    ListingSession& session_;
    PaneToggles& panes_;
    WindowStyles& styles_;
    Prompt& prompt_;
    QWidget& window_;
    SettingsHooks hooks_;
};

} // namespace qm
