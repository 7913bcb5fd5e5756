#include "HelpPresenter.h"

#include "app/frame/MainCommands.h"

#include "settings/HelpLocation.h"
#include "settings/ui/HelpWindow.h"
#include "settings/ui/TAboutForm.h"

#include <QApplication>
#include <QFileInfo>

namespace qm {

namespace {

const QString VersionText = QStringLiteral("2.01");

} // namespace

HelpPresenter::HelpPresenter(CommandSet& commands, QWidget& window, QString programPath)
    : QObject(&window),
      window_(window),
      programPath_(std::move(programPath))
{
    setObjectName(QStringLiteral("HelpPresenter"));
    commands.bind(Command::ShowHelp, [this] { showHelp(); });
    commands.bind(Command::ShowVersion, [this] { showVersion(); });
}

void HelpPresenter::showHelp(const QString& topic)
{
    const QUrl base = helpBaseUrl(QFileInfo(programPath_).absolutePath());
    // A modal dialog blocks every window but its own: help asked for from one is a window of
    // that dialog, and goes with it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &window_) {
        auto* help = modal->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
        if (!help)
            help = new HelpWindow(base, modal);
        help->showTopic(topic);
        return;
    }
    if (!helpWindow_)
        helpWindow_ = new HelpWindow(base, &window_);
    helpWindow_->showTopic(topic);
}

void HelpPresenter::showVersion()
{
    TAboutForm about(&window_);
    about.setVersion(VersionText);
    about.exec();
}

} // namespace qm
