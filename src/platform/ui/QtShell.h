#pragma once
// The desktop's shell through Qt: QDesktopServices::openUrl for files and folders (the
// desktop's default action), QProcess::startDetached with an argument list for programs, and
// the icon theme's icon for a file's type (QFileIconProvider where the theme has none).
#include "platform/Shell.h"

#include <memory>

class QFileIconProvider;

namespace qm {

class QtShell final : public Shell {
public:
    QtShell();
    ~QtShell() override;

    // False for a path that does not exist (nothing is launched) or that the desktop refused.
    bool openFile(const QString& path) override;
    // False for an empty program name or when it could not be started. The arguments reach
    // the program as they are: no shell ever reads them.
    bool startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder = {}) override;
    // False when `folder` is not a folder.
    bool showFolder(const QString& folder) override;
    QIcon fileIcon(const QString& path) override;

private:
    std::unique_ptr<QFileIconProvider> icons_;
};

} // namespace qm
