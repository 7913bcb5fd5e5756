/*
 * Checks the functions that recognise the fixed lines of an explanation file, and the quick test
 * that is meant to rule out plain text before them. The quick test may let a line through that
 * turns out to be text, but it must not reject one that a classifier accepts. The tests compare
 * the two on known lines and on lines put together at random.
 */
#include "core/ExplanationLine.h"

#include "support/Cp932Text.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace qm;
using qm::test::sj;

namespace {

// True when any classifier takes `line` for one of the fixed lines.
bool anyFixedKind(QByteArrayView line)
{
    // These only take the parsed values; the question here is whether a classifier accepts the
    // line.
    std::optional<quint16> library;
    std::optional<qint32> number;
    return isExplanationHeaderLine(line) || explanationForumLine(line).has_value()
        || explanationLibraryLine(line, library) || explanationDataNumberLine(line, number)
        || isExplanationNoteLine(line) || isExplanationPromptLine(line)
        || explanationAnswerLine(line) != ExplanationAnswer::Missing;
}

} // namespace

TEST(ExplanationLine, QuickTestKeepsEveryFixedLineAndPassesOverText)
{
    const QByteArray fixed[] = {
        sj(u"データ名：GAME.LZH"),
        sj(u"  フォーラム名：FGAME"),
        sj(u"ライブラリ番号：7"),
        sj(u"    データ番号：123"),
        sj(u"補足説明：なし"),
        sj(u"項目 (1:OK  2:NG  E:終了)"),
        sj(u"処理 (1:ダウンロード  E:終了)"),
        sj(u"処理 (1:ダウンロード  S:次データ  E:終了)"),
        sj(u"：1"),
        sj(u"："),
    };
    for (const QByteArray& line : fixed) {
        EXPECT_TRUE(anyFixedKind(line)) << line.toHex().constData();
        EXPECT_TRUE(mayBeExplanationFixedLine(line)) << line.toHex().constData();
    }
    // Plain text the quick test should turn down, among it an empty line and a lone first half of
    // a two-byte character.
    const QByteArray text[] = {
        sj(u"　このソフトは表示を速くします。"),
        sj(u"ABC 0123"),
        QByteArray(),
        QByteArray("\x81"),
        sj(u"ﾗｲﾌﾞﾗﾘ 7 の ﾃﾞｰﾀ一覧"),
        sj(u"説明文の一行です。"),
    };
    for (const QByteArray& line : text)
        EXPECT_FALSE(mayBeExplanationFixedLine(line)) << line.toHex().constData();
}

// Whatever a classifier accepts, the quick test must let through: lines built from pieces of
// the fixed texts and random bytes.
TEST(ExplanationLine, QuickTestNeverHidesAFixedLine)
{
    const QByteArray pieces[] = {
        sj(u"データ名："),
        sj(u"  フォーラム名："),
        sj(u"ライブラリ番号："),
        sj(u"    データ番号："),
        sj(u"補足説明："),
        sj(u"："),
        sj(u"項目 (1:OK  2:NG  E:終了)"),
        sj(u"処理 (1:ダウンロード  E:終了)"),
        sj(u"処理 (1:ダウンロード  S:次データ  E:終了)"),
        QByteArray("1"),
        QByteArray("  "),
        QByteArray("\x83"),
        QByteArray("\x81\x46"),
    };
    // A fixed seed gives the same lines in each run.
    QRandomGenerator rng(1414);
    int fixedSeen = 0;
    for (int i = 0; i < 20000; ++i) {
        QByteArray line;
        // One to three parts are joined; about a third of them are a single random byte, the
        // others a piece from the list.
        const int parts = rng.bounded(1, 4);
        for (int p = 0; p < parts; ++p) {
            if (rng.bounded(3) == 0)
                line.append(char(rng.bounded(256)));
            else
                line.append(pieces[rng.bounded(int(std::size(pieces)))]);
        }
        // Lines no classifier takes prove nothing here, as the quick test is free to let them
        // through.
        if (!anyFixedKind(line))
            continue;
        ++fixedSeen;
        ASSERT_TRUE(mayBeExplanationFixedLine(line)) << line.toHex().constData();
    }
    EXPECT_GT(fixedSeen, 1000); // the generator does reach the fixed lines
}
