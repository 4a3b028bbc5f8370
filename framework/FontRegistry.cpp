/*
 * Keeps one font per id in a module object and measures text with it. The free functions look up
 * the current module at each call, so an id can give another font, or none, after the module
 * changes. The registry owns its fonts, and a pointer from Find lasts until DeleteAll or the
 * registry's end.
 */
#include "framework/FontRegistry.h"

#include "framework/CEmbedableString.h"
#include "framework/EObjectCORE.h"
#include "framework/SpriteGlue.h"

#include <cstring>

void FontRegistry::Register(int16_t fontId, int16_t size, int16_t spacing)
{
    // A repeat call's size and spacing are ignored even when they differ, so pointers already
    // handed out stay valid.
    if (Find(fontId))
        return;
    m_Entries.push_back(std::make_unique<FontRegistryEntry>(
        fontId, std::make_unique<CTxtFont>(fontId, size, spacing)));
}

CTxtFont* FontRegistry::Find(int16_t fontId) const
{
    for (const auto& entry : m_Entries)
        if (entry->fontId == fontId)
            return entry->font.get();
    return nullptr;
}

void FontRegistry::DeleteAll()
{
    // Popping from the back fixes the order of destruction, which clear() leaves unspecified.
    while (!m_Entries.empty())
        m_Entries.pop_back();
}

void RegisterFont(int16_t fontId, int16_t size, int16_t spacing)
{
    if (EObjectCORE* module = GetCurrentModule())
        module->GetFonts().Register(fontId, size, spacing);
}

CTxtFont* FindFont(int16_t fontId)
{
    EObjectCORE* module = GetCurrentModule();
    return module ? module->GetFonts().Find(fontId) : nullptr;
}

int16_t GetFontLineHeight(int16_t fontId)
{
    CTxtFont* font = FindFont(fontId);
    return font ? font->GetLineHeight() : 0;
}

int16_t GetTextWidth(int16_t fontId, const char* text)
{
    CTxtFont* font = FindFont(fontId);
    if (!font || !text)
        return 0;
    // Each byte counts as one character here, so both lengths are equal; the CString2 overload
    // gets its character count separately.
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    return font->TextWidth(text, length, length);
}

int16_t GetTextWidth(int16_t fontId, const CString2& text)
{
    CTxtFont* font = FindFont(fontId);
    if (!font)
        return 0;
    return font->TextWidth(text.GetBuffer(), CEmbedableString::GetCharCount(text),
                           text.GetLength());
}

void SetDefaultTextColor(int16_t colour, int16_t mapped)
{
    // Either way the colour is cut to its low byte: an unmapped 255 stays 255, while 256 would
    // become 0.
    if (EObjectCORE* module = GetCurrentModule())
        module->SetDefaultTextColor(
            static_cast<uint8_t>(mapped ? ColorNumberToPaletteIndex(colour) : colour));
}

uint8_t GetDefaultTextColor()
{
    EObjectCORE* module = GetCurrentModule();
    return module ? module->GetDefaultTextColor() : 0;
}
