// quillmap-sample-archive --out DIR [--size small|large|huge] [--seed N]
// Writes a Tidewire log folder and the manifest tidewire-standin serves it from.
#include "SampleArchive.h"

#include "platform/Errors.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>

#include <cstdio>

// The command line is checked in full before generateArchive runs, so a wrong argument, size or
// seed writes nothing. Success prints one summary line to stdout and returns 0; a refused argument
// or a CommandError prints one line to stderr and returns 2.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a sample Tidewire archive and its tidewire-standin manifest."));
    parser.addHelpOption();
    const QCommandLineOption outOpt(
        QStringLiteral("out"), QStringLiteral("Folder to write (empty or an earlier archive)."), QStringLiteral("DIR"));
    const QCommandLineOption sizeOpt(QStringLiteral("size"), QStringLiteral("small (default), large or huge."),
                                     QStringLiteral("SIZE"), QStringLiteral("small"));
    const QCommandLineOption seedOpt(QStringLiteral("seed"),
                                     QStringLiteral("Seed; the same seed gives the same files."), QStringLiteral("N"),
                                     QStringLiteral("1"));
    parser.addOptions({outOpt, sizeOpt, seedOpt});
    // process() ends the program itself for --help and for options it does not know, so the checks
    // below see only options declared above.
    parser.process(app);

    // Returns the exit code so that a check can report and leave main in one statement.
    const auto fail = [](const QString& text) {
        std::fprintf(stderr, "quillmap-sample-archive: %s\n", text.toLocal8Bit().constData());
        return 2;
    };
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));
    if (!parser.isSet(outOpt) || parser.value(outOpt).isEmpty())
        return fail(QStringLiteral("--out DIR is required (see --help)"));
    const QString sizeText = parser.value(sizeOpt);
    // The lookup is case-sensitive, so "Large" is refused. The contains() check below also keeps
    // sizes.value() from falling back to a default size.
    const QHash<QString, qm::sample::ArchiveSize> sizes{{QStringLiteral("small"), qm::sample::ArchiveSize::Small},
                                                        {QStringLiteral("large"), qm::sample::ArchiveSize::Large},
                                                        {QStringLiteral("huge"), qm::sample::ArchiveSize::Huge}};
    if (!sizes.contains(sizeText))
        return fail(QStringLiteral("--size is small, large or huge, not %1").arg(sizeText));
    bool ok = false;
    // The whole text must be a decimal number that fits 64 bits: "-1", "12a" and
    // 18446744073709551616 clear ok, while 0 is a valid seed.
    const quint64 seed = parser.value(seedOpt).toULongLong(&ok);
    if (!ok)
        return fail(QStringLiteral("--seed needs a non-negative integer"));

    // Started after the checks, so the printed time covers the generation alone.
    QElapsedTimer timer;
    timer.start();
    try {
        const auto s = qm::sample::generateArchive(parser.value(outOpt), sizes.value(sizeText), seed);
        std::printf("%d forums, %d libraries, %d listing logs, %lld listing lines, %d explanation blocks "
                    "(%.1f MB), %d downloaded files, %.1f MB in %.1f s\n",
                    s.forums, s.libraries, s.listingLogs, static_cast<long long>(s.listingLines), s.explanationBlocks,
                    double(s.explanationBytes) / 1e6, s.downloadFiles, double(s.bytes) / 1e6,
                    double(timer.elapsed()) / 1000.0);
    } catch (const qm::CommandError& e) {
        return fail(e.text());
    }
    return 0;
}
