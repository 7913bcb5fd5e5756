// The own settings table: names, defaults, stored forms, and the colour and font conversions.
#include "settings/Settings.h"
#include "settings/WindowStyle.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace qm;
using namespace qm::settings;

// Pins down the settings table: each setting object carries its stored name and its default, and
// reads and writes go through it, while raw strings read from the "Env" key show the stored form.
// The WindowStyle tests need no store and convert colour codes and slot fonts to their Qt
// counterparts and back. The defaults can be seen only while nothing is stored, so this test first
// requires that the key does not exist.
TEST(SettingsTable, NamesAndDefaults)
{
    Registry registry(QStringLiteral("Quillmap"));
    const Settings s(registry);
    EXPECT_FALSE(s.keyExists());
    // The default belongs to the setting object, not to the stored name: two settings share
    // "Win98UI" with opposite defaults, and two share "FileTrayHeight" with 150 and 200. Once a
    // value is stored, both objects of a pair find the same one.
    struct Flag {
        const FlagSetting& setting;
        const char* name;
        bool fallback;
    } flags[] = {
        {Win98UI, "Win98UI", false},
        {Win98UIInDialog, "Win98UI", true},
        {FullChange, "FullChange", true},
        {InspectorDisp, "InspectorDisp", false},
        {ExplEditDisp, "ExplEditDisp", true},
        {ToolBarDisp, "ToolBarDisp", true},
        {UpperDistinguish, "UpperDistinguish", false},
        {RegularExpress, "RegularExpress", false},
        {Aimai, "Aimai", false},
    };
    for (const Flag& f : flags) {
        EXPECT_EQ(f.setting.name, QString::fromLatin1(f.name));
        EXPECT_EQ(s.read(f.setting), f.fallback) << f.name;
    }
    // The position defaults follow from the screen size: (1024 - 600) / 2 = 212 and (768 - 400) /
    // 2 = 184. The division drops the fraction towards zero, so 599 gives 0, and a negative result
    // is kept, so a height of 0 gives -200.
    struct Integer {
        IntegerSetting setting;
        const char* name;
        qint32 fallback;
    } integers[] = {
        {PageOffset, "PageOffset", 100},
        {ArchTrayWidth, "ArchTrayWidth", 100},
        {InspectorWidth, "InspectorWidth", 180},
        {Width, "Width", 500},
        {Height, "Height", 400},
        {FileTrayHeight, "FileTrayHeight", 150},
        {FileTrayHeightInToggle, "FileTrayHeight", 200},
        {leftSetting(1024), "Left", 212},
        {topSetting(768), "Top", 184},
        {leftSetting(599), "Left", 0},
        {topSetting(0), "Top", -200},
        {columnWidth(0), "ColumnWidth0", 300},
        {columnWidth(3), "ColumnWidth3", 50},
        {columnWidth(6), "ColumnWidth6", 100},
        {columnWidth(7), "ColumnWidth7", 50},
        {slotFontSize(2), "Font2Size", 9},
        {slotFontStyle(3), "Font3Style", 0},
    };
    for (const Integer& i : integers) {
        EXPECT_EQ(i.setting.name, QString::fromLatin1(i.name));
        EXPECT_EQ(s.read(i.setting), i.fallback) << i.name;
    }
    EXPECT_EQ(slotColor(1).name, "Color1");
    EXPECT_EQ(s.read(slotColor(1)), 0x80000005u);
    EXPECT_EQ(slotFontColor(0).name, "Font0Color");
    EXPECT_EQ(s.read(slotFontColor(0)), 0x80000008u);
    EXPECT_EQ(slotFontName(3).name, "Font3Name");
    EXPECT_EQ(s.read(slotFontName(3)), "ＭＳ ゴシック");
    EXPECT_EQ(s.readSlot(2), SlotStyle{});
    EXPECT_FALSE(s.keyExists()); // reading creates nothing
}

TEST(SettingsTable, StoredFormsAndRanges)
{
    Registry registry(QStringLiteral("Quillmap"));
    Settings s(registry);
    s.write(FullChange, false);
    s.write(slotColor(0), 0x80000005u);
    s.write(slotColor(1), 0x000000FFu);
    s.write(PageOffset, 20000); // beyond 0 … 10000
    s.write(ArchTrayWidth, -5); // beyond 0 … 200
    // Width is not held to a range as the two settings above are, so the negative value is stored
    // unchanged.
    s.write(Width, -12);
    const QString env = QStringLiteral("Env");
    EXPECT_EQ(registry.readString(env, "FullChange"), "0");
    // Colours are stored as signed 32-bit decimals: 0x80000005 is 2147483653, and less 4294967296
    // that is -2147483643. Codes without the top bit, such as 0xFF, keep their plain value.
    EXPECT_EQ(registry.readString(env, "Color0"), "-2147483643");
    EXPECT_EQ(registry.readString(env, "Color1"), "255");
    EXPECT_EQ(registry.readString(env, "PageOffset"), "10000");
    EXPECT_EQ(registry.readString(env, "ArchTrayWidth"), "0");
    EXPECT_EQ(registry.readString(env, "Width"), "-12");
    // A stored value out of range or not a number reads within range / as the default.
    registry.writeString(env, "PageOffset", "123456");
    registry.writeString(env, "ArchTrayWidth", "wide");
    // A number beyond the range reads as the nearest bound, while text that is no number reads as
    // the default, here 100 and not the lower bound 0.
    EXPECT_EQ(s.read(PageOffset), 10000);
    EXPECT_EQ(s.read(ArchTrayWidth), 100);

    SlotStyle style;
    style.color = 0x00336699;
    style.font = SlotFont{14, QStringLiteral("IPAGothic"), 0x80000012u, StyleBold | StyleUnderline};
    s.writeSlot(3, style);
    // Colour, size, name, font colour and style flags must all survive the round trip for the two
    // to compare equal.
    EXPECT_EQ(s.readSlot(3), style);
    EXPECT_EQ(registry.readString(env, "Font3Color"), "-2147483630");
    EXPECT_TRUE(s.keyExists());
}

TEST(WindowStyle, ColourCodes)
{
    // Four distinct colours, so that a code mapped to the wrong palette role cannot pass by
    // chance.
    QPalette p;
    p.setColor(QPalette::Base, QColor(1, 2, 3));
    p.setColor(QPalette::Text, QColor(4, 5, 6));
    p.setColor(QPalette::Highlight, QColor(7, 8, 9));
    p.setColor(QPalette::Button, QColor(10, 11, 12));
    EXPECT_EQ(colorFromCode(0x80000005u, p), QColor(1, 2, 3));
    EXPECT_EQ(colorFromCode(0x80000008u, p), QColor(4, 5, 6));
    EXPECT_EQ(colorFromCode(0x8000000Du, p), QColor(7, 8, 9));
    EXPECT_EQ(colorFromCode(0x8000000Fu, p), QColor(10, 11, 12));
    EXPECT_EQ(colorFromCode(0x800000FFu, p), QColor(1, 2, 3)); // unknown: the background
    EXPECT_EQ(colorFromCode(0x000000FFu, p), QColor(255, 0, 0));
    EXPECT_EQ(colorFromCode(0x00FF0000u, p), QColor(0, 0, 255));
    // Red sits in the lowest byte and blue in the third, the reverse of Qt's #RRGGBB: 0x00123456
    // is red 0x56, green 0x34, blue 0x12.
    EXPECT_EQ(colorFromCode(0x00123456u, p), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(codeFromColor(QColor(0x56, 0x34, 0x12)), 0x00123456u);
    // White becomes 0x00FFFFFF: the top bit that marks a system colour stays clear, so a picked
    // colour is not taken for one.
    EXPECT_FALSE(isSystemColor(codeFromColor(QColor(255, 255, 255))));
}

TEST(WindowStyle, FontsAndTheirSubstitutes)
{
    const SlotFont stored{11, QStringLiteral("ＭＳ ゴシック"), 0x80000008u, StyleBold | StyleItalic | StyleStrikeOut};
    const QFont f = fontFromSlot(stored);
    EXPECT_EQ(f.pointSize(), 11);
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.italic());
    EXPECT_FALSE(f.underline());
    EXPECT_TRUE(f.strikeOut());
    // A QFont has no colour, so the slot's colour is passed alongside to make the round trip
    // complete.
    EXPECT_EQ(slotFromFont(f, stored.color), stored);

    // The Windows font name resolves to the Japanese gothic face installed with the program.
    registerFontSubstitutions();
    // Qt keeps substitutes in lower case, hence the spelling here against "IPAGothic" below.
    EXPECT_TRUE(QFont::substitutes(QStringLiteral("ＭＳ ゴシック")).contains(QStringLiteral("ipagothic")));
    // QFontInfo reports the face really matched, not the one asked for, so this needs the font to
    // be available where the test runs.
    EXPECT_EQ(QFontInfo(fontFromSlot(SlotFont{})).family(), "IPAGothic");
}

TEST(SettingsTable, EditWritesEverythingTogether)
{
    Registry registry(QStringLiteral("Quillmap"));
    Settings s(registry);
    s.edit([](Settings& own) {
        own.write(Width, 640);
        own.writeSlot(1, SlotStyle{0x00102030u, SlotFont{}});
        own.write(ExplEditDisp, false);
    });
    EXPECT_EQ(s.read(Width), 640);
    EXPECT_EQ(s.readSlot(1).color, 0x00102030u);
    EXPECT_FALSE(s.read(ExplEditDisp));
    // A failure inside discards every write of that edit; later writes go straight through.
    EXPECT_THROW(s.edit([](Settings& own) {
        // Written before the throw, so reading 640 afterwards shows that the write was dropped and
        // not merely never reached.
        own.write(Width, 1);
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(s.read(Width), 640);
    // Shows that the failed edit has ended: were it still collecting writes, this one would not be
    // stored directly.
    s.write(Height, 300);
    EXPECT_EQ(s.read(Height), 300);
}
