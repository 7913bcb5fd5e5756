/*
 * Finds the help pages and builds the address of a topic in them. helpBaseUrl prefers the folder
 * that installedHelpFolder confirms and otherwise names the compiled-in one; helpTopicUrl resolves
 * a page against either base in the same way.
 */
#include "HelpLocation.h"

#include <QDir>
#include <QFileInfo>

#ifndef QM_HELP_RELATIVE_DIR
#error "QM_HELP_RELATIVE_DIR (the install folder of the help, relative to the programs') comes from data/CMakeLists.txt"
#endif

namespace qm {

namespace {

struct TopicPage {
    const char* topic;
    const char* page;
};

// The topics that dialogs open; each is an anchor of its page.
constexpr TopicPage TopicPages[] = {
    {"SetEnv", "settings.html"},
    {"SearchDialog", "search.html"},
};

} // namespace

QString installedHelpFolder(const QString& programDir)
{
    if (programDir.isEmpty())
        return {};
    const QString folder = QDir::cleanPath(programDir + QStringLiteral("/") + QStringLiteral(QM_HELP_RELATIVE_DIR));
    if (!QFileInfo(folder + QStringLiteral("/") + QLatin1String(HelpContentsPage)).isFile())
        return {};
    return folder;
}

QUrl helpBaseUrl(const QString& programDir)
{
    const QString installed = installedHelpFolder(programDir);
    if (installed.isEmpty())
        return QUrl(QStringLiteral("qrc:/help/"));
    // The closing slash matters: resolved() replaces whatever follows the last slash, so without
    // it the page would be looked for beside the folder.
    return QUrl::fromLocalFile(installed + QStringLiteral("/"));
}

QUrl helpTopicUrl(const QUrl& base, const QString& topic)
{
    for (const TopicPage& t : TopicPages) {
        if (topic == QLatin1String(t.topic)) {
            // SetEnv, for instance, becomes settings.html#SetEnv under the base.
            QUrl url = base.resolved(QUrl(QLatin1String(t.page)));
            url.setFragment(topic);
            return url;
        }
    }
    return base.resolved(QUrl(QLatin1String(HelpContentsPage)));
}

} // namespace qm
