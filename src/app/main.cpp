// Program entry: one instance per user. A second start hands the running one the activation
// message and ends without a window of its own.
#include "BoxDismissal.h"
#include "FirstPaintLog.h"
#include "FolderStandin.h"
#include "QtTranslation.h"
#include "QuillmapApplication.h"
#include "StartWarmup.h"
#include "TQmapMain.h"
#include "TerminationSignals.h"

#include "session/ListingSession.h"

#include "comms/CommsMessages.h"
#include "platform/FileSizeSignal.h"
#include "platform/NamedMutex.h"
#include "platform/Registry.h"
#include "platform/WindowBus.h"
#include "platform/WorkerPool.h"
#include "platform/ui/QtPrompt.h"
#include "platform/ui/QtShell.h"
#include "settings/HelpLocation.h"
#include "settings/WindowStyle.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

namespace {

// The running instance may be busy writing its listing back; it still answers in time.
constexpr int ActivateTimeoutMs = 15000;

int signalRunningInstance()
{
    if (const auto target = qm::WindowBus::findWindow(qm::comms::QuillmapWindowClass)) {
        qm::BusMessage message;
        message.number = qm::comms::ActivateMessage;
        qm::WindowBus::send(*target, message, ActivateTimeoutMs);
    }
    return 0;
}

// A log folder on the command line is served by a stand-in of Quillmap's own unless a Tidewire
// runs; the window then starts on its current library as usual. A folder that cannot be served
// gives the text of the box that says so once the window is up (a start from the desktop has no
// terminal to read).
QString serveFolder(qm::FolderStandin& standin, const QString& dir)
{
    QString error;
    switch (standin.serve(dir, &error)) {
    case qm::FolderStandin::Outcome::Serving: break;
    case qm::FolderStandin::Outcome::TidewireRunning:
        std::fprintf(stderr, "quillmap: Tidewire is running already; using it, not the folder %s\n", qPrintable(dir));
        break;
    case qm::FolderStandin::Outcome::Failed:
        return QStringLiteral("ﾛｸﾞﾌｫﾙﾀﾞ「%1」を開けません。\n%2").arg(QDir::toNativeSeparators(dir), error);
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    qm::StartWarmup startWarmup;
    qm::ignoreFileSizeSignal();
    qm::QuillmapApplication app(argc, argv);
    const auto fontsFinished = qScopeGuard([&] { startWarmup.finish(); }); // before the application goes
    QApplication::setApplicationName(QStringLiteral("Quillmap"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillmap"));
    QTranslator qtJapanese;
    if (!qm::installQtJapanese(qtJapanese))
        std::fprintf(stderr,
                     "quillmap: Qt's Japanese translation (qt6-translations-l10n) is missing; "
                     "standard dialogs stay in English\n");
    qm::WindowsKeyNames keyNames;
    QCoreApplication::installTranslator(&keyNames);

    // The program speaks Japanese: its own help text too, not only the headings Qt translates.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quillmap: Tidewireが記録したライブラリ一覧を読みます"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("この使い方を表示して終了します。"));
    parser.addOption(help);
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("メインウィンドウを表示したら、その画像をPNGで file に書き出して閉じます。"),
        QStringLiteral("file"));
    parser.addOption(screenshot);
    const QCommandLineOption helpFolder(
        QStringLiteral("help-folder"),
        QStringLiteral("ヘルプを読むフォルダを表示して終了します（\":/help\" は組み込みのヘルプ）。"));
    parser.addOption(helpFolder);
    parser.addPositionalArgument(
        QStringLiteral("listing"),
        QStringLiteral("Tidewireがライブラリ一覧を指定しないときに開くライブラリ一覧のログ、"
                       "またはそのまま開くTidewireのログフォルダ（Tidewireが起動していなければ "
                       "tidewire-standin がそのフォルダを提供します）。"));
    parser.process(app);
    if (parser.isSet(help)) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (parser.isSet(helpFolder)) {
        const QString installed = qm::installedHelpFolder(QCoreApplication::applicationDirPath());
        std::printf("%s\n", (installed.isEmpty() ? QStringLiteral(":/help") : installed).toUtf8().constData());
        return 0;
    }

    if (qm::NamedMutex::exists(qm::comms::SingleInstanceMutex))
        return signalRunningInstance();
    qm::NamedMutex instance;
    if (!instance.create(qm::comms::SingleInstanceMutex))
        return signalRunningInstance(); // another start got there first

    qm::settings::registerFontSubstitutions();
    // The window's fonts: the widgets' own first, then the four the settings name.
    startWarmup.run({QApplication::font()}, [] {
        qm::Registry own(qm::comms::QuillmapProduct);
        const qm::settings::Settings settings(own);
        QList<QFont> fonts;
        for (int i = 0; i < qm::settings::SlotCount; ++i)
            fonts.append(qm::settings::fontFromSlot(settings.readSlot(i).font));
        return fonts;
    });

    // Declared before the window: the window still talks to it while it closes.
    qm::FolderStandin folderStandin;
    QStringList arguments = parser.positionalArguments();
    QString folderProblem;
    if (!arguments.isEmpty() && QFileInfo(arguments.first()).isDir())
        folderProblem = serveFolder(folderStandin, arguments.takeFirst());

    qm::QtPrompt prompt;
    qm::QtShell shell;
    qm::WorkerPool workers; // joined after the window has gone
    qm::AppServices services{prompt, shell, workers, QCoreApplication::applicationFilePath(), arguments};
    int result = 0;
    {
        qm::TQmapMain window(services);
        prompt.setParent(&window);
        app.setMainWindow(&window);
        if (parser.isSet(screenshot))
            window.setScreenshotPath(parser.value(screenshot));

        qm::TerminationSignals terminations;
        qm::BoxDismissal dismissal;
        QObject::connect(&terminations, &qm::TerminationSignals::terminationRequested, &window, [&](int) {
            // A box open when the signal comes, or one that its answer brings up, would hold
            // the close up: each takes its Esc answer, and so does every box of the close.
            dismissal.engage();
            // The normal close path: reservations flushed, listing written back (or kept in a
            // recovery file), settings stored.
            window.terminate();
        });
        // Also a window hidden by automatic browsing ends the program.
        QObject::connect(&window, &qm::TQmapMain::terminationDone, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        QObject::connect(&window, &qm::TQmapMain::autoBrowseEnded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        qm::logFirstPaintWithRows(); // for the start-up benchmark, when it asks
        window.show();
        if (!folderProblem.isEmpty()) {
            QTimer::singleShot(0, &window, [&] {
                std::fprintf(stderr, "quillmap: %s\n", qPrintable(QString(folderProblem).replace(u'\n', u' ')));
                window.session().runCommand([&] { prompt.alert(qm::BoxKind::Warning, folderProblem); });
            });
        }
        result = QApplication::exec();
        app.setMainWindow(nullptr);
        prompt.setParent(nullptr);
    }
    instance.close();
    return result;
}
