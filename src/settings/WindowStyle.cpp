/*
 * Converts between the stored form of colours and fonts and Qt's QColor and QFont. A colour code
 * is first tested for the system colour mark: a marked code goes through systemColorRole() to a
 * palette entry, any other is unpacked byte by byte. The way back yields plain RGB only, so a
 * system colour that passes through both directions becomes a fixed colour and no longer follows
 * the palette. Fonts keep their colour outside the QFont, which has no place for one.
 */
#include "WindowStyle.h"

#include <QGuiApplication>

namespace qm::settings {

// Several indices share a role (0, 10, 11 and 15 are all Button), so a role can't be turned back
// into an index. Index 25 has no case and gives nothing, like any number above 30.
std::optional<QPalette::ColorRole> systemColorRole(int index)
{
    switch (index) {
    case 0: return QPalette::Button;           // scroll bar
    case 1: return QPalette::Dark;             // desktop
    case 2: return QPalette::Highlight;        // active caption
    case 3: return QPalette::Mid;              // inactive caption
    case 4: return QPalette::Window;           // menu
    case 5: return QPalette::Base;             // window background
    case 6: return QPalette::Shadow;           // window frame
    case 7: return QPalette::WindowText;       // menu text
    case 8: return QPalette::Text;             // window text
    case 9: return QPalette::HighlightedText;  // caption text
    case 10: return QPalette::Button;          // active border
    case 11: return QPalette::Button;          // inactive border
    case 12: return QPalette::Dark;            // application workspace
    case 13: return QPalette::Highlight;       // highlight
    case 14: return QPalette::HighlightedText; // highlighted text
    case 15: return QPalette::Button;          // button face
    case 16: return QPalette::Mid;             // button shadow
    case 17: return QPalette::PlaceholderText; // grey text
    case 18: return QPalette::ButtonText;      // button text
    case 19: return QPalette::WindowText;      // inactive caption text
    case 20: return QPalette::Light;           // button highlight
    case 21: return QPalette::Shadow;          // 3D dark shadow
    case 22: return QPalette::Midlight;        // 3D light
    case 23: return QPalette::ToolTipText;     // info text
    case 24: return QPalette::ToolTipBase;     // info background
    case 26: return QPalette::Link;            // hot-tracked item
    case 27: return QPalette::Highlight;       // gradient active caption
    case 28: return QPalette::Mid;             // gradient inactive caption
    case 29: return QPalette::Highlight;       // menu highlight
    case 30: return QPalette::Window;          // menu bar
    default: return std::nullopt;
    }
}

QColor colorFromCode(quint32 code, const QPalette& palette)
{
    if (isSystemColor(code)) {
        // The low 24 bits are the index: 0x80000005 gives 5 and so Base; 0x80000019 gives 25,
        // which has no role and falls back to Base too. The Active group keeps the result
        // independent of which window has the focus.
        const auto role = systemColorRole(static_cast<int>(code & 0x00FFFFFFu));
        return palette.color(QPalette::Active, role.value_or(QPalette::Base));
    }
    // Red is the lowest byte, the reverse of Qt's own packed order: 0x00FF8000 is red 0, green
    // 128, blue 255.
    return QColor(static_cast<int>(code & 0xFF), static_cast<int>((code >> 8) & 0xFF),
                  static_cast<int>((code >> 16) & 0xFF));
}

QColor colorFromCode(quint32 code) { return colorFromCode(code, QGuiApplication::palette()); }

quint32 codeFromColor(const QColor& color)
{
    // The colour may be held in another model such as HSV, so it is converted before its parts are
    // taken. Alpha is dropped. Red 255, green 128, blue 0 gives 0x000080FF.
    const QColor rgb = color.toRgb();
    return static_cast<quint32>(rgb.red()) | (static_cast<quint32>(rgb.green()) << 8)
        | (static_cast<quint32>(rgb.blue()) << 16);
}

QFont fontFromSlot(const SlotFont& font)
{
    QFont f(font.name);
    // Qt refuses a point size of 0 or less, so such a size leaves the default one in place.
    if (font.size > 0)
        f.setPointSize(font.size);
    f.setBold(font.style & StyleBold);
    f.setItalic(font.style & StyleItalic);
    f.setUnderline(font.style & StyleUnderline);
    f.setStrikeOut(font.style & StyleStrikeOut);
    return f;
}

SlotFont slotFromFont(const QFont& font, quint32 color)
{
    SlotFont s;
    // pointSize() is -1 for a font sized in pixels; it is stored as MainFontSize.
    s.size = font.pointSize() > 0 ? font.pointSize() : MainFontSize;
    s.name = font.family();
    s.color = color;
    // Each style is its own bit, so they add up: bold and underlined is 1 + 4 = 5.
    s.style = (font.bold() ? StyleBold : 0) | (font.italic() ? StyleItalic : 0)
        | (font.underline() ? StyleUnderline : 0) | (font.strikeOut() ? StyleStrikeOut : 0);
    return s;
}

void registerFontSubstitutions()
{
    // Substitutes are tried in list order when the named family is missing. A QFont still reports
    // the family it was asked for, so slotFromFont() stores the Windows name and not the
    // substitute's.
    const QStringList gothic{QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"), QStringLiteral("VL Gothic"),
                             QStringLiteral("Noto Sans CJK JP")};
    const QStringList pgothic{QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック")};
    const QStringList mincho{QStringLiteral("IPAMincho"), QStringLiteral("IPA明朝")};
    for (const QString& name : {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic")})
        QFont::insertSubstitutions(name, gothic);
    for (const QString& name :
         {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("MS UI Gothic")})
        QFont::insertSubstitutions(name, pgothic);
    for (const QString& name : {QStringLiteral("ＭＳ 明朝"), QStringLiteral("MS Mincho")})
        QFont::insertSubstitutions(name, mincho);
}

} // namespace qm::settings
