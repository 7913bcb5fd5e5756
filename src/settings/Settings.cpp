/*
 * Turns the setting descriptors of the table into typed reads and writes, all made under EnvKey. A
 * read goes straight to registry_ with the descriptor's name and fallback, and integers are
 * brought into their range on the way in and on the way out. A write goes through store(), which
 * picks the target: the open editor while edit() runs, registry_ itself otherwise. Since reads
 * don't look at the editor, code running inside edit() should not count on reading back what it
 * has just written.
 */
#include "Settings.h"

#include <algorithm>

namespace qm::settings {

namespace {

QString indexed(QStringView prefix, int index, QStringView suffix = {})
{
    return prefix.toString() + QString::number(index) + suffix.toString();
}

} // namespace

IntegerSetting columnWidth(int column)
{
    // The bounds test comes before the table lookup, so a column outside 0 to 7 is never used as
    // an index: column 0 gets 300, column 8 or -1 gets 50.
    const qint32 fallback = column >= 0 && column < ColumnCount ? ColumnWidthDefaults[column] : 50;
    return {indexed(u"ColumnWidth", column), fallback};
}

ColorSetting slotColor(int slot) { return {indexed(u"Color", slot), WindowBackgroundColor}; }
// A font of no size or a negative one is no font the dialog could have chosen.
IntegerSetting slotFontSize(int slot) { return {indexed(u"Font", slot, u"Size"), MainFontSize, 1, INT32_MAX, true}; }
TextSetting slotFontName(int slot) { return {indexed(u"Font", slot, u"Name"), DefaultFontName}; }
ColorSetting slotFontColor(int slot) { return {indexed(u"Font", slot, u"Color"), WindowTextColor}; }
IntegerSetting slotFontStyle(int slot) { return {indexed(u"Font", slot, u"Style"), MainFontStyle}; }

// A screen narrower than 600 gives a negative default: 1920 gives 660, 500 gives -50.
IntegerSetting leftSetting(int screenWidth) { return {LeftName, (screenWidth - 600) / 2}; }
IntegerSetting topSetting(int screenHeight) { return {TopName, (screenHeight - 400) / 2}; }

Settings::Settings(Registry& registry) : registry_(registry) {}

bool Settings::keyExists() const { return registry_.keyExists(); }

bool Settings::read(const FlagSetting& s) const { return registry_.readBool(EnvKey.toString(), s.name, s.fallback); }

qint32 Settings::read(const IntegerSetting& s) const
{
    const qint32 stored = registry_.readInteger(EnvKey.toString(), s.name, s.fallback);
    // Tested before the clamp, which would otherwise hide it: a stored PageOffset of 0 reads as
    // 100, not as the minimum 1, while 20000 still reads as 10000.
    if (s.fallbackBelowMin && stored < s.min)
        return s.fallback;
    return std::clamp(stored, s.min, s.max);
}

QString Settings::read(const TextSetting& s) const
{
    return registry_.readString(EnvKey.toString(), s.name, s.fallback);
}

quint32 Settings::read(const ColorSetting& s) const
{
    return registry_.readColor(EnvKey.toString(), s.name, s.fallback);
}

// The registry and its editor are different types with the same write calls, so `write` has to be
// a callable that accepts either, such as a lambda taking auto&.
template <class Write> void Settings::store(Write&& write)
{
    if (editor_)
        write(*editor_);
    else
        write(registry_);
}

void Settings::write(const FlagSetting& s, bool value)
{
    store([&](auto& to) { to.writeBool(EnvKey.toString(), s.name, value); });
}

void Settings::write(const IntegerSetting& s, qint32 value)
{
    // Writing has no fallback rule: a PageOffset of 0 is stored as 1.
    store([&](auto& to) { to.writeInteger(EnvKey.toString(), s.name, std::clamp(value, s.min, s.max)); });
}

void Settings::write(const TextSetting& s, const QString& value)
{
    store([&](auto& to) { to.writeString(EnvKey.toString(), s.name, value); });
}

void Settings::write(const ColorSetting& s, quint32 value)
{
    store([&](auto& to) { to.writeColor(EnvKey.toString(), s.name, value); });
}

void Settings::writeText(const QString& name, const QString& value)
{
    store([&](auto& to) { to.writeString(EnvKey.toString(), name, value); });
}

void Settings::edit(const std::function<void(Settings&)>& writes)
{
    // The editor is lent for this callback only, so editor_ is cleared on both ways out; left set,
    // the next write would go through a dangling pointer. The exception is passed on so that the
    // registry learns of the failure.
    registry_.edit([&](Registry::Editor& editor) {
        editor_ = &editor;
        try {
            writes(*this);
        } catch (...) {
            editor_ = nullptr;
            throw;
        }
        editor_ = nullptr;
    });
}

SlotStyle Settings::readSlot(int slot) const
{
    // The five values are read separately, so a missing one takes its own default without
    // affecting the rest.
    SlotStyle style;
    style.color = read(slotColor(slot));
    style.font.size = read(slotFontSize(slot));
    style.font.name = read(slotFontName(slot));
    style.font.color = read(slotFontColor(slot));
    style.font.style = read(slotFontStyle(slot));
    return style;
}

void Settings::writeSlot(int slot, const SlotStyle& style)
{
    // Five separate writes; called inside edit(), they reach the store together.
    write(slotColor(slot), style.color);
    write(slotFontSize(slot), style.font.size);
    write(slotFontName(slot), style.font.name);
    write(slotFontColor(slot), style.font.color);
    write(slotFontStyle(slot), style.font.style);
}

} // namespace qm::settings
