// Where a stored window place comes back: as stored while its top strip is on a screen, else
// onto the primary screen.
#include "app/frame/WindowPlace.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace qm;

TEST(WindowPlace, APlaceOffEveryScreenMovesOntoTheFallbackByAsLittleAsPossible)
{
    const QRect primary(0, 0, 1280, 1024);
    const QRect left(-1920, 0, 1920, 1080); // a second screen left of the primary one
    const QList<QRect> screens{primary, left};
    const QSize size(500, 400);
    struct Case {
        const char* name;
        QPoint stored;
        QPoint expected;
    };
    const Case cases[] = {
        {"wholly on the primary screen", {40, 40}, {40, 40}},
        {"on the second screen", {-1000, 100}, {-1000, 100}},
        {"across both screens", {-250, 10}, {-250, 10}},
        {"partly off the right edge, top strip on the screen", {1100, 40}, {1100, 40}},
        {"only a sliver of the top strip on the screen", {1200, 40}, {780, 40}},
        {"above the top, where the menu bar cannot be reached", {40, -20}, {40, TitleBarAllowance}},
        {"below every screen", {40, 1100}, {40, 624}},
        {"the top strip just fits at the bottom", {40, 1024 - ReachableStripHeight}, {40, 1024 - ReachableStripHeight}},
        {"one pixel lower", {40, 1024 - ReachableStripHeight + 1}, {40, 624}},
        {"far left of both", {-5000, 40}, {0, 40}},
        {"far away on both axes", {9000, -9000}, {780, TitleBarAllowance}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reachablePlace(c.stored, size, screens, primary), c.expected);
    }
}

TEST(WindowPlace, AWindowLargerThanTheFallbackKeepsItsCornerOnItAndTheTitleBarGetsRoomWhenItFits)
{
    const QRect primary(0, 0, 800, 600);
    EXPECT_EQ(reachablePlace({3000, 3000}, QSize(1000, 700), {primary}, primary), QPoint(0, 0));
    // Too high for room above it: the client area's top goes to the screen's top.
    EXPECT_EQ(reachablePlace({40, -100}, QSize(300, 600 - TitleBarAllowance + 1), {primary}, primary), QPoint(40, 0));
    EXPECT_EQ(reachablePlace({40, -100}, QSize(300, 600 - TitleBarAllowance), {primary}, primary),
              QPoint(40, TitleBarAllowance));
    // A fallback that is not at the origin (a panel at the top).
    const QRect available(0, 32, 800, 568);
    EXPECT_EQ(reachablePlace({100, 0}, QSize(300, 200), {available}, available), QPoint(100, 32 + TitleBarAllowance));
}

TEST(WindowPlace, NoScreensLeavesThePlaceAsStored)
{
    EXPECT_EQ(reachablePlace({-7000, 40}, QSize(500, 400), {}, QRect()), QPoint(-7000, 40));
}
