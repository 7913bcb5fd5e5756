/*
 * Hands a matcher to StartWarmup, offers a second one, and reads calls and ranOn after finish
 * returns, because the matcher writes both from another thread without a lock.
 */
#include "app/StartWarmup.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qm;

TEST(StartWarmup, MatchesTheFontsOnAThreadOfItsOwnOnceAndIsWaitedFor)
{
    StartWarmup warmup;
    int calls = 0;
    std::thread::id ranOn;
    const QFont gothic(QStringLiteral("ＭＳ ゴシック"), 9);
    warmup.run({QFont()}, [&] {
        ++calls;
        ranOn = std::this_thread::get_id();
        return QList<QFont>{gothic};
    });
    warmup.run({}, [&] {
        ++calls;
        return QList<QFont>{};
    });
    warmup.finish();
    EXPECT_EQ(calls, 1);
    EXPECT_NE(ranOn, std::thread::id());
    EXPECT_NE(ranOn, std::this_thread::get_id());
}
