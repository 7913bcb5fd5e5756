// The main window's help and version commands.
#include "TQmapMain.h"

#include "settings/HelpLocation.h"
#include "settings/ui/HelpWindow.h"
#include "settings/ui/TAboutForm.h"

#include <QFileInfo>

namespace qm {

namespace {

const QString VersionText = QStringLiteral("2.01");

} // namespace

void TQmapMain::showHelp(const QString& topic)
{
    if (!helpWindow_) {
        // The help installed beside the running program, else the copy compiled into it.
        const QString programDir = QFileInfo(services_.programPath).absolutePath();
        helpWindow_ = new HelpWindow(helpBaseUrl(programDir), this);
    }
    helpWindow_->showTopic(topic);
}

void TQmapMain::Help2Click() { showHelp(); }

void TQmapMain::About1Click()
{
    TAboutForm about(this);
    about.setVersion(VersionText);
    about.exec();
}

} // namespace qm
