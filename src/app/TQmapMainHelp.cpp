// The main window's help and version commands.
#include "TQmapMain.h"

#include "settings/HelpLocation.h"
#include "settings/ui/HelpWindow.h"
#include "settings/ui/TAboutForm.h"

#include <QApplication>
#include <QFileInfo>

namespace qm {

namespace {

const QString VersionText = QStringLiteral("2.01");

} // namespace

void TQmapMain::showHelp(const QString& topic)
{
    // The help installed beside the running program, else the copy compiled into it.
    const QUrl base = helpBaseUrl(QFileInfo(services_.programPath).absolutePath());
    // A modal dialog blocks every window but its own: help asked for from one is a window of
    // that dialog, and goes with it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        auto* help = modal->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
        if (!help)
            help = new HelpWindow(base, modal);
        help->showTopic(topic);
        return;
    }
    if (!helpWindow_)
        helpWindow_ = new HelpWindow(base, this);
    helpWindow_->showTopic(topic);
}

void TQmapMain::showHelpContents() { showHelp(); }

void TQmapMain::showVersion()
{
    TAboutForm about(this);
    about.setVersion(VersionText);
    about.exec();
}

} // namespace qm
