#pragma once

// The bitmap fonts a framework module's screens use, registered once by font
// id with the module object, and the module's default text colour. A font id
// names both the glyph sheet and its character-order list.

#include "framework/CTxtFont.h"

#include <cstdint>
#include <memory>
#include <vector>

class CString2;

struct FontRegistryEntry
{
    FontRegistryEntry(int16_t id, std::unique_ptr<CTxtFont> f) : fontId(id), font(std::move(f)) {}
    int16_t fontId;
    std::unique_ptr<CTxtFont> font;
};

class FontRegistry
{
public:
    // A second registration of an id keeps the first font.
    void Register(int16_t fontId, int16_t size, int16_t spacing);
    CTxtFont* Find(int16_t fontId) const;
    // From the newest entry back, each with its font.
    void DeleteAll();
    size_t GetCount() const { return m_Entries.size(); }

private:
    std::vector<std::unique_ptr<FontRegistryEntry>> m_Entries;
};

// On the current module object; without one nothing is registered and
// nothing is found.
void RegisterFont(int16_t fontId, int16_t size, int16_t spacing);
CTxtFont* FindFont(int16_t fontId);
// 0 for a font that is not registered.
int16_t GetFontLineHeight(int16_t fontId);
int16_t GetTextWidth(int16_t fontId, const char* text);
int16_t GetTextWidth(int16_t fontId, const CString2& text);
// With `mapped` set the colour is a colour number (ColorNumberToPaletteIndex).
void SetDefaultTextColor(int16_t colour, int16_t mapped);
uint8_t GetDefaultTextColor();
