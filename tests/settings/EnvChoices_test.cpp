// The settings dialog's first page without the dialog: what it shows on opening, the order of
// OK's writes and window changes, and the number rules of its fields and of stored values.
#include "settings/EnvChoices.h"
#include "settings/NumberField.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::settings;

namespace {

const QString Env = QStringLiteral("Env");

// A main window that records what OK hands it, with the stored values seen at each step.
struct RecordingWindow {
    Registry& registry;
    qint32 pageSize = 100;
    qint32 trayExtent = 100;
    QStringList steps{};

    // The names of the stored values at this moment, in table order.
    QString stored() const
    {
        QStringList names;
        for (const char* name : {"FullChange", "PageOffset", "InspectorDisp", "ArchTrayWidth", "Win98UI"})
            if (registry.valueExists(Env, QString::fromLatin1(name)))
                names << QString::fromLatin1(name);
        return names.join(QLatin1Char(' '));
    }
    EnvSetHooks hooks()
    {
        EnvSetHooks h;
        h.pageSize = [this] { return pageSize; };
        h.archTrayExtent = [this] { return trayExtent; };
        h.setFullChangeMode = [this](bool on) { steps << QStringLiteral("fullChange=%1 [%2]").arg(on).arg(stored()); };
        h.setPageSize = [this](qint32 n) { steps << QStringLiteral("pageSize=%1 [%2]").arg(n).arg(stored()); };
        h.setArchTrayExtent = [this](qint32 n) { steps << QStringLiteral("tray=%1 [%2]").arg(n).arg(stored()); };
        h.applyStyles = [this] { steps << QStringLiteral("styles [%1]").arg(stored()); };
        return h;
    }
};

} // namespace

TEST(EnvChoices, OpeningOnAnEmptyStoreShowsTheDialogsDefaults)
{
    Registry registry(QStringLiteral("Quillmap"));
    const Settings own(registry);
    RecordingWindow window{registry, 37, 150};
    const EnvChoices c = readEnvChoices(own, window.hooks());
    EXPECT_TRUE(c.fullChange);
    EXPECT_FALSE(c.inspectorDisp);
    // The window starts without the Windows 98 style, yet the dialog offers it checked.
    EXPECT_TRUE(c.win98UI);
    EXPECT_FALSE(own.read(Win98UI));
    EXPECT_EQ(c.pageSize, 37);
    EXPECT_EQ(c.archTrayWidth, 150);
    EXPECT_FALSE(registry.keyExists()); // opening stores nothing

    // Stored flags win over the defaults; a tray wider than the field allows shows the bound.
    registry.writeBool(Env, QStringLiteral("FullChange"), false);
    registry.writeBool(Env, QStringLiteral("InspectorDisp"), true);
    registry.writeBool(Env, QStringLiteral("Win98UI"), false);
    window.trayExtent = 640;
    const EnvChoices stored = readEnvChoices(own, window.hooks());
    EXPECT_FALSE(stored.fullChange);
    EXPECT_TRUE(stored.inspectorDisp);
    EXPECT_FALSE(stored.win98UI);
    EXPECT_EQ(stored.archTrayWidth, 200);
}

TEST(EnvChoices, OkStoresAndChangesTheWindowInItsOrder)
{
    Registry registry(QStringLiteral("Quillmap"));
    Settings own(registry);
    RecordingWindow window{registry};
    applyEnvChoices(own, EnvChoices{false, true, 64, 25, true}, window.hooks());
    EXPECT_EQ(window.steps,
              (QStringList{
                  "fullChange=0 [FullChange]",
                  "pageSize=25 [FullChange PageOffset InspectorDisp]",
                  "tray=64 [FullChange PageOffset InspectorDisp ArchTrayWidth Win98UI]",
                  "styles [FullChange PageOffset InspectorDisp ArchTrayWidth Win98UI]",
              }));
    EXPECT_EQ(registry.readString(Env, QStringLiteral("FullChange")), "0");
    EXPECT_EQ(registry.readString(Env, QStringLiteral("PageOffset")), "25");
    EXPECT_EQ(registry.readString(Env, QStringLiteral("InspectorDisp")), "1");
    EXPECT_EQ(registry.readString(Env, QStringLiteral("ArchTrayWidth")), "64");
    EXPECT_EQ(registry.readString(Env, QStringLiteral("Win98UI")), "1");
}

// Typed: the field's text when it loses the focus (or at OK), against the up-down's position,
// and what OK then stores. Stored: a value found in the settings file and what reading gives.
TEST(EnvChoices, NumberRules)
{
    enum class From { Typed, Stored };
    struct Case {
        From from;
        const IntegerSetting& setting;
        const char* text;
        qint32 position; // Typed: the up-down's position before
        qint32 expected; // Typed: the position after, and the value stored; Stored: the value read
    } cases[] = {
        {From::Typed, PageOffset, "0", 100, 1}, // a page size of 0 is refused
        {From::Typed, PageOffset, "-20", 100, 1},
        {From::Typed, PageOffset, "250", 100, 250},
        {From::Typed, PageOffset, "10001", 100, 10000},
        {From::Typed, PageOffset, "123456789012345678901234567890", 100, 10000},
        {From::Typed, PageOffset, " 42 ", 100, 42},
        {From::Typed, PageOffset, "+7", 100, 7},
        {From::Typed, PageOffset, "abc", 300, 300},
        {From::Typed, PageOffset, "", 300, 300},
        {From::Typed, PageOffset, "1e3", 300, 300},
        {From::Typed, PageOffset, "12.5", 300, 300},
        {From::Typed, PageOffset, "1,000", 300, 300},
        {From::Typed, ArchTrayWidth, "0", 100, 0}, // a tray of no width is allowed
        {From::Typed, ArchTrayWidth, "201", 100, 200},
        {From::Typed, ArchTrayWidth, "-1", 100, 0},
        {From::Typed, ArchTrayWidth, "-99999999999999999999", 100, 0},
        {From::Typed, ArchTrayWidth, "wide", 80, 80},
        {From::Stored, PageOffset, "0", 0, 100},
        {From::Stored, PageOffset, "-5", 0, 100},
        {From::Stored, PageOffset, "lots", 0, 100},
        {From::Stored, PageOffset, "", 0, 100},
        {From::Stored, PageOffset, "1", 0, 1},
        {From::Stored, PageOffset, "20000", 0, 10000},
        {From::Stored, ArchTrayWidth, "-5", 0, 0},
        {From::Stored, ArchTrayWidth, "300", 0, 200},
        {From::Stored, ArchTrayWidth, "9x", 0, 100},
    };
    for (const Case& c : cases) {
        Registry registry(QStringLiteral("Quillmap"));
        registry.deleteKey();
        Settings own(registry);
        const QString text = QString::fromLatin1(c.text);
        if (c.from == From::Typed) {
            const qint32 position = positionAfterEdit(text, c.position, rangeOf(c.setting));
            EXPECT_EQ(position, c.expected) << c.setting.name.toStdString() << " typed '" << c.text << "'";
            EnvChoices choices;
            (&c.setting == &PageOffset ? choices.pageSize : choices.archTrayWidth) = position;
            applyEnvChoices(own, choices, {});
            EXPECT_EQ(registry.readString(Env, c.setting.name), QString::number(c.expected))
                << c.setting.name.toStdString() << " typed '" << c.text << "'";
        } else {
            registry.writeString(Env, c.setting.name, text);
            EXPECT_EQ(own.read(c.setting), c.expected) << c.setting.name.toStdString() << " stored '" << c.text << "'";
        }
    }
}

// A hand-edited file: every numeric value of the table that is no decimal number reads as its
// default, never as 0 or as whatever digits it starts with.
TEST(EnvChoices, NumericSettingsThatAreNoNumberReadAsTheirDefault)
{
    Registry registry(QStringLiteral("Quillmap"));
    Settings own(registry);
    std::vector<IntegerSetting> integers{PageOffset,      ArchTrayWidth,  InspectorWidth,
                                         Width,           Height,         leftSetting(1024),
                                         topSetting(768), FileTrayHeight, FileTrayHeightInToggle};
    std::vector<ColorSetting> colors;
    for (int c = 0; c < ColumnCount; ++c)
        integers.push_back(columnWidth(c));
    for (int slot = 0; slot < SlotCount; ++slot) {
        integers.push_back(slotFontSize(slot));
        integers.push_back(slotFontStyle(slot));
        colors.push_back(slotColor(slot));
        colors.push_back(slotFontColor(slot));
    }
    const std::vector<FlagSetting> flags{Win98UI,     Win98UIInDialog,  FullChange,     InspectorDisp, ExplEditDisp,
                                         ToolBarDisp, UpperDistinguish, RegularExpress, Aimai};
    for (const char* junk : {"abc", "", "12abc", "1.5", "0x10", "1,2", "--3", "９"}) {
        const QString text = QString::fromUtf8(junk);
        registry.edit([&](Registry::Editor& e) {
            for (const auto& s : integers)
                e.writeString(Env, s.name, text);
            for (const auto& s : colors)
                e.writeString(Env, s.name, text);
            for (const auto& s : flags)
                e.writeString(Env, s.name, text);
        });
        for (const auto& s : integers)
            EXPECT_EQ(own.read(s), s.fallback) << s.name.toStdString() << " = '" << junk << "'";
        for (const auto& s : colors)
            EXPECT_EQ(own.read(s), s.fallback) << s.name.toStdString() << " = '" << junk << "'";
        for (const auto& s : flags)
            EXPECT_EQ(own.read(s), s.fallback) << s.name.toStdString() << " = '" << junk << "'";
    }
    // A font needs a size: none or a negative one reads as the main window's.
    for (const char* size : {"0", "-12"}) {
        registry.writeString(Env, QStringLiteral("Font2Size"), QString::fromLatin1(size));
        EXPECT_EQ(own.readSlot(2).font.size, MainFontSize) << size;
    }
}
