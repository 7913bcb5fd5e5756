// tidewire-standin answers every CommsLink message from its manifest.
#include "support/Printers.h"
#include "support/StandinProcess.h"

#include <QDir>

#include <QCoreApplication>

#include <functional>

using namespace qm;
using namespace qm::test;

namespace {

QByteArray manifestText()
{
    const QByteArray dir = sandboxDir().toUtf8();
    QDir().mkpath(sandboxDir() + QStringLiteral("/log/FSAMPLE"));
    // Of the logs the manifest names, this is the one created here. LIB05.LOG and kana.LOG are
    // paths alone, and the library test relies on LIB05.LOG being absent.
    writeSandboxFile(QStringLiteral("log/FSAMPLE/LIB03.LOG"), "   1  ABC00001 95/03/01    1024    1 B A.LZH\r\n");
    // The manifest is UTF-8 while text answers are CP932, so the Japanese values also exercise the
    // conversion. The doubled backslash in treeKey is a single one in the file.
    return "[folders]\n"
           "LogFolder="
        + dir
        + "/log/\n"
          "UploadFolder="
        + dir
        + "/up/\n"
          "DownloadFolder="
        + dir
        + "/down/\n"
          "PAD=PAD.SCR\n"
          "\n"
          "[tidewire]\n"
          "treeKey=NIFTY\\Inspector\n"
          "scriptName=QMAP.PAD\n"
          "\n"
          "[context]\n"
          "kind=4\n"
          "forumTitle=サンプルフォーラム\n"
          "forum=FSAMPLE\n"
          "log="
        + dir
        + "/log/FSAMPLE/LIB03.LOG\n"
          "libraryTitle=表計算ソフト\n"
          "library=3\n"
          "closeNotice=1\n"
          "\n"
          "[libraries]\n"
          "FSAMPLE,3="
        + dir
        + "/log/FSAMPLE/LIB03.LOG\n"
          "FSAMPLE,4=\n"
          "FSAMPLE,5="
        + dir
        + "/log/FSAMPLE/LIB05.LOG\n"
          "ｻﾝﾌﾟﾙ,1="
        + dir + "/log/kana.LOG\n";
}

} // namespace

TEST(StandinMessages, TextAnswersComeFromTheContextAsCp932Atoms)
{
    Standin s;
    ASSERT_TRUE(s.startWith(manifestText()));
    const QByteArray log = (sandboxDir() + QStringLiteral("/log/FSAMPLE/LIB03.LOG")).toUtf8();
    const struct {
        quint32 number;
        QByteArray text;
    } cases[] = {
        {comms::TreeKey, "NIFTY\\Inspector"},
        {comms::ScriptName, "QMAP.PAD"},
        {comms::ForumTitle, cp932::fromUnicode(u"サンプルフォーラム")},
        {comms::ForumGo, "FSAMPLE"},
        {comms::ContextKind, "4"},
        {comms::LogFilePath, log},
        // 表 and ソ have 0x5C as their second byte.
        {comms::LibraryTitle, QByteArray("\x95\x5C\x8C\x76\x8E\x5A\x83\x5C\x83\x74\x83\x67")},
        {comms::LibraryNumber, "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const auto a = s.send(c.number);
        ASSERT_TRUE(a);
        // Only the low 16 bits count as the atom, the same mask that Standin::text() uses; a
        // result of 0x10000 would therefore count as no text.
        EXPECT_NE(a->result & 0xFFFF, 0) << "a text answer is a non-zero atom";
        EXPECT_EQ(a->text, c.text);
    }
}

TEST(StandinMessages, NumberAnswersAndNoticesWithoutAnswer)
{
    Standin s;
    ASSERT_TRUE(s.startWith(manifestText()));
    const auto pid = s.send(comms::ProcessCheck);
    ASSERT_TRUE(pid);
    EXPECT_EQ(pid->result, QCoreApplication::applicationPid()) << "1034 names the requesting process";
    const auto close = s.send(comms::CloseNoticeWanted);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->result, 1);
    // The casts give the braced list a single element type, which its deduction needs. ASSERT_TRUE
    // comes first because an answer of 0 is expected here, not a missing one.
    for (const quint32 n : {quint32(comms::TreeReadNotice), quint32(comms::Announce), 1999u}) {
        const auto a = s.send(n);
        ASSERT_TRUE(a) << n;
        EXPECT_EQ(a->result, 0) << n;
        EXPECT_TRUE(a->text.isEmpty()) << n;
    }
    // This notice is posted, not sent, so there is no answer to compare and the check covers the
    // post alone.
    BusMessage closeNotice;
    closeNotice.number = comms::CloseNotice;
    closeNotice.lParam = 77;
    EXPECT_TRUE(WindowBus::post(s.window(), closeNotice));
}

TEST(StandinMessages, LibraryLogPathForKnownUnknownAndLoglessLibraries)
{
    Standin s;
    ASSERT_TRUE(s.startWith(manifestText()));
    const QByteArray dir = sandboxDir().toUtf8();
    EXPECT_EQ(s.text(comms::LibraryLogPath, QByteArray("FSAMPLE,3")), dir + "/log/FSAMPLE/LIB03.LOG");
    EXPECT_EQ(s.text(comms::LibraryLogPath, QByteArray("FSAMPLE,4")), std::nullopt) << "a library without a log";
    // Tidewire may name a log that is not there; the stand-in passes that on.
    EXPECT_EQ(s.text(comms::LibraryLogPath, QByteArray("FSAMPLE,5")), dir + "/log/FSAMPLE/LIB05.LOG");
    EXPECT_FALSE(QFile::exists(sandboxDir() + QStringLiteral("/log/FSAMPLE/LIB05.LOG")));
    EXPECT_EQ(s.text(comms::LibraryLogPath, QByteArray("FSAMPLE,99")), std::nullopt);
    EXPECT_EQ(s.text(comms::LibraryLogPath, QByteArray("fsample,3")), std::nullopt) << "queries match byte for byte";
    EXPECT_EQ(s.text(comms::LibraryLogPath), std::nullopt) << "no query text";
    // Each katakana is one byte in CP932 but three in the UTF-8 manifest, so the key matches only
    // if both sides are brought to one encoding.
    EXPECT_EQ(s.text(comms::LibraryLogPath, QByteArray("\xBB\xDD\xCC\xDF\xD9,1")), dir + "/log/kana.LOG")
        << "the query is CP932 (half-width katakana here)";
}

TEST(StandinMessages, EmptyValuesAnswerZero)
{
    Standin s;
    // treeKey is present but empty and the other settings asked for are left out; both must answer
    // 0. The kind of 19, read back at the end, shows that the manifest was taken in.
    ASSERT_TRUE(s.startWith("[tidewire]\ntreeKey=\n[context]\nkind=19\n"));
    for (const quint32 n : {quint32(comms::TreeKey), quint32(comms::ScriptName), quint32(comms::ForumTitle),
                            quint32(comms::ForumGo), quint32(comms::LogFilePath), quint32(comms::LibraryTitle),
                            quint32(comms::LibraryNumber), quint32(comms::CloseNoticeWanted)}) {
        const auto a = s.send(n);
        ASSERT_TRUE(a) << n;
        EXPECT_EQ(a->result, 0) << n;
    }
    EXPECT_EQ(s.text(comms::ContextKind), QByteArray("19"));
}

TEST(StandinMessages, ProcessCheckCanNameAnotherProcess)
{
    const qint64 me = QCoreApplication::applicationPid();
    const struct {
        const char* setting;
        // A predicate rather than a number, since the ID given for "other" is not known
        // beforehand, only that it is neither zero nor this process.
        std::function<bool(qint64)> expect;
    } cases[] = {
        {"other", [me](qint64 r) { return r != me && r != 0; }},
        {"4242", [](qint64 r) { return r == 4242; }},
        {"requester", [me](qint64 r) { return r == me; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        Standin s;
        ASSERT_TRUE(s.startWith(QByteArray("[tidewire]\nprocessCheck=") + c.setting + "\n"));
        const auto a = s.send(comms::ProcessCheck);
        ASSERT_TRUE(a);
        EXPECT_TRUE(c.expect(a->result)) << a->result;
        EXPECT_EQ(s.stop(), 0);
    }
}

TEST(StandinMessages, LongAnswersAreCutToAtomSizeOnACharacterBoundary)
{
    // 200 characters make 400 bytes in CP932, well past the cut. The leading A in libraryTitle
    // shifts every two-byte character to an odd offset.
    const QByteArray wide = QString(200, QChar(u'表')).toUtf8();
    Standin s;
    ASSERT_TRUE(s.startWith("[context]\nforumTitle=" + wide + "\nlibraryTitle=A" + wide + "\n"));
    const auto even = s.text(comms::ForumTitle);
    ASSERT_TRUE(even);
    EXPECT_EQ(even->size(), 254);
    EXPECT_EQ(*even, cp932::fromUnicode(QString(127, QChar(u'表'))));
    const auto odd = s.text(comms::LibraryTitle);
    ASSERT_TRUE(odd);
    // A and 126 characters make 1 + 252 = 253 bytes; one more character would give 255, over the
    // limit of 254. The title without the A fills it exactly, 127 * 2 = 254.
    EXPECT_EQ(odd->size(), 253) << "254 bytes would split a character";
    EXPECT_EQ(*odd, "A" + cp932::fromUnicode(QString(126, QChar(u'表'))));
}
