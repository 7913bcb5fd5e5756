#pragma once
// Stored colour codes and slot fonts turned into what widgets take, and back.
#include "Settings.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <optional>

namespace qm::settings {

// Font style bits as stored.
inline constexpr qint32 StyleBold = 1;
inline constexpr qint32 StyleItalic = 2;
inline constexpr qint32 StyleUnderline = 4;
inline constexpr qint32 StyleStrikeOut = 8;

// Is the code a system colour (0x80000000 + n)?
constexpr bool isSystemColor(quint32 code) { return (code & 0xFF000000u) == 0x80000000u; }

// The palette colour that stands in for system colour n (5 window background, 8 window
// text, 13 highlight, 15 button face, …); nothing for an index with no counterpart.
std::optional<QPalette::ColorRole> systemColorRole(int index);

// The colour a code names: system colours from `palette`, else 0x00BBGGRR. Unknown system
// colour indices read as the window background.
QColor colorFromCode(quint32 code, const QPalette& palette);
// The same against the application's palette.
QColor colorFromCode(quint32 code);
// 0x00BBGGRR of a colour (never a system code).
quint32 codeFromColor(const QColor& color);

// The stored font as a QFont (default pitch); names are substituted as fontconfig knows them.
QFont fontFromSlot(const SlotFont& font);
// A QFont's size, name and style as stored, keeping `color`.
SlotFont slotFromFont(const QFont& font, quint32 color);

// Fonts named by Windows programs that this machine has under other names: registered
// once as Qt font substitutions ("ＭＳ ゴシック" → IPA Gothic and the like).
void registerFontSubstitutions();

} // namespace qm::settings
