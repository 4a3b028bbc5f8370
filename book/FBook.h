#pragma once

// The reference book's module object and entry: module 5's jump table, the
// click dispatch that offers a press to the page's links first, and the
// section and page the book shows, kept between visits.

#include "engine/runtime/ModuleJumpTable.h"
#include "framework/EObjectCORE.h"

#include <cstdint>

class CCorStatic;
class CText;
class EMouseOverHandler;

// 2 electricity, 3 sound, 4 light, 10 the title page.
extern int16_t g_BookSection;
// 1-based within the section.
extern int16_t g_BookPage;

extern ModuleJumpTable BookModuleJumpTable;

void BookModuleInit();
int16_t BookModuleStaticClicked(CCorStatic* item, int16_t spriteId);
int16_t BookModuleTextClicked(CText* text, int16_t word);

class FBook : public EObjectCORE
{
public:
    explicit FBook(ModuleJumpTable* table);
    ~FBook() override;

    void IdleTopDirector() override;
    int16_t MouseDown(CPoint16 point) override;

    EMouseOverHandler* GetHelpHandler() const { return m_pHelp; }

private:
    EMouseOverHandler* m_pHelp = nullptr;
};
