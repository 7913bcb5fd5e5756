// Toolbar1 with its buttons, and its place kept under the "Toolbar1" subkey across starts.
#include "AppTestSupport.h"
#include "app/frame/MainCommands.h"
#include "app/frame/MainToolbar.h"
#include "app/frame/ToolbarPlacement.h"
#include "platform/Registry.h"
#include "support/Printers.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace qm {
namespace {

// Both the registry subkey of the placement and, in the main window, the object name by which the
// toolbar is found.
const QString Subkey = QStringLiteral("Toolbar1");

// The toolbar's button with this form name (nullptr when none).
QAction* buttonNamed(const QToolBar& toolbar, const QString& name)
{
    // Separators are actions too, so they are passed over before the name is compared.
    for (QAction* a : toolbar.actions())
        if (!a->isSeparator() && a->objectName() == name)
            return a;
    return nullptr;
}

// A main window with Toolbar1 in its top dock, as at creation; nothing shown yet.
// Runs a command's handler at once, as the session's runner would when no command runs.
void runAtOnce(const std::function<void()>& handler) { handler(); }

// Holds what a placement needs without the real main window. Members are destroyed in reverse
// order, so the placement goes first, while window and toolbar still exist, and the command set
// goes last, after the buttons that use it.
struct ToolbarWindow {
    CommandSet commands{runAtOnce};
    QMainWindow window;
    MainToolbar* toolbar = nullptr;
    std::unique_ptr<ToolbarPlacement> placement;

    explicit ToolbarWindow(Registry& registry)
    {
        // Gives the docks something to surround; the left dock test measures the toolbar against
        // this widget's position.
        window.setCentralWidget(new QWidget);
        window.resize(500, 400);
        // The window is the parent and deletes the toolbar, hence the plain pointer.
        toolbar = new MainToolbar(commands, &window);
        window.addToolBar(Qt::TopToolBarArea, toolbar);
        // Built with the toolbar already docked on top, so that is where it stays if load() finds
        // nothing stored. save() writes to this registry later, and the tests declare the registry
        // before the window so that it lives longer.
        placement = std::make_unique<ToolbarPlacement>(window, *toolbar, registry);
    }
    void show()
    {
        window.show();
        QApplication::processEvents();
    }
};

// The member is constructed before the constructor's body runs, although it is declared below it,
// so deleteKey() works on a ready object. Clearing the key keeps places stored by earlier tests
// out of this one.
struct FreshRegistry {
    FreshRegistry() { registry.deleteKey(); }
    Registry registry{QStringLiteral("Quillmap")};
};

TEST(MainToolbar, EveryButtonHasItsOwnSixteenPixelIcon)
{
    CommandSet commands(runAtOnce);
    MainToolbar toolbar(commands);
    EXPECT_EQ(toolbar.iconSize(), QSize(16, 16));
    std::vector<QImage> images;
    for (QAction* a : toolbar.actions()) {
        if (a->isSeparator())
            continue;
        SCOPED_TRACE(a->objectName().toStdString());
        const QImage image = a->icon().pixmap(16, 16).toImage();
        // Fatal, because the loops below read every pixel of a 16 by 16 image.
        ASSERT_EQ(image.size(), QSize(16, 16));
        int painted = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                painted += qAlpha(image.pixel(x, y)) > 0;
        // More than 20 of the 256 pixels must be other than fully transparent, so a blank or
        // nearly blank icon fails.
        EXPECT_GT(painted, 20);
        // Compared with each icon before it, so nine buttons give 36 comparisons and two buttons
        // sharing a picture are caught.
        for (const QImage& other : images)
            EXPECT_NE(image, other);
        images.push_back(image);
    }
    EXPECT_EQ(images.size(), 9u);
}

TEST(MainToolbar, ForumDownloadButtonGoesWithItsHintAndBoundButtonsRun)
{
    CommandSet commands(runAtOnce);
    MainToolbar toolbar(commands);
    QAction* forum = buttonNamed(toolbar, QStringLiteral("FDownPADMakeButton"));
    EXPECT_FALSE(forum->isEnabled());
    EXPECT_TRUE(forum->toolTip().isEmpty()) << "no hint at start";
    // The hint comes and goes with the enabled state: both are checked after each switch, and the
    // second switch must bring back the state at start.
    toolbar.setForumDownloadEnabled(true);
    EXPECT_TRUE(forum->isEnabled());
    EXPECT_EQ(forum->toolTip(), QStringLiteral("ﾌｫｰﾗﾑﾀﾞｳﾝPAD作成予約"));
    toolbar.setForumDownloadEnabled(false);
    EXPECT_FALSE(forum->isEnabled());
    EXPECT_TRUE(forum->toolTip().isEmpty());

    int runs = 0;
    // Bound after the toolbar was built, yet the button runs the handler. runAtOnce calls it
    // within trigger(), so the count can be checked without waiting.
    commands.bind(Command::ToggleInspector, [&runs] { ++runs; });
    QAction* inspector = buttonNamed(toolbar, QStringLiteral("InspectorDispButton"));
    EXPECT_TRUE(inspector->isEnabled());
    inspector->trigger();
    EXPECT_EQ(runs, 1);
}

TEST(ToolbarPlacement, ValuesAreStoredUnderTheirNames)
{
    FreshRegistry r;
    ToolbarPlace p;
    p.visible = false;
    p.dock = ToolbarPlace::Dock::Floating;
    p.row = 2;
    p.pos = 17;
    // Right and bottom are stored as left + width and top + height: 100 + 250 = 350 and 120 + 30 =
    // 150. QRect's own right() would give 349, so using it on one side would shrink the bar by a
    // pixel with each save and load. FloatRightX repeats the right edge.
    p.setFloatRect(QRect(100, 120, 250, 30));
    ToolbarPlacement::write(r.registry, Subkey, p);

    const std::pair<const char*, const char*> stored[] = {
        {"Visible", "0"},      {"DockedTo", "nil"},    {"DockRow", "2"},
        {"DockPos", "17"},     {"FloatLeft", "100"},   {"FloatTop", "120"},
        {"FloatRight", "350"}, {"FloatBottom", "150"}, {"FloatRightX", "350"},
    };
    for (const auto& [name, value] : stored)
        EXPECT_EQ(r.registry.readString(Subkey, QString::fromLatin1(name)), QString::fromLatin1(value)) << name;
    EXPECT_EQ(ToolbarPlacement::read(r.registry, Subkey), p);
    EXPECT_EQ(p.floatRect(), QRect(100, 120, 250, 30));

    const std::pair<ToolbarPlace::Dock, const char*> docks[] = {
        {ToolbarPlace::Dock::Top, "Dock971"},
        {ToolbarPlace::Dock::Left, "Dock97Left"},
        {ToolbarPlace::Dock::Right, "Dock972"},
        {ToolbarPlace::Dock::Floating, "nil"},
    };
    // Both directions are checked against the same table, so a name written by one version of the
    // mapping is also read back as the same dock.
    for (const auto& [dock, name] : docks) {
        EXPECT_EQ(ToolbarPlacement::dockName(dock), QString::fromLatin1(name));
        EXPECT_EQ(ToolbarPlacement::dockFromName(QString::fromLatin1(name)), dock);
    }
}

TEST(ToolbarPlacement, NothingStoredLeavesTheToolbarOnTopAndBadValuesTakeDefaults)
{
    FreshRegistry r;
    // An empty result is different from a place full of defaults: it tells load() to leave the
    // toolbar as the window set it up.
    EXPECT_FALSE(ToolbarPlacement::read(r.registry, Subkey).has_value());
    {
        ToolbarWindow w(r.registry);
        w.placement->load();
        w.show();
        EXPECT_EQ(w.window.toolBarArea(w.toolbar), Qt::TopToolBarArea);
        EXPECT_FALSE(w.toolbar->isHidden());
        EXPECT_FALSE(w.toolbar->isFloating());
    }

    // One stored value is enough for a place to be read. An unknown dock name and a row that is no
    // number then each take their default, without spoiling the rest.
    r.registry.writeString(Subkey, QStringLiteral("DockedTo"), QStringLiteral("Dock99"));
    r.registry.writeString(Subkey, QStringLiteral("DockRow"), QStringLiteral("two"));
    const auto read = ToolbarPlacement::read(r.registry, Subkey);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, ToolbarPlace{});
}

TEST(ToolbarPlacement, MovedToTheLeftDockItOpensThereAtTheNextStart)
{
    FreshRegistry r;
    {
        ToolbarWindow w(r.registry);
        w.placement->load();
        w.show();
        // Moves the bar as a drag by the user would end, without the placement being told; save()
        // has to find out the dock from the window.
        w.window.addToolBar(Qt::LeftToolBarArea, w.toolbar);
        QApplication::processEvents();
        w.placement->save();
    }
    EXPECT_EQ(r.registry.readString(Subkey, QStringLiteral("DockedTo")), QStringLiteral("Dock97Left"));
    EXPECT_EQ(r.registry.readString(Subkey, QStringLiteral("Visible")), QStringLiteral("1"));
    // Alone in its dock, the bar is in the first row at the first position, and both count from 0.
    EXPECT_EQ(r.registry.readString(Subkey, QStringLiteral("DockRow")), QStringLiteral("0"));
    EXPECT_EQ(r.registry.readString(Subkey, QStringLiteral("DockPos")), QStringLiteral("0"));

    ToolbarWindow next(r.registry);
    // Loaded before the window is shown, as at a real start.
    next.placement->load();
    next.show();
    EXPECT_EQ(next.window.toolBarArea(next.toolbar), Qt::LeftToolBarArea);
    EXPECT_FALSE(next.toolbar->isFloating());
    EXPECT_EQ(next.toolbar->orientation(), Qt::Vertical);
    EXPECT_EQ(next.toolbar->x(), 0);
    // The bar must take its own room at the left edge and not lie over the central widget.
    EXPECT_LE(next.toolbar->geometry().right(), next.window.centralWidget()->x());
}

TEST(ToolbarPlacement, RightDockHiddenAndFloatingPlacesComeBack)
{
    FreshRegistry r;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Only the corner matters here, so the size is left at zero; the real size is taken from the
    // toolbar's size hint when the place is applied.
    const QRect floating(screen.left() + 60, screen.top() + 70, 0, 0);
    {
        ToolbarWindow w(r.registry);
        w.show();
        ToolbarPlace p;
        p.dock = ToolbarPlace::Dock::Right;
        p.visible = false;
        w.placement->apply(p);
        QApplication::processEvents();
        EXPECT_EQ(w.window.toolBarArea(w.toolbar), Qt::RightToolBarArea);
        EXPECT_TRUE(w.toolbar->isHidden());
        w.placement->save();
    }
    {
        ToolbarWindow w(r.registry);
        w.placement->load();
        w.show();
        EXPECT_EQ(w.window.toolBarArea(w.toolbar), Qt::RightToolBarArea);
        // Showing the main window must not bring back a bar that was stored as hidden.
        EXPECT_TRUE(w.toolbar->isHidden());

        // A fresh place is visible by default, so applying it also ends the hidden state restored
        // from the previous window.
        ToolbarPlace p;
        p.dock = ToolbarPlace::Dock::Floating;
        p.setFloatRect(QRect(floating.topLeft(), w.toolbar->sizeHint()));
        w.placement->apply(p);
        QApplication::processEvents();
        EXPECT_TRUE(w.toolbar->isFloating());
        EXPECT_FALSE(w.toolbar->isHidden());
        EXPECT_EQ(w.toolbar->geometry().topLeft(), floating.topLeft());
        w.placement->save();
    }
    EXPECT_EQ(r.registry.readString(Subkey, QStringLiteral("DockedTo")), QStringLiteral("nil"));
    EXPECT_EQ(r.registry.readInteger(Subkey, QStringLiteral("FloatLeft"), -1), floating.left());
    EXPECT_EQ(r.registry.readInteger(Subkey, QStringLiteral("FloatTop"), -1), floating.top());

    ToolbarWindow next(r.registry);
    next.placement->load();
    // A floating toolbar is a window of its own and appears with the main window.
    QApplication::processEvents();
    // The floating place is loaded already, but the bar has to wait for its main window and not
    // appear on its own before it.
    EXPECT_FALSE(next.toolbar->isVisible());
    next.show();
    EXPECT_TRUE(next.toolbar->isFloating());
    EXPECT_TRUE(next.toolbar->isVisible());
    EXPECT_EQ(next.toolbar->geometry().topLeft(), floating.topLeft());

    // Docked again, its floating place is still what is stored.
    next.window.addToolBar(Qt::TopToolBarArea, next.toolbar);
    QApplication::processEvents();
    EXPECT_FALSE(next.toolbar->isFloating());
    next.placement->save();
    EXPECT_EQ(r.registry.readString(Subkey, QStringLiteral("DockedTo")), QStringLiteral("Dock971"));
    EXPECT_EQ(r.registry.readInteger(Subkey, QStringLiteral("FloatLeft"), -1), floating.left());
    EXPECT_EQ(r.registry.readInteger(Subkey, QStringLiteral("FloatTop"), -1), floating.top());
}

TEST(ToolbarPlacement, AFloatingToolbarClosedWithTheWindowIsStoredVisible)
{
    // Closing the main window hides its floating tool window with it; the place saved at
    // destruction is still a visible toolbar.
    FreshRegistry r;
    ToolbarWindow w(r.registry);
    w.show();
    ToolbarPlace p;
    p.dock = ToolbarPlace::Dock::Floating;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Well inside the available area, so the correction for places on no screen does not
    // interfere.
    p.setFloatRect(QRect(screen.topLeft() + QPoint(50, 50), w.toolbar->sizeHint()));
    w.placement->apply(p);
    QApplication::processEvents();
    ASSERT_TRUE(w.toolbar->isVisible());
    w.window.close();
    // What the X11 platform does to the main window's tool windows once it has closed.
    w.toolbar->hide();
    QApplication::processEvents();
    w.placement->save();
    EXPECT_EQ(r.registry.readString(Subkey, QStringLiteral("DockedTo")), QStringLiteral("nil"));
    // The bar is hidden at this moment, but because its window closed and not because the user hid
    // it. Storing 0 would lose the toolbar at the next start. A bar hidden while the window is
    // open is stored as hidden, as the right dock test shows.
    EXPECT_EQ(r.registry.readInteger(Subkey, QStringLiteral("Visible"), -1), 1);

    // Shown again (as after automatic browsing), the window brings the bar back with it.
    w.show();
    EXPECT_TRUE(w.toolbar->isVisible());
}

TEST(ToolbarPlacement, AFloatingPlaceOnNoScreenComesBesideTheWindow)
{
    FreshRegistry r;
    ToolbarPlace p;
    p.dock = ToolbarPlace::Dock::Floating;
    // Spans -30000 to -29800 across, far from any usual screen, as a place can be after a monitor
    // has been removed. It is written straight to the registry, so load() meets it as at a start.
    p.setFloatRect(QRect(-30000, -30000, 200, 30));
    ToolbarPlacement::write(r.registry, Subkey, p);

    ToolbarWindow w(r.registry);
    w.window.move(100, 100);
    w.placement->load();
    w.show();
    EXPECT_TRUE(w.toolbar->isFloating());
    // Touching the available area is enough; the exact place beside the window is left open.
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().intersects(w.toolbar->geometry()));
}

} // namespace
} // namespace qm

namespace qm {
namespace {

TEST(ToolbarPlacementInTheMainWindow, TheToolbarMovedToTheLeftDockIsThereAtTheNextStart)
{
    {
        test::TestWindow w;
        // The same round trip through the real window, which calls load and save by itself.
        ASSERT_TRUE(w.showAndSettle());
        auto* toolbar = w->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
        ASSERT_NE(toolbar, nullptr);
        EXPECT_EQ(w->toolBarArea(toolbar), Qt::TopToolBarArea);
        w->addToolBar(Qt::LeftToolBarArea, toolbar);
        QApplication::processEvents();
    } // the window's destruction saves the place
    // Read after the block has ended, because the place is written while the window is being
    // destroyed.
    const Registry own(QStringLiteral("Quillmap"));
    EXPECT_EQ(own.readString(Subkey, QStringLiteral("DockedTo")), QStringLiteral("Dock97Left"));

    test::TestWindow next;
    ASSERT_TRUE(next.showAndSettle());
    auto* toolbar = next->findChild<QToolBar*>(QStringLiteral("Toolbar1"));
    EXPECT_EQ(next->toolBarArea(toolbar), Qt::LeftToolBarArea);
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_EQ(toolbar->x(), 0);
}

} // namespace
} // namespace qm
