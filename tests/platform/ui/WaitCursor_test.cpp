// The hourglass: over a window on the screen it shows and nests; before any window is on the
// screen it is left out, and the cursor of the scopes around it is what comes back.
#include "platform/ui/WaitCursor.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

using namespace qm;

namespace {

bool hourglass()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

TEST(WaitCursor, ShownOnlyOverAWindowOnTheScreen)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    QWidget window;
    std::optional<WaitCursor> beforeShow(std::in_place);
    EXPECT_FALSE(hourglass());

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    {
        const WaitCursor outer;
        EXPECT_TRUE(hourglass());
        {
            const WaitCursor inner;
            EXPECT_TRUE(hourglass());
        }
        EXPECT_TRUE(hourglass());
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The scope made before the show restores nothing it did not set.
    beforeShow.reset();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
