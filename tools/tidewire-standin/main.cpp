// tidewire-standin: plays Tidewire for Quillmap over the window bus and the settings store.
//   tidewire-standin --manifest FILE [--record FILE|-] [--browse NAMES]   serve until SIGTERM/SIGINT
//   tidewire-standin --folder DIR [--import-reg FILE] [--record ...] [--browse ...]   the same
//                    for a log folder as it is (--write-manifest FILE: write what it built, end)
//   tidewire-standin --control COMMAND [--control ...]   change what a running one serves
// See README.md for the manifest, the control commands and the record.
#include "FolderSource.h"
#include "Manifest.h"
#include "ManifestText.h"
#include "MessageRecord.h"
#include "StandinServer.h"

#include "comms/CommsMessages.h"
#include "platform/Cp932.h"
#include "platform/Errors.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Exit codes.
constexpr int ExitOk = 0;
constexpr int ExitControlFailed = 1;
// Besides bad arguments, this code stands for everything that stops the program before it serves:
// an unreadable manifest, a record that cannot be opened, a failed start or a rejected --browse.
constexpr int ExitUsage = 2;
// Returned both when no window is found and when a found window gives no answer to a command.
constexpr int ExitNoStandin = 3;

// A control command may make the stand-in send to another window that opens a listing first.
constexpr int ControlClientTimeoutMs = 15000;

// Carries signal numbers from onSignal, which writes to [1], to the notifier in runServer, which
// reads [0]. Both ends are -1 until runServer creates the pair, so the handlers may only be
// installed after that.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where Qt calls, allocation and stdio are not allowed, so it only passes
// the signal number on as one byte with write(). The real work happens later in the event loop.
extern "C" void onSignal(int sig)
{
    const unsigned char b = static_cast<unsigned char>(sig);
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &b, 1);
}

// Takes progress messages as well as errors, which keeps stdout free for control answers and for a
// record sent to "-".
void printError(const QString& text) { std::fprintf(stderr, "tidewire-standin: %s\n", text.toLocal8Bit().constData()); }

// Sends the commands in the order given, one message each. A command answered with a failure does
// not stop the later ones: if the second of three fails, the third is still sent and the exit code
// is 1. A command that cannot be encoded or gets no answer ends the run at once, and the commands
// before it stay applied.
int runControl(const QStringList& commands)
{
    const auto target = qm::WindowBus::findWindow(qm::comms::TidewireWindowClass);
    if (!target) {
        printError(QStringLiteral("no %1 is running").arg(qm::comms::TidewireWindowClass));
        return ExitNoStandin;
    }
    int rc = ExitOk;
    for (const QString& command : commands) {
        qm::BusMessage m;
        m.number = qm::comms::StandinControl;
        bool ok = true;
        // The limit counts encoded bytes, not characters: 127 double-byte characters make 254
        // bytes and fit, 128 make 256 and are refused. A command that CP932 cannot express is
        // refused too instead of being sent altered.
        m.text = qm::cp932::fromUnicode(command, &ok);
        if (!ok || m.text->size() > qm::MaxAtomText) {
            printError(QStringLiteral("command does not fit in 254 bytes of CP932: %1").arg(command));
            return ExitUsage;
        }
        const auto answer = qm::WindowBus::send(*target, m, ControlClientTimeoutMs);
        if (!answer) {
            printError(QStringLiteral("no answer to: %1").arg(command));
            return ExitNoStandin;
        }
        const QString text = qm::cp932::toUnicode(answer->text);
        if (answer->result != qm::standin::ControlDone) {
            printError(text);
            rc = ExitControlFailed;
        } else {
            std::printf("%s\n", text.toUtf8().constData());
        }
    }
    std::fflush(stdout);
    return rc;
}

// What the stand-in serves: a manifest file, or a log folder read as it is.
struct Source {
    // main fills either manifestPath or folder, never both, and an empty folder is what marks the
    // manifest case. regFile goes only with folder and is empty when --import-reg was not given.
    QString manifestPath;
    QString folder;
    QString regFile;

    QString label() const { return folder.isEmpty() ? manifestPath : folder; }
    // Reads the manifest, or scans the folder and names what it passed over; throws
    // ManifestError.
    qm::standin::Manifest build() const
    {
        if (folder.isEmpty())
            return qm::standin::readManifest(manifestPath);
        // Problems are reported but do not fail the build; the manifest is still returned. As a
        // reload in folder mode calls build() again, they are printed again each time.
        QStringList problems;
        qm::standin::Manifest m = qm::standin::folderManifest(folder, regFile, problems);
        for (const QString& p : problems)
            printError(p);
        return m;
    }
};

// Builds the manifest into `manifest`; false once what is wrong with it has been said.
bool buildOrSay(const Source& source, qm::standin::Manifest& manifest)
{
    // The assignment happens only after build() has returned, so a ManifestError leaves `manifest`
    // as it was. Other exception types are not caught here.
    try {
        manifest = source.build();
        return true;
    } catch (const qm::standin::ManifestError& e) {
        printError(e.text());
        return false;
    }
}

int writeManifest(const Source& source, const QString& path)
{
    // Checked before the folder is scanned or the output opened, so a refused path costs nothing
    // and touches nothing.
    if (qm::standin::isInsideFolder(path, source.folder)) {
        printError(
            QStringLiteral("%1 is inside the log folder, which is never written; choose another place").arg(path));
        return ExitUsage;
    }
    qm::standin::Manifest manifest;
    if (!buildOrSay(source, manifest))
        return ExitUsage;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // on the way leaves an existing manifest intact.
    QSaveFile f(path);
    // Both values go into one arg() call, which fills the places in a single pass; a folder name
    // that itself contains "%2" is therefore not replaced by the path.
    const QByteArray text =
        qm::standin::manifestText(manifest,
                                  QStringLiteral("tidewire-standin manifest built from the log folder %1\n"
                                                 "Serve it with: tidewire-standin --manifest %2")
                                      .arg(source.folder, path));
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit()) {
        printError(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
        return ExitUsage;
    }
    printError(QStringLiteral("manifest written to %1").arg(path));
    return ExitOk;
}

int runServer(const Source& source, const QString& recordPath, const QString& walk)
{
    qm::standin::Manifest manifest;
    if (!buildOrSay(source, manifest))
        return ExitUsage;
    // Declared before the server, which keeps a reference to the record, so that it is destroyed
    // after it. The pointer lets construction sit inside the try block while the object lives on.
    std::unique_ptr<qm::standin::MessageRecord> record;
    try {
        record = std::make_unique<qm::standin::MessageRecord>(recordPath);
    } catch (const qm::FileError& e) {
        printError(e.text());
        return ExitUsage;
    }

    // Must come before sigaction, as the handler writes to this pair. A signal that arrives before
    // the event loop runs waits in the socket as a byte and is handled once exec() starts.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        printError(QStringLiteral("cannot set up signal handling"));
        return ExitUsage;
    }
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // Lets restartable system calls interrupted by a signal carry on instead of failing with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);

    qm::standin::StandinServer server(std::move(manifest), *record);
    // The lambda holds its own copy of source, since the server keeps it for later reloads. With a
    // manifest file no source is set, and reload rereads the file.
    if (!source.folder.isEmpty())
        server.setSource([source] { return source.build(); });
    QString error;
    if (!server.start(&error)) {
        printError(error);
        return ExitUsage;
    }
    // Takes the same path as a control message: --browse "A|B" becomes the command "browse=A|B".
    // It comes after start(), so a rejected walk has to stop the server again before leaving.
    if (!walk.isEmpty()) {
        const qm::BusAnswer started = server.control(QStringLiteral("browse=") + walk);
        if (started.result != qm::standin::ControlDone) {
            printError(qm::cp932::toUnicode(started.text));
            server.stop();
            return ExitUsage;
        }
    }
    // Queued, so that exit() runs from the event loop after the code that emitted the signal has
    // returned, which leaves the command that asked for the end free to return its answer.
    QObject::connect(
        &server, &qm::standin::StandinServer::quitRequested, qApp, [] { QCoreApplication::exit(ExitOk); },
        Qt::QueuedConnection);

    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, qApp, [&server, &source] {
        unsigned char sig = 0;
        // Reads one signal per activation; the notifier fires again while bytes remain. SIGHUP
        // followed by SIGTERM thus reloads first and then ends.
        if (::read(signalPipe[0], &sig, 1) != 1)
            return;
        // SIGHUP reloads and keeps serving, even when the reload fails. SIGTERM and SIGINT fall
        // through to a normal end with exit code 0.
        if (sig == SIGHUP) {
            QString reloadError;
            if (server.reload(&reloadError))
                printError(source.folder.isEmpty() ? QStringLiteral("manifest reread")
                                                   : QStringLiteral("log folder read again"));
            else
                printError(QStringLiteral("manifest not reread: %1").arg(reloadError));
            return;
        }
        QCoreApplication::exit(ExitOk);
    });

    printError(QStringLiteral("serving %1 as %2 (pid %3)")
                   .arg(source.label(), qm::comms::TidewireWindowClass)
                   .arg(QCoreApplication::applicationPid()));
    const int rc = QCoreApplication::exec();
    server.stop();
    return rc;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tidewire-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Plays Tidewire for Quillmap from a manifest, or from a log folder as it is."));
    parser.addHelpOption();
    const QCommandLineOption manifestOpt(QStringLiteral("manifest"), QStringLiteral("Manifest to serve."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption recordOpt(QStringLiteral("record"),
                                       QStringLiteral("Record every received message to FILE (- for stdout)."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption browseOpt(
        QStringLiteral("browse"),
        QStringLiteral("Start automatic browsing through these presets at once (NAME|NAME|...)."),
        QStringLiteral("NAMES"));
    const QCommandLineOption controlOpt(QStringLiteral("control"),
                                        QStringLiteral("Send a control command to the running stand-in."),
                                        QStringLiteral("COMMAND"));
    const QCommandLineOption folderOpt(QStringLiteral("folder"),
                                       QStringLiteral("Serve a Tidewire log folder as it is, without a manifest."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption regOpt(QStringLiteral("import-reg"),
                                    QStringLiteral("With --folder: take the forum tree and the Env settings from "
                                                   "Tidewire's settings exported by the registry editor (.reg)."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption writeOpt(
        QStringLiteral("write-manifest"),
        QStringLiteral("With --folder: write the manifest built from the folder to FILE and end."),
        QStringLiteral("FILE"));
    parser.addOptions({manifestOpt, folderOpt, regOpt, writeOpt, recordOpt, browseOpt, controlOpt});
    // parse() is used rather than process(), which would end the program itself with code 1 on an
    // error, the code that means a failed control command here. It also leaves --help to be
    // handled below.
    if (!parser.parse(QCoreApplication::arguments())) {
        printError(parser.errorText());
        return ExitUsage;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(ExitOk);
    if (!parser.positionalArguments().isEmpty()) {
        printError(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));
        return ExitUsage;
    }
    if (parser.isSet(controlOpt)) {
        if (parser.isSet(manifestOpt) || parser.isSet(recordOpt) || parser.isSet(browseOpt) || parser.isSet(folderOpt)
            || parser.isSet(regOpt) || parser.isSet(writeOpt)) {
            printError(QStringLiteral("--control does not go with --manifest, --folder, --record or --browse"));
            return ExitUsage;
        }
        return runControl(parser.values(controlOpt));
    }
    // Equal values mean that both options or neither were given, so this one test rejects both
    // cases.
    if (parser.isSet(manifestOpt) == parser.isSet(folderOpt)) {
        printError(QStringLiteral("either --manifest FILE or --folder DIR is required (see --help)"));
        return ExitUsage;
    }
    Source source;
    if (parser.isSet(manifestOpt)) {
        if (parser.isSet(regOpt) || parser.isSet(writeOpt)) {
            printError(QStringLiteral("--import-reg and --write-manifest go with --folder"));
            return ExitUsage;
        }
        source.manifestPath = parser.value(manifestOpt);
    } else {
        const QFileInfo dir(parser.value(folderOpt));
        if (!dir.isDir()) {
            printError(QStringLiteral("%1 is not a folder").arg(parser.value(folderOpt)));
            return ExitUsage;
        }
        // Made absolute so that later rescans, the inside-the-folder check and the text in a
        // written manifest do not depend on the working directory.
        source.folder = dir.absoluteFilePath();
        source.regFile = parser.value(regOpt);
        if (parser.isSet(writeOpt)) {
            if (parser.isSet(recordOpt) || parser.isSet(browseOpt)) {
                printError(QStringLiteral("--write-manifest does not go with --record or --browse"));
                return ExitUsage;
            }
            return writeManifest(source, parser.value(writeOpt));
        }
    }
    // Options that were not given arrive as empty strings; runServer takes an empty walk as no
    // browsing at start.
    return runServer(source, parser.value(recordOpt), parser.value(browseOpt));
}
