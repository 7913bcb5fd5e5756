#pragma once
// The program's own settings under Software\Orrin\Quillmap, subkey "Env": every value name
// and its read default in one table, and typed reads and writes over the Registry.
#include "platform/Registry.h"

#include <QString>
#include <QStringView>
#include <functional>

namespace qm::settings {

// Subkey holding every own value (and Tidewire's values under its own key).
inline constexpr QStringView EnvKey = u"Env";

struct FlagSetting {
    QString name;
    bool fallback;
};

// An integer; a value outside [min, max] is brought into that range when read and when written.
// Where a value below min makes no sense at all (a page size of 0), it reads as the fallback.
struct IntegerSetting {
    QString name;
    qint32 fallback;
    qint32 min = INT32_MIN;
    qint32 max = INT32_MAX;
    bool fallbackBelowMin = false;
};

struct TextSetting {
    QString name;
    QString fallback;
};

// A 32-bit colour code (0x80000000 + n system colour n, else 0x00BBGGRR).
struct ColorSetting {
    QString name;
    quint32 fallback;
};

// System colour codes the defaults use.
inline constexpr quint32 WindowBackgroundColor = 0x80000005u;
inline constexpr quint32 WindowTextColor = 0x80000008u;

// The main window's own font: every slot font defaults to its size and style.
inline constexpr qint32 MainFontSize = 9;
inline constexpr qint32 MainFontStyle = 0;
inline const QString DefaultFontName = QStringLiteral("ＭＳ ゴシック");

inline constexpr int SlotCount = 4;   // 0 inspector, 1 data list, 2 search list, 3 viewer
inline constexpr int ColumnCount = 8; // data list columns

// ---- the table -------------------------------------------------------------------------
// Window creation reads Win98UI with false; the settings dialog reads it with true.
inline const FlagSetting Win98UI{QStringLiteral("Win98UI"), false};
inline const FlagSetting Win98UIInDialog{QStringLiteral("Win98UI"), true};
inline const FlagSetting FullChange{QStringLiteral("FullChange"), true};
// The search page size divides the hits into pages: 0 is refused, and reads as the default.
inline const IntegerSetting PageOffset{QStringLiteral("PageOffset"), 100, 1, 10000, true};
inline const FlagSetting InspectorDisp{QStringLiteral("InspectorDisp"), false};
inline const IntegerSetting ArchTrayWidth{QStringLiteral("ArchTrayWidth"), 100, 0, 200};
inline const TextSetting Ver{QStringLiteral("Ver"), {}};
inline const QString VerWritten = QStringLiteral("20106");
inline const IntegerSetting InspectorWidth{QStringLiteral("InspectorWidth"), 180};
inline const IntegerSetting Width{QStringLiteral("Width"), 500};
inline const IntegerSetting Height{QStringLiteral("Height"), 400};
// "Left" and "Top" default to a place that depends on the screen: see leftSetting/topSetting.
inline const QString LeftName = QStringLiteral("Left");
inline const QString TopName = QStringLiteral("Top");
inline const IntegerSetting FileTrayHeight{QStringLiteral("FileTrayHeight"), 150};
// The viewer toggle reads the same value with its own default.
inline const IntegerSetting FileTrayHeightInToggle{QStringLiteral("FileTrayHeight"), 200};
inline const FlagSetting ExplEditDisp{QStringLiteral("ExplEditDisp"), true};
inline const FlagSetting ToolBarDisp{QStringLiteral("ToolBarDisp"), true};
inline const FlagSetting ExplEditInspectorDisp{QStringLiteral("ExplEditInspectorDisp"), false};
inline const FlagSetting UpperDistinguish{QStringLiteral("UpperDistinguish"), false};
inline const FlagSetting RegularExpress{QStringLiteral("RegularExpress"), false};
inline const FlagSetting Aimai{QStringLiteral("Aimai"), false};

// Data list column widths "ColumnWidth0" … "ColumnWidth7".
inline constexpr qint32 ColumnWidthDefaults[ColumnCount] = {300, 100, 100, 50, 50, 50, 100, 50};
IntegerSetting columnWidth(int column);

// Per-slot style values "Color<i>", "Font<i>Size", "Font<i>Name", "Font<i>Color", "Font<i>Style".
ColorSetting slotColor(int slot);
IntegerSetting slotFontSize(int slot);
TextSetting slotFontName(int slot);
ColorSetting slotFontColor(int slot);
IntegerSetting slotFontStyle(int slot);

// (screen width − 600) / 2 and (screen height − 400) / 2, truncated toward zero.
IntegerSetting leftSetting(int screenWidth);
IntegerSetting topSetting(int screenHeight);

// ---- Tidewire's values (its key, subkey "Env") -------------------------------------------
inline const TextSetting TidewireLogFolder{QStringLiteral("LogFolder"), {}};
inline const TextSetting TidewireUploadFolder{QStringLiteral("UploadFolder"), {}};
inline const TextSetting TidewireDownloadFolder{QStringLiteral("DownloadFolder"), {}};
// The auto-pilot script: its name when Tidewire names none, and the editor the user opens it with.
inline const QString TidewirePadName = QStringLiteral("PAD");
inline const TextSetting TidewireEditor{QStringLiteral("Editor"), {}};
inline const TextSetting TidewireEditorOpt{QStringLiteral("EditorOpt"), {}};
inline const QString TidewireQmap = QStringLiteral("Qmap");       // written: the program's path
inline const QString TidewireQmapUse = QStringLiteral("QmapUse"); // written: "1"

// A font of a window slot as stored: size in points, name, colour code, style bits
// (1 bold, 2 italic, 4 underline, 8 strike-out).
struct SlotFont {
    qint32 size = MainFontSize;
    QString name = DefaultFontName;
    quint32 color = WindowTextColor;
    qint32 style = MainFontStyle;
    friend bool operator==(const SlotFont&, const SlotFont&) = default;
};

// Background colour and font of one window slot.
struct SlotStyle {
    quint32 color = WindowBackgroundColor;
    SlotFont font;
    friend bool operator==(const SlotStyle&, const SlotStyle&) = default;
};

// Typed access to one product's "Env" values; defaults come from the setting given.
class Settings final {
public:
    explicit Settings(Registry& registry);

    Registry& registry() { return registry_; }
    // Does the product key exist? (opened without creating it)
    bool keyExists() const;

    bool read(const FlagSetting& s) const;
    qint32 read(const IntegerSetting& s) const;
    QString read(const TextSetting& s) const;
    quint32 read(const ColorSetting& s) const;
    void write(const FlagSetting& s, bool value);
    void write(const IntegerSetting& s, qint32 value);
    void write(const TextSetting& s, const QString& value);
    void write(const ColorSetting& s, quint32 value);
    // A value by name, for the few that are only ever written.
    void writeText(const QString& name, const QString& value);

    SlotStyle readSlot(int slot) const;
    void writeSlot(int slot, const SlotStyle& style);

    // Runs `writes` so that every write it makes reaches the store in one rewrite; an
    // exception from it discards them all.
    void edit(const std::function<void(Settings&)>& writes);

private:
    template <class Write> void store(Write&& write);

    Registry& registry_;
    Registry::Editor* editor_ = nullptr; // set while edit() records
};

} // namespace qm::settings
