// Installing: cmake --install into a scratch prefix puts the programs, the help, the desktop
// entry, the icons, the metainfo and the manual page where the desktop and the program look
// for them, and they pass the desktop's validators; the Debian package depends on every
// library the programs link. The validators and the package tools come with scripts/packages.sh;
// without them the test is skipped.
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace qm {
namespace {

// Both tests drive real command-line tools through a common helper and judge them by exit code and
// captured output. One installs the build tree into a folder in the sandbox, then inspects the
// files there and starts the installed programs. The other packs the same tree into a .deb and
// compares its dependency list with the shared libraries the programs name, mapping each library
// to its owning package by way of ldd and dpkg. Both need a finished build, because they install
// or pack what the build folder already holds.
const QString AppId = QStringLiteral("org.orrin.Quillmap");

struct Outcome {
    // Stays -1 unless the program ended normally, so a check against 0 also catches a program that
    // did not start, crashed or ran out of time.
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Blocks until the program ends. Arguments go to it as a list with no shell between, so paths with
// spaces need no quoting.
Outcome run(const QString& program, const QStringList& args,
            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Outcome r;
    // False after four minutes, but also at once when the program could not be started. The second
    // wait lets the killed process be reaped before QProcess is destroyed. Output is not collected
    // on this path, so a failure message built from it is empty.
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    // exitCode() means something only after a normal exit; a crash becomes -1 while its output is
    // kept for the message.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// cleanPath resolves the ".." in the text of the path: /b/bin/.. becomes /b.
QString buildDir() { return QDir::cleanPath(QStringLiteral(QM_BIN_DIR "/..")); }

// Width and height from a PNG's header.
QSize pngSize(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // 24 bytes reach just far enough: 8 of signature, 4 of chunk length, 4 of chunk type, then
    // width at 16 and height at 20. A missing, short or foreign file yields the invalid QSize(-1,
    // -1), which equals no real icon size.
    const QByteArray head = f.read(24);
    if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n"))
        return {};
    // PNG numbers are big-endian: 00 00 00 30 gives 48. The quint8 casts matter where char is
    // signed, since a byte of 0x80 or more would otherwise widen to a negative number and spoil
    // the other bits.
    const auto be32 = [&](int at) {
        return int((quint8(head[at]) << 24) | (quint8(head[at + 1]) << 16) | (quint8(head[at + 2]) << 8)
                   | quint8(head[at + 3]));
    };
    return {be32(16), be32(20)};
}

// The Debian package that holds the library a program resolves `name` to.
QString packageOfLibrary(const QString& program, const QString& name)
{
    const Outcome ldd = run(QStringLiteral("ldd"), {program});
    // "libc.so.6 => /lib/…/libc.so.6 (…)"; the system loader has no arrow: "/lib64/ld-linux….so.2 (…)".
    const QString escaped = QRegularExpression::escape(name);
    // The name is escaped because library names hold pattern characters, such as the dots and
    // pluses of libstdc++.so.6. MultilineOption lets ^ match at each line of the output. A "=> not
    // found" line does not match, as a single word must stand between the arrow and the
    // parenthesis.
    const QRegularExpression line(QStringLiteral("^\\s*(?:%1 => (\\S+)|(/\\S*/%1) \\()").arg(escaped),
                                  QRegularExpression::MultilineOption);
    const auto m = line.match(QString::fromLocal8Bit(ldd.out));
    if (!m.hasMatch())
        return {};
    // Just one of the two groups is filled: the first for a line with an arrow, the second for the
    // loader.
    const QString path = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    // With a merged /usr the loader may name either spelling; the package database one of them.
    for (const QString& candidate :
         {path, path.startsWith(QStringLiteral("/lib")) ? QStringLiteral("/usr") + path : path.mid(4)}) {
        // For /lib/x/libc.so.6 the second try is /usr/lib/x/libc.so.6; for /usr/lib/x/libc.so.6,
        // mid(4) drops "/usr" and gives /lib/x/libc.so.6. dpkg -S exits non-zero when no package
        // owns the spelling, and the loop goes on.
        const Outcome owner = run(QStringLiteral("dpkg"), {QStringLiteral("-S"), candidate});
        // "libc6:amd64: /lib/x/libc.so.6" is cut at its first colon to "libc6", which drops the
        // architecture too.
        if (owner.code == 0)
            return QString::fromLocal8Bit(owner.out).section(u':', 0, 0).trimmed();
    }
    return {};
}

TEST(Install, AScratchPrefixGetsEverythingTheDesktopAndTheProgramLookFor)
{
    for (const char* tool : {"cmake", "desktop-file-validate", "appstreamcli"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << "needs " << tool << " (scripts/packages.sh installs it)";
    }
    const QString prefix = test::sandboxDir() + QStringLiteral("/prefix");
    // --prefix overrides the prefix the build was configured with.
    const Outcome install =
        run(QStringLiteral("cmake"), {QStringLiteral("--install"), buildDir(), QStringLiteral("--prefix"), prefix});
    ASSERT_EQ(install.code, 0) << install.err.toStdString();

    for (const char* program : {"quillmap", "quillmap-find", "tidewire-standin"}) {
        const QFileInfo installed(prefix + QStringLiteral("/bin/") + QLatin1String(program));
        EXPECT_TRUE(installed.isFile() && installed.isExecutable()) << program;
    }
    const QString share = prefix + QStringLiteral("/share");
    // Every page of the help, and nothing else.
    const QStringList pages = QDir(QStringLiteral(QM_FIXTURE_DIR "/../../data/help")).entryList(QDir::Files);
    // Guards the comparison that follows: two missing folders would both list as empty and so be
    // equal.
    EXPECT_TRUE(pages.contains(QStringLiteral("index.html")));
    EXPECT_EQ(QDir(share + QStringLiteral("/quillmap/help")).entryList(QDir::Files), pages);
    EXPECT_TRUE(
        QFileInfo::exists(share + QStringLiteral("/icons/hicolor/scalable/apps/") + AppId + QStringLiteral(".svg")));
    EXPECT_EQ(pngSize(share + QStringLiteral("/icons/hicolor/48x48/apps/") + AppId + QStringLiteral(".png")),
              QSize(48, 48));
    EXPECT_TRUE(
        test::readWholeFile(share + QStringLiteral("/man/man1/quillmap-find.1")).startsWith(".TH QUILLMAP-FIND 1"));
    const QString jaPage =
        QString::fromUtf8(test::readWholeFile(share + QStringLiteral("/man/ja/man1/quillmap-find.1")));
    EXPECT_TRUE(jaPage.startsWith(QStringLiteral(".TH QUILLMAP-FIND 1"))) << jaPage.left(200).toStdString();
    EXPECT_TRUE(jaPage.contains(QStringLiteral(".SH 名前"))) << jaPage.left(400).toStdString();
    for (const char* completion :
         {"/bash-completion/completions/quillmap-find", "/zsh/vendor-completions/_quillmap-find",
          "/fish/vendor_completions.d/quillmap-find.fish"})
        EXPECT_TRUE(test::readWholeFile(share + QLatin1String(completion)).contains("within")) << completion;
    // The installed tool finds its installed translation.
    QProcessEnvironment japanese = QProcessEnvironment::systemEnvironment();
    // These take precedence over LANG, so a value inherited from the caller's environment could
    // hide the Japanese set below.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        japanese.remove(QLatin1String(name));
    japanese.insert(QStringLiteral("LANG"), QStringLiteral("ja_JP.UTF-8"));
    const Outcome findHelp = run(prefix + QStringLiteral("/bin/quillmap-find"), {QStringLiteral("--help")}, japanese);
    EXPECT_EQ(findHelp.code, 0);
    EXPECT_TRUE(QString::fromUtf8(findHelp.out).startsWith(QStringLiteral("使い方:")))
        << findHelp.out.left(200).toStdString();

    const QString desktop = share + QStringLiteral("/applications/") + AppId + QStringLiteral(".desktop");
    const Outcome desktopCheck = run(QStringLiteral("desktop-file-validate"), {desktop});
    EXPECT_EQ(desktopCheck.code, 0);
    // The validator can print hints and warnings and still exit with 0, so the exit code alone is
    // not enough.
    EXPECT_EQ(desktopCheck.out + desktopCheck.err, QByteArray()) << "not even a hint";
    const QByteArray entry = test::readWholeFile(desktop);
    // The newlines on both sides make this match the whole line, with nothing before or after it.
    EXPECT_TRUE(entry.contains("\nExec=quillmap %f\n"));
    EXPECT_TRUE(entry.contains("\nIcon=" + AppId.toLatin1() + "\n"));

    const QString metainfo = share + QStringLiteral("/metainfo/") + AppId + QStringLiteral(".metainfo.xml");
    const Outcome metaCheck =
        run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
    EXPECT_EQ(metaCheck.code, 0) << metaCheck.out.toStdString();
    // The tree as a whole: the metainfo's launchable is the installed desktop entry.
    const Outcome treeCheck =
        run(QStringLiteral("appstreamcli"), {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), prefix});
    EXPECT_EQ(treeCheck.code, 0) << treeCheck.out.toStdString();

    // The installed program reads the installed help; the one in the build folder its own copy.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Outcome installedHelp = run(prefix + QStringLiteral("/bin/quillmap"), {QStringLiteral("--help-folder")}, env);
    EXPECT_EQ(installedHelp.code, 0);
    EXPECT_EQ(QString::fromUtf8(installedHelp.out.trimmed()), share + QStringLiteral("/quillmap/help"));
    const Outcome builtHelp =
        run(test::programPath(QStringLiteral("quillmap")), {QStringLiteral("--help-folder")}, env);
    // A path starting with ":/" lies in Qt's resource system, inside the program, not on disk.
    EXPECT_EQ(builtHelp.out.trimmed(), ":/help");
}

TEST(Install, TheDebianPackageDependsOnEveryLibraryTheProgramsLink)
{
    for (const char* tool : {"cpack", "dpkg-deb", "readelf", "ldd"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << "needs " << tool;
    }
    const QString out = test::sandboxDir() + QStringLiteral("/deb");
    const Outcome pack = run(QStringLiteral("cpack"),
                             {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                              buildDir() + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), out});
    ASSERT_EQ(pack.code, 0) << pack.out.toStdString() << pack.err.toStdString();
    const QStringList debs = QDir(out).entryList({QStringLiteral("quillmap_*.deb")}, QDir::Files);
    ASSERT_EQ(debs.size(), 1);
    const QString deb = out + QStringLiteral("/") + debs.first();

    const Outcome contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb});
    for (const char* file :
         {"./usr/bin/quillmap", "./usr/bin/quillmap-find", "./usr/bin/tidewire-standin",
          "./usr/share/quillmap/help/index.html", "./usr/share/applications/org.orrin.Quillmap.desktop",
          "./usr/share/man/ja/man1/quillmap-find.1", "./usr/share/quillmap/translations/quillmap-find_ja.qm",
          "./usr/share/bash-completion/completions/quillmap-find", "./usr/share/zsh/vendor-completions/_quillmap-find",
          "./usr/share/fish/vendor_completions.d/quillmap-find.fish"})
        EXPECT_TRUE(contents.out.contains(file)) << file;

    const Outcome fields = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Depends")});
    QStringList depends;
    // " libc6 (>= 2.34)" becomes "libc6": trimmed, then cut at the first space. Of alternatives
    // written "a | b" only "a" is kept.
    for (const QString& d : QString::fromUtf8(fields.out).split(u',', Qt::SkipEmptyParts))
        depends.append(d.trimmed().section(u' ', 0, 0));
    EXPECT_TRUE(depends.contains(QStringLiteral("fonts-ipafont-gothic")));
    EXPECT_TRUE(depends.contains(QStringLiteral("qt6-translations-l10n"))) << "the standard dialogs in Japanese";

    int libraries = 0;
    for (const char* name : {"quillmap", "quillmap-find", "tidewire-standin"}) {
        const QString program = test::programPath(QString::fromLatin1(name));
        const Outcome dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-d"), program});
        // Captures the name in brackets: "(NEEDED) Shared library: [libc.so.6]" gives libc.so.6.
        // These entries are the direct dependencies; what those libraries need in turn is not
        // listed.
        const QRegularExpression needed(QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"));
        for (auto m = needed.globalMatch(QString::fromLocal8Bit(dynamic.out)); m.hasNext();) {
            const QString library = m.next().captured(1);
            // The sanitizer runtimes belong to the test build, not to what is shipped.
            if (library.startsWith(QStringLiteral("libasan")) || library.startsWith(QStringLiteral("libubsan"))
                || library.startsWith(QStringLiteral("libtsan")))
                continue;
            const QString package = packageOfLibrary(program, library);
            ++libraries;
            EXPECT_TRUE(depends.contains(package.section(u':', 0, 0)))
                << name << " links " << library.toStdString() << " from " << package.toStdString();
        }
    }
    // If readelf printed nothing usable, the loop would have checked nothing and passed; the count
    // rules that out.
    EXPECT_GT(libraries, 0);
}

} // namespace
} // namespace qm
