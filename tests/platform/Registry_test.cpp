/*
 * Exercises a registry-like store of keys and values kept in one INI file per product, through its
 * public calls, the raw file and a helper program in another process. Most tests write through one
 * object and read back through it or a second one. Changes made through one object, thread or
 * process must be visible to the others without reopening, and concurrent writes must not undo
 * each other. Reads of missing things give the caller's fallback and create nothing, while writes
 * that cannot reach the disk throw. The fixture wipes the settings folder first, since the tests
 * all share the same product name.
 */
#include "platform/Errors.h"
#include "platform/Registry.h"
#include "support/Printers.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

using namespace qm;

namespace {

const QString Product = QStringLiteral("QmRegistryTest");

// Returns the raw bytes on disk, bypassing the class. A file that cannot be opened gives an empty
// array, the same as an empty file.
QByteArray fileText(const Registry& reg)
{
    QFile f(reg.filePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Runs the helper program to its end and returns what it printed, decoded as UTF-8. It blocks, so
// it suits single steps; tests that need both sides running at once start their own QProcess.
QString runWriter(const QStringList& args)
{
    QProcess p;
    p.start(test::programPath(QStringLiteral("qm-registry-writer")), args);
    // EXPECT is used here because ASSERT returns without a value and so does not compile in a
    // function returning QString.
    EXPECT_TRUE(p.waitForFinished(30000)) << args.join(u' ').toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each test starts without the product's file, also when the tests share one process.
class RegistryTest : public testing::Test {
protected:
    // The order matters. The write-failure test leaves a plain file where the folder belongs, so
    // that goes first. The product's key is then deleted through the class, and at last the folder
    // goes with whatever else is in it.
    void SetUp() override
    {
        if (QFileInfo(Registry::rootFolder()).isFile())
            QFile::remove(Registry::rootFolder());
        Registry(Product).deleteKey();
        QDir(Registry::rootFolder()).removeRecursively();
    }
};

} // namespace

TEST_F(RegistryTest, FileLivesUnderTheConfigFolder)
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The test environment must set this variable; without it the tests would work on the settings
    // of whoever runs them.
    ASSERT_FALSE(config.isEmpty());
    EXPECT_EQ(Registry::rootFolder(), config + QStringLiteral("/Orrin"));
    EXPECT_EQ(Registry(QStringLiteral("Quillmap")).filePath(), config + QStringLiteral("/Orrin/Quillmap.ini"));

    // The environment belongs to the whole process, so the value is put back at the end for the
    // tests that follow. The checks in between are EXPECT, which carry on after a failure and
    // still reach the restoring call.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Registry::rootFolder(), QDir::homePath() + QStringLiteral("/.config/Orrin"));
    ::setenv("XDG_CONFIG_HOME", "", 1);
    // A variable that is set but empty counts as unset, so the path does not turn into one at the
    // file system root.
    EXPECT_EQ(Registry::rootFolder(), QDir::homePath() + QStringLiteral("/.config/Orrin"));
    ::setenv("XDG_CONFIG_HOME", saved.constData(), 1);
}

TEST_F(RegistryTest, OpeningAMissingKeyCreatesNothing)
{
    // The object is const: these are the calls that may not write. Each is given a fallback that
    // could not be mistaken for stored data.
    const Registry reg(Product);
    EXPECT_FALSE(reg.keyExists());
    EXPECT_FALSE(reg.keyExists(QStringLiteral("Env")));
    EXPECT_EQ(reg.readString(QStringLiteral("Env"), QStringLiteral("LogFolder"), QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_EQ(reg.readInteger(QStringLiteral("Env"), QStringLiteral("Count"), -7), -7);
    EXPECT_EQ(reg.readBytes(QStringLiteral("Env"), QStringLiteral("Name"), "fb"), QByteArray("fb"));
    EXPECT_TRUE(reg.subkeys().isEmpty());
    EXPECT_TRUE(reg.valueNames(QStringLiteral("Env")).isEmpty());
    EXPECT_FALSE(reg.valueExists(QStringLiteral("Env"), QStringLiteral("Name")));
    // Deleting a key that does not exist must not create the file either, nor the folder it would
    // live in.
    Registry(Product).deleteKey(QStringLiteral("Env"));
    EXPECT_FALSE(QFileInfo::exists(reg.filePath()));
    EXPECT_FALSE(QFileInfo::exists(Registry::rootFolder()));
}

TEST_F(RegistryTest, CreatedKeysExistEvenWhenEmpty)
{
    Registry reg(Product);
    reg.createKey();
    EXPECT_TRUE(reg.keyExists());
    EXPECT_TRUE(QFileInfo::exists(reg.filePath()));
    EXPECT_FALSE(reg.keyExists(QStringLiteral("Env")));

    reg.createKey(QStringLiteral("Env"));
    // Creating a nested key creates its parents too, so A and A/B exist afterwards without having
    // been named on their own.
    reg.createKey(QStringLiteral("A/B/C"));
    // A second object shows what was really stored and not just what the first one remembers.
    const Registry fresh(Product);
    EXPECT_TRUE(fresh.keyExists(QStringLiteral("Env")));
    EXPECT_TRUE(fresh.keyExists(QStringLiteral("A")));
    EXPECT_TRUE(fresh.keyExists(QStringLiteral("A/B")));
    EXPECT_TRUE(fresh.keyExists(QStringLiteral("A\\B\\C"))); // registry spelling
    EXPECT_FALSE(fresh.keyExists(QStringLiteral("A/B/C/D")));
    // Env was created before A, yet A comes first: the names are not listed in order of creation.
    EXPECT_EQ(fresh.subkeys(), (QStringList{QStringLiteral("A"), QStringLiteral("Env")}));
    EXPECT_EQ(fresh.subkeys(QStringLiteral("A")), QStringList{QStringLiteral("B")});
    // The marker that keeps an empty key is no value of it.
    EXPECT_TRUE(fresh.valueNames(QStringLiteral("Env")).isEmpty());
    EXPECT_TRUE(fresh.valueNames(QStringLiteral("A/B/C")).isEmpty());

    // Creating an existing key keeps its values.
    reg.writeString(QStringLiteral("Env"), QStringLiteral("X"), QStringLiteral("1"));
    reg.createKey(QStringLiteral("Env"));
    // This object was made before X was written by the other one, and it sees the new value
    // without being reopened.
    EXPECT_EQ(fresh.valueNames(QStringLiteral("Env")), QStringList{QStringLiteral("X")});
}

TEST_F(RegistryTest, DeleteRemovesNestedTreesAndKeepsTheParent)
{
    Registry reg(Product);
    for (int i = 0; i < 3; ++i) {
        const QString key = QStringLiteral("Tree/NIFObj/NIFObj%1").arg(i);
        reg.writeString(key, QStringLiteral("Name"), QStringLiteral("フォーラム%1").arg(i));
        reg.writeInteger(key, QStringLiteral("Parent"), i - 1);
        // An empty key two levels further down checks that a delete reaches below the level where
        // the values are.
        reg.createKey(key + QStringLiteral("/Deeper/Still"));
    }
    reg.writeInteger(QStringLiteral("Tree/NIFObj"), QStringLiteral("Count"), 3);
    reg.writeString(QStringLiteral("Tree/Other"), QStringLiteral("Keep"), QStringLiteral("yes"));
    reg.writeString(QStringLiteral("Env"), QStringLiteral("LogFolder"), QStringLiteral("C:\\Log\\"));

    reg.deleteKey(QStringLiteral("Tree/NIFObj"));
    EXPECT_FALSE(reg.keyExists(QStringLiteral("Tree/NIFObj")));
    EXPECT_FALSE(reg.keyExists(QStringLiteral("Tree/NIFObj/NIFObj1")));
    EXPECT_FALSE(reg.keyExists(QStringLiteral("Tree/NIFObj/NIFObj1/Deeper/Still")));
    // The stored parent of this key was -1. Getting 99, the fallback, shows that the value went
    // with its key.
    EXPECT_EQ(reg.readInteger(QStringLiteral("Tree/NIFObj/NIFObj0"), QStringLiteral("Parent"), 99), 99);
    EXPECT_EQ(reg.subkeys(QStringLiteral("Tree")), QStringList{QStringLiteral("Other")});
    EXPECT_EQ(reg.readString(QStringLiteral("Tree/Other"), QStringLiteral("Keep")), QStringLiteral("yes"));

    // Deleting the last thing a key holds leaves the key, as the registry does.
    reg.deleteKey(QStringLiteral("Tree\\Other"));
    EXPECT_TRUE(reg.keyExists(QStringLiteral("Tree")));
    // Tree has now lost both children and never had a value of its own, so it has to be kept as an
    // empty key.
    EXPECT_TRUE(reg.subkeys(QStringLiteral("Tree")).isEmpty());
    EXPECT_EQ(reg.readString(QStringLiteral("Env"), QStringLiteral("LogFolder")), QStringLiteral("C:\\Log\\"));

    // The uninstall pattern: depth first, reopening (creating) each parent to delete its child.
    std::function<void(const QString&)> deleteTree = [&](const QString& path) {
        // The list of names is fetched once before the loop, so deleting children inside it does
        // not disturb the iteration.
        for (const QString& name : reg.subkeys(path)) {
            // At the root the path is empty and the name stands alone; joining there would give a
            // leading slash.
            deleteTree(path.isEmpty() ? name : path + u'/' + name);
            // At this point the parent already exists, so this must change nothing, in particular
            // not bring back children deleted in an earlier round.
            reg.createKey(path);
            reg.deleteKey(path.isEmpty() ? name : path + u'/' + name);
        }
    };
    // Env still holds LogFolder, so the walk below removes a key that has both a value and
    // subkeys.
    reg.createKey(QStringLiteral("Env/Sub/Sub2"));
    deleteTree(QString());
    EXPECT_TRUE(reg.subkeys().isEmpty());
    EXPECT_TRUE(reg.keyExists());

    reg.deleteKey();
    EXPECT_FALSE(reg.keyExists());
    // Removing every subkey left the product key and its file in place. Deleting the product key
    // itself is what removes the file.
    EXPECT_FALSE(QFileInfo::exists(reg.filePath()));
    reg.deleteKey(); // nothing left to delete
}

TEST_F(RegistryTest, TextValuesRoundTripExactly)
{
    // The texts are chosen to upset an INI file: trailing backslashes that could escape what
    // follows, commas that could split a value into a list, outer spaces, comment and section
    // characters, equals signs, a leading @, percent escapes and line breaks. The last one is
    // empty.
    const QString values[] = {
        QStringLiteral("C:\\Nifty\\"),
        QStringLiteral("C:\\Program Files\\Tidewire\\log folder\\"),
        QStringLiteral("/home/user/NIFTY logs/"),
        QStringLiteral("a, b, c"),
        QStringLiteral("a,b"),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("semi;colon # hash"),
        QStringLiteral("quote\" and 'single'"),
        QStringLiteral("=equals=sign"),
        QStringLiteral("@at start"),
        QStringLiteral("@Variant(x)"),
        QStringLiteral("[brackets]"),
        QStringLiteral("percent %41 %U3042"),
        QStringLiteral("tab\there\nnewline"),
        QStringLiteral("日本語のフォルダ\\ソフト表\\"),
        QStringLiteral("ﾀﾞｳﾝﾛｰﾄﾞ"),
        QStringLiteral("①ⅰ纊"),
        QString(),
    };
    Registry reg(Product);
    const QString key = QStringLiteral("Env");
    for (int i = 0; i < int(std::size(values)); ++i)
        reg.writeString(key, QStringLiteral("V%1").arg(i), values[i]);
    const Registry fresh(Product);
    for (int i = 0; i < int(std::size(values)); ++i) {
        SCOPED_TRACE(values[i].toStdString());
        EXPECT_TRUE(fresh.valueExists(key, QStringLiteral("V%1").arg(i)));
        // The fallback is a text that none of the values has, so a stored empty string can be told
        // from a missing value.
        EXPECT_EQ(fresh.readString(key, QStringLiteral("V%1").arg(i), QStringLiteral("<missing>")), values[i]);
    }
    // Another process reads the same text.
    EXPECT_EQ(runWriter({QStringLiteral("get"), Product, key, QStringLiteral("V1")}), values[1]);
    // Text is stored as UTF-8.
    EXPECT_TRUE(fileText(fresh).contains(QStringLiteral("ソフト表").toUtf8()));
}

TEST_F(RegistryTest, KeyAndValueNamesWithSpacesAndJapanese)
{
    Registry reg(Product);
    // The last part, General, has to stay an ordinary nested key and not get mixed up with the
    // values of the product key, such as Top below.
    const QString key = QStringLiteral("My Key/日本語 の キー/General");
    const QString name = QStringLiteral("名前 with space.and-dot");
    reg.writeString(key, name, QStringLiteral("値"));
    // An empty key path means the product key itself.
    reg.writeString(QString(), QStringLiteral("Top"), QStringLiteral("root value"));
    const Registry fresh(Product);
    EXPECT_EQ(fresh.readString(key, name), QStringLiteral("値"));
    EXPECT_EQ(fresh.valueNames(key), QStringList{name});
    EXPECT_EQ(fresh.subkeys(QStringLiteral("My Key")), QStringList{QStringLiteral("日本語 の キー")});
    EXPECT_EQ(fresh.subkeys(QStringLiteral("My Key/日本語 の キー")), QStringList{QStringLiteral("General")});
    // Values and subkeys are listed apart: Top is not among the subkeys, and My Key is not among
    // the values.
    EXPECT_EQ(fresh.valueNames(QString()), QStringList{QStringLiteral("Top")});
    EXPECT_EQ(fresh.subkeys(), QStringList{QStringLiteral("My Key")});
    EXPECT_EQ(runWriter({QStringLiteral("get"), Product, key, name}), QStringLiteral("値"));
}

TEST_F(RegistryTest, IntegersFlagsAndColoursAreSignedDecimalText)
{
    Registry reg(Product);
    const QString env = QStringLiteral("Env");
    reg.writeInteger(env, QStringLiteral("Zero"), 0);
    reg.writeInteger(env, QStringLiteral("Minus"), -1);
    reg.writeInteger(env, QStringLiteral("Max"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest int cannot
    // be had by negating a literal.
    reg.writeInteger(env, QStringLiteral("Min"), -2147483647 - 1);
    reg.writeBool(env, QStringLiteral("On"), true);
    reg.writeBool(env, QStringLiteral("Off"), false);
    // Colours are unsigned 32-bit numbers stored as signed text: 0x80000005 is 2147483653, and
    // less 4294967296 that gives -2147483643. Values below 0x80000000, such as white, keep their
    // plain decimal form.
    reg.writeColor(env, QStringLiteral("WindowColor"), 0x80000005u);
    reg.writeColor(env, QStringLiteral("TextColor"), 0x80000008u);
    reg.writeColor(env, QStringLiteral("White"), 0x00FFFFFFu);

    const struct {
        const char* name;
        const char* text;
    } stored[] = {{"Zero", "0"},        {"Minus", "-1"}, {"Max", "2147483647"},          {"Min", "-2147483648"},
                  {"On", "1"},          {"Off", "0"},    {"WindowColor", "-2147483643"}, {"TextColor", "-2147483640"},
                  {"White", "16777215"}};
    for (const auto& s : stored)
        EXPECT_EQ(reg.readString(env, QString::fromLatin1(s.name)), QString::fromLatin1(s.text)) << s.name;
    // On disk the number stands bare after the equals sign, without quotes or a type mark.
    EXPECT_TRUE(fileText(reg).contains("WindowColor=-2147483643"));

    EXPECT_EQ(reg.readInteger(env, QStringLiteral("Min"), 0), -2147483647 - 1);
    EXPECT_EQ(reg.readInteger(env, QStringLiteral("Minus"), 0), -1);
    EXPECT_TRUE(reg.readBool(env, QStringLiteral("On"), false));
    EXPECT_FALSE(reg.readBool(env, QStringLiteral("Off"), true));
    // Reading turns the negative text back into the same 32 bits, so the high bit survives the
    // round trip.
    EXPECT_EQ(reg.readColor(env, QStringLiteral("WindowColor"), 0), 0x80000005u);
    EXPECT_EQ(reg.readColor(env, QStringLiteral("TextColor"), 0), 0x80000008u);
    EXPECT_EQ(reg.readColor(env, QStringLiteral("White"), 0), 0x00FFFFFFu);

    // Text that is no 32-bit decimal integer reads as the fallback.
    const struct {
        // One text is read in three ways. The fallbacks are -5, true and 0xABCDEF, so a row with
        // these in it marks a text that was refused.
        const char* text;
        qint32 integer;
        bool flag;
        quint32 colour;
    } parsed[] = {
        {"42", 42, true, 42},
        {" 42 ", 42, true, 42},
        {"+7", 7, true, 7},
        {"2", 2, true, 2},
        {"", -5, true, 0xABCDEF},
        {"abc", -5, true, 0xABCDEF},
        {"12abc", -5, true, 0xABCDEF},
        {"0x10", -5, true, 0xABCDEF},
        {"true", -5, true, 0xABCDEF},
        {"2147483648", -5, true, 0x80000000u},
        {"4294967295", -5, true, 0xFFFFFFFFu},
        {"4294967296", -5, true, 0xABCDEF},
        {"-2147483649", -5, true, 0xABCDEF},
    };
    // Integers and colours have different ranges. 2147483648 is too large for a signed integer and
    // gives -5, but as a colour it is 0x80000000. 4294967295 is the largest colour; one more falls
    // back. Below, -2147483649 is too small for both.
    for (const auto& p : parsed) {
        SCOPED_TRACE(p.text);
        reg.writeString(env, QStringLiteral("P"), QString::fromLatin1(p.text));
        EXPECT_EQ(reg.readInteger(env, QStringLiteral("P"), -5), p.integer);
        // With true as the fallback, a refused text and a nonzero number look the same here.
        EXPECT_EQ(reg.readBool(env, QStringLiteral("P"), true), p.flag);
        EXPECT_EQ(reg.readColor(env, QStringLiteral("P"), 0xABCDEF), p.colour);
    }
    reg.writeString(env, QStringLiteral("P"), QStringLiteral("0"));
    // This is the case that shows the text is really read: 0 must win over the fallback true.
    EXPECT_FALSE(reg.readBool(env, QStringLiteral("P"), true));
}

TEST_F(RegistryTest, BytesAreCp932AtTheProgramsEdge)
{
    Registry reg(Product);
    // Several of these characters have 5C, the code of a backslash, as their second byte. Storing
    // the bytes as they are could have them taken for escapes, so the text on disk is checked to
    // be UTF-8 instead.
    const QByteArray name = "\x83\x5C\x83\x74\x83\x67\x95\x5C \xC3\xDE\xB0\xC0"; // ソフト表 ﾃﾞｰﾀ
    reg.writeBytes(QStringLiteral("NIFObj0"), QStringLiteral("Name"), name);
    EXPECT_EQ(reg.readBytes(QStringLiteral("NIFObj0"), QStringLiteral("Name")), name);
    // What was written as bytes can be read as text: both calls reach the same stored value and
    // differ in the conversion alone.
    EXPECT_EQ(reg.readString(QStringLiteral("NIFObj0"), QStringLiteral("Name")), QStringLiteral("ソフト表 ﾃﾞｰﾀ"));
    EXPECT_TRUE(fileText(reg).contains(QStringLiteral("ソフト表").toUtf8()));
    // The fallback comes back as the bytes that were passed in.
    EXPECT_EQ(reg.readBytes(QStringLiteral("NIFObj0"), QStringLiteral("Missing"), "fb"), QByteArray("fb"));
    // A value written as text by another program comes back as its CP932 bytes.
    runWriter(
        {QStringLiteral("set"), Product, QStringLiteral("Env"), QStringLiteral("Go"), QStringLiteral("ＦＧＡＬＬ")});
    // Five full-width letters take two bytes each in CP932, ten in all.
    EXPECT_EQ(reg.readBytes(QStringLiteral("Env"), QStringLiteral("Go")),
              QByteArray("\x82\x65\x82\x66\x82\x60\x82\x6B\x82\x6B"));
}

TEST_F(RegistryTest, SeveralValuesAndSingleValueDelete)
{
    Registry reg(Product);
    // Stores several values under one key with a single call, each given as a pair of name and
    // text.
    reg.writeStrings(QStringLiteral("Env"),
                     {{QStringLiteral("LogFolder"), QStringLiteral("C:\\Log\\")},
                      {QStringLiteral("PAD"), QStringLiteral("QMAP.PAD")}});
    EXPECT_EQ(reg.valueNames(QStringLiteral("Env")), (QStringList{QStringLiteral("LogFolder"), QStringLiteral("PAD")}));
    reg.deleteValue(QStringLiteral("Env"), QStringLiteral("PAD"));
    // Deleting a value that is not there is no error and leaves the others as they are.
    reg.deleteValue(QStringLiteral("Env"), QStringLiteral("Nothing"));
    EXPECT_EQ(reg.valueNames(QStringLiteral("Env")), QStringList{QStringLiteral("LogFolder")});
    reg.deleteValue(QStringLiteral("Env"), QStringLiteral("LogFolder"));
    // A key outlives its last value, just as it outlives its last subkey.
    EXPECT_TRUE(reg.keyExists(QStringLiteral("Env")));
    EXPECT_TRUE(reg.valueNames(QStringLiteral("Env")).isEmpty());
}

TEST_F(RegistryTest, WriteFailureThrowsFileError)
{
    // A file where the settings folder should be: nothing can be written below it.
    QFile blocker(Registry::rootFolder());
    // This works because the fixture has removed the folder, leaving the path free. If the blocker
    // could not be made, the writes below would succeed and the test would mean nothing, hence the
    // ASSERT.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Registry reg(Product);
    EXPECT_THROW(reg.writeString(QStringLiteral("Env"), QStringLiteral("X"), QStringLiteral("1")), FileError);
    EXPECT_THROW(reg.createKey(), FileError);
    // Reads do not throw on the same broken path: the key counts as missing and the integer comes
    // back as its fallback.
    EXPECT_FALSE(reg.keyExists());
    EXPECT_EQ(reg.readInteger(QStringLiteral("Env"), QStringLiteral("X"), 3), 3);
}

TEST_F(RegistryTest, TwoProcessesSeeEachOthersWrites)
{
    // Ping-pong with values of equal size, written faster than the file clock ticks: each side
    // must see the other's latest write, and no write of either may be lost.
    Registry reg(Product);
    // The rounds run from 1000 to 1149, so every number has four digits and replacing one with the
    // next leaves the file's size as it was.
    constexpr int first = 1000;
    constexpr int rounds = 150;
    // Stores 999, a number that belongs to no round, before the other process is started.
    reg.writeInteger(QStringLiteral("Game"), QStringLiteral("Ping"), first - 1);
    QProcess writer;
    writer.start(test::programPath(QStringLiteral("qm-registry-writer")),
                 {QStringLiteral("pong"), Product, QString::number(first), QString::number(rounds)});
    // Without a running partner the first round would wait out its whole time limit, so the test
    // ends here if the start fails.
    ASSERT_TRUE(writer.waitForStarted());
    for (int n = first; n < first + rounds; ++n) {
        reg.writeInteger(QStringLiteral("Game"), QStringLiteral("Ping"), n);
        // Ping is overwritten in each round, so it cannot show a lost write. This separate value
        // per round stays and is counted at the end.
        reg.writeInteger(QStringLiteral("Reader"), QStringLiteral("V%1").arg(n), n);
        QElapsedTimer timer;
        timer.start();
        // The round ends when the other side has answered with the same number. The fallback -1
        // matches no round, so a Pong that is not there yet keeps the loop waiting.
        while (reg.readInteger(QStringLiteral("Game"), QStringLiteral("Pong"), -1) != n) {
            // A missed write would leave both sides waiting for each other; the limit turns that
            // into a failure naming the round.
            ASSERT_LT(timer.elapsed(), 20000) << "no answer to " << n;
            // A short pause keeps the loop from using a whole core while leaving reads frequent
            // enough to meet the file between two quick writes.
            QThread::usleep(200);
        }
    }
    ASSERT_TRUE(writer.waitForFinished(30000));
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    const Registry fresh(Product);
    // Both sides rewrite the same file. If one wrote back an older state, values of the other
    // would be missing and the count would fall short of 150.
    EXPECT_EQ(fresh.valueNames(QStringLiteral("Writer")).size(), rounds);
    EXPECT_EQ(fresh.valueNames(QStringLiteral("Reader")).size(), rounds);
    for (int n = first; n < first + rounds; ++n) {
        EXPECT_EQ(fresh.readInteger(QStringLiteral("Writer"), QStringLiteral("V%1").arg(n), -1), n);
        EXPECT_EQ(fresh.readInteger(QStringLiteral("Reader"), QStringLiteral("V%1").arg(n), -1), n);
    }
}

TEST_F(RegistryTest, ReadsWhileAnotherProcessWritesSeeWholeFiles)
{
    Registry reg(Product);
    // Written before the other process starts and not touched again, so any read that fails to
    // find it has met a partial or wrongly rewritten file.
    reg.writeString(QStringLiteral("Env"), QStringLiteral("Mine"), QStringLiteral("kept"));
    constexpr int first = 10000;
    constexpr int count = 300;
    QProcess writer;
    writer.start(test::programPath(QStringLiteral("qm-registry-writer")),
                 {QStringLiteral("flood"), Product, QString::number(first), QString::number(count)});
    ASSERT_TRUE(writer.waitForStarted());
    // Starts at the fallback used for N, so reads made before the first write of N pass the
    // comparison. Once a number has been seen, falling back to -1 fails it.
    int last = -1;
    int reads = 0;
    QElapsedTimer timer;
    timer.start();
    while (reg.readInteger(QStringLiteral("Flood"), QStringLiteral("Done"), 0) == 0) {
        const int n = reg.readInteger(QStringLiteral("Flood"), QStringLiteral("N"), -1);
        ASSERT_GE(n, last); // never an older state than one already seen
        // Anything other than -1 or 10000 to 10299 would be a torn read, for instance a number cut
        // short.
        ASSERT_TRUE(n == -1 || (n >= first && n < first + count)) << n;
        ASSERT_EQ(reg.readString(QStringLiteral("Env"), QStringLiteral("Mine")), QStringLiteral("kept"));
        last = n;
        ++reads;
        ASSERT_LT(timer.elapsed(), 60000) << "the writer never finished";
    }
    // N is read again after Done was seen, and by then it must have its last value, 10299: the end
    // mark may not become visible ahead of the data.
    EXPECT_EQ(reg.readInteger(QStringLiteral("Flood"), QStringLiteral("N"), -1), first + count - 1);
    ASSERT_TRUE(writer.waitForFinished(30000));
    EXPECT_EQ(writer.exitCode(), 0);
    // Had the writer finished before the first read, the loop would have checked nothing; this
    // makes sure that it ran at least once.
    EXPECT_GT(reads, 0);
}

TEST_F(RegistryTest, AnEditWritesManyChangesAtOnceOrNone)
{
    Registry reg(Product);
    reg.writeString(QStringLiteral("Tree/Old"), QStringLiteral("Gone"), QStringLiteral("soon"));
    // Taken after the first write, so the time compared below can only have moved on through the
    // edit.
    const QDateTime before = QFileInfo(reg.filePath()).lastModified();
    // The function gets an editor and the changes are stored together when it returns. Steps build
    // on each other within the edit: the tree is deleted first and then filled again, so Old is
    // gone while the new keys stay.
    reg.edit([](Registry::Editor& e) {
        e.deleteKey(QStringLiteral("Tree"));
        e.createKey(QStringLiteral("Tree/NIFObj"));
        e.writeInteger(QStringLiteral("Tree/NIFObj"), QStringLiteral("Count"), 300);
        for (int i = 0; i < 300; ++i) {
            const QString key = QStringLiteral("Tree/NIFObj/NIFObj%1").arg(i);
            e.writeBytes(key, QStringLiteral("Name"), "\x83\x5C\x83\x74\x83\x67");
            e.writeInteger(key, QStringLiteral("Parent"), i - 1);
            // Odd numbers are stored as true: 1 reads back as true below, and 7 had a value of its
            // own before it is deleted further down.
            e.writeBool(key, QStringLiteral("Open"), i % 2);
            e.writeColor(key, QStringLiteral("Color"), 0x80000005u);
        }
        // Removes a value written earlier in the same edit, so the delete has to see changes that
        // are not yet on disk.
        e.deleteValue(QStringLiteral("Tree/NIFObj/NIFObj7"), QStringLiteral("Open"));
    });
    EXPECT_GT(QFileInfo(reg.filePath()).lastModified(), before);
    EXPECT_FALSE(reg.keyExists(QStringLiteral("Tree/Old")));
    EXPECT_EQ(reg.readInteger(QStringLiteral("Tree/NIFObj"), QStringLiteral("Count"), 0), 300);
    EXPECT_EQ(reg.subkeys(QStringLiteral("Tree/NIFObj")).size(), 300);
    EXPECT_EQ(reg.readBytes(QStringLiteral("Tree/NIFObj/NIFObj299"), QStringLiteral("Name")),
              QByteArray("\x83\x5C\x83\x74\x83\x67"));
    // Stored as 0 - 1, so -1 is real data here and the fallback is 0 to tell the two apart.
    EXPECT_EQ(reg.readInteger(QStringLiteral("Tree/NIFObj/NIFObj0"), QStringLiteral("Parent"), 0), -1);
    EXPECT_TRUE(reg.readBool(QStringLiteral("Tree/NIFObj/NIFObj1"), QStringLiteral("Open"), false));
    EXPECT_FALSE(reg.valueExists(QStringLiteral("Tree/NIFObj/NIFObj7"), QStringLiteral("Open")));
    EXPECT_EQ(reg.readColor(QStringLiteral("Tree/NIFObj/NIFObj3"), QStringLiteral("Color"), 0), 0x80000005u);

    // An edit that fails halfway changes nothing.
    const QByteArray text = fileText(reg);
    // The exception leaves edit unchanged in type, and the delete made before it is dropped, so
    // the bytes on disk are the same as before.
    EXPECT_THROW(reg.edit([](Registry::Editor& e) {
        e.deleteKey(QStringLiteral("Tree"));
        throw CommandError(QStringLiteral("stop"));
    }),
                 CommandError);
    EXPECT_EQ(fileText(reg), text);

    // Emptying the product key within an edit keeps its file; createKey alone makes one.
    reg.edit([](Registry::Editor& e) { e.deleteKey(QString()); });
    // An empty path inside an edit clears the contents. The same delete called on the registry
    // itself, as below, takes the file away.
    EXPECT_TRUE(reg.keyExists());
    EXPECT_TRUE(reg.subkeys().isEmpty());
    reg.deleteKey();
    reg.edit([](Registry::Editor& e) { e.createKey(); });
    EXPECT_TRUE(reg.keyExists());
}

// Storing what is stored already (as a start stores its version and Tidewire's paths) leaves
// the file alone: no rewrite, no new modification time; a value that differs is written.
TEST_F(RegistryTest, AWriteOfWhatIsStoredLeavesTheFileAlone)
{
    Registry reg(Product);
    reg.edit([](Registry::Editor& e) {
        e.writeString(QStringLiteral("Env"), QStringLiteral("Qmap"), QStringLiteral("/opt/quillmap"));
        e.writeInteger(QStringLiteral("Env"), QStringLiteral("Ver"), 216);
        e.createKey(QStringLiteral("Tree"));
    });
    // A minute back is far enough that a rewrite would show as a newer time, however coarse the
    // file clock is.
    const QDateTime past = QDateTime::currentDateTimeUtc().addSecs(-60);
    {
        // The block closes the file before the checks begin. ReadWrite opens it without cutting
        // its contents, which WriteOnly alone would do.
        QFile f(reg.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(past, QFileDevice::FileModificationTime));
    }
    const QByteArray text = fileText(reg);
    // Checks the time as well as the bytes: a rewrite with the same contents would pass the second
    // comparison but not the first.
    const auto unchanged = [&](const char* what) {
        EXPECT_EQ(QFileInfo(reg.filePath()).lastModified(), past) << what;
        EXPECT_EQ(fileText(reg), text) << what;
    };
    reg.writeString(QStringLiteral("Env"), QStringLiteral("Qmap"), QStringLiteral("/opt/quillmap"));
    unchanged("the same text");
    reg.writeInteger(QStringLiteral("Env"), QStringLiteral("Ver"), 216);
    unchanged("the same number");
    // Creating a key that exists, deleting a value and a key that do not, and storing an equal
    // text are each no change, and together they must not cause a write either.
    reg.edit([](Registry::Editor& e) {
        e.createKey(QStringLiteral("Tree"));
        e.deleteValue(QStringLiteral("Env"), QStringLiteral("Missing"));
        e.deleteKey(QStringLiteral("NoSuchKey"));
        e.writeString(QStringLiteral("Env"), QStringLiteral("Qmap"), QStringLiteral("/opt/quillmap"));
    });
    unchanged("an edit of nothing but what is there");

    // One real change among equal ones is enough for a write, and the value written again
    // unchanged and the one not mentioned both survive it.
    reg.edit([](Registry::Editor& e) {
        e.writeString(QStringLiteral("Env"), QStringLiteral("Qmap"), QStringLiteral("/opt/quillmap"));
        e.writeBool(QStringLiteral("Env"), QStringLiteral("QmapUse"), true);
    });
    EXPECT_GT(QFileInfo(reg.filePath()).lastModified(), past);
    EXPECT_TRUE(reg.readBool(QStringLiteral("Env"), QStringLiteral("QmapUse"), false));
    EXPECT_EQ(reg.readString(QStringLiteral("Env"), QStringLiteral("Qmap")), QStringLiteral("/opt/quillmap"));
    EXPECT_EQ(reg.readInteger(QStringLiteral("Env"), QStringLiteral("Ver"), 0), 216);
}

TEST_F(RegistryTest, EveryWriteMovesTheModificationTimeOn)
{
    // Another process keeps its parsed copy while size and modification time (in ms) stay the
    // same. A rewrite of equal size within one tick of the file clock must still differ, so the
    // time moves on even when the clock does not: here the file's time lies in the future.
    Registry reg(Product);
    reg.writeInteger(QStringLiteral("Env"), QStringLiteral("N"), 1000);
    // With the file's time half a minute ahead, taking the time from the clock would move it back.
    // The new time must therefore be derived from the old one.
    const QDateTime future = QDateTime::currentDateTimeUtc().addSecs(30);
    {
        QFile f(reg.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(future, QFileDevice::FileModificationTime));
    }
    const qint64 size = QFileInfo(reg.filePath()).size();
    // 1001 to 1003 have as many digits as the 1000 before them, so the size cannot give the change
    // away and the time alone has to.
    for (int n = 1001; n < 1004; ++n) {
        const QDateTime before = QFileInfo(reg.filePath()).lastModified();
        reg.writeInteger(QStringLiteral("Env"), QStringLiteral("N"), n);
        const QFileInfo after(reg.filePath());
        EXPECT_EQ(after.size(), size);
        // Compared with the time just before this write, so the time must advance at each of the
        // three steps and not just once.
        EXPECT_GT(after.lastModified(), before);
        EXPECT_EQ(runWriter({QStringLiteral("get"), Product, QStringLiteral("Env"), QStringLiteral("N")}),
                  QString::number(n));
    }
}

TEST_F(RegistryTest, ThreadsOfOneProcessLoseNoWrite)
{
    // A constexpr local can be used in the lambda below without being captured, so the lambda
    // shares no state with this function.
    constexpr int perThread = 40;
    auto writer = [](const QString& key) {
        // Each thread has its own object, so what keeps the writes in order must lie outside the
        // single object.
        Registry reg(Product);
        for (int i = 0; i < perThread; ++i)
            reg.writeInteger(key, QStringLiteral("V%1").arg(i), i);
    };
    // The threads write to different keys but to the same file. A write based on a state read
    // before the other thread's last one would drop that value, and one of the counts would be
    // below 40.
    std::thread a(writer, QStringLiteral("A"));
    std::thread b(writer, QStringLiteral("B"));
    // Both threads must have ended before counting, and a std::thread destroyed without a join
    // ends the program.
    a.join();
    b.join();
    const Registry reg(Product);
    EXPECT_EQ(reg.valueNames(QStringLiteral("A")).size(), perThread);
    EXPECT_EQ(reg.valueNames(QStringLiteral("B")).size(), perThread);
}
