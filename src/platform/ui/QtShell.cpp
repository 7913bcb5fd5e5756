#include "QtShell.h"

#include <QDesktopServices>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace qm {

QtShell::QtShell() : icons_(std::make_unique<QFileIconProvider>())
{
    // Outside a desktop session only the bare "hicolor" theme is known, which holds no file
    // type icons; a full theme that is installed stands in for what it lacks.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == u"hicolor") {
        for (const QString& theme : {QStringLiteral("Adwaita"), QStringLiteral("breeze")}) {
            if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("icons/") + theme,
                                        QStandardPaths::LocateDirectory)
                     .isEmpty()) {
                QIcon::setFallbackThemeName(theme);
                break;
            }
        }
    }
}

QtShell::~QtShell() = default;

bool QtShell::openFile(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool QtShell::startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments, workingFolder);
}

bool QtShell::showFolder(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath()));
}

QIcon QtShell::fileIcon(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile()) {
        // By the name's extension first (a download's name may end in a blank), else by content.
        const QMimeDatabase types;
        const QList<QMimeType> byName = types.mimeTypesForFileName(info.fileName().trimmed());
        const QMimeType type = byName.isEmpty() ? types.mimeTypeForFile(info) : byName.front();
        for (const QString& name : {type.iconName(), type.genericIconName()}) {
            const QIcon icon = QIcon::fromTheme(name);
            if (!icon.isNull())
                return icon;
        }
    }
    return icons_->icon(info);
}

} // namespace qm
