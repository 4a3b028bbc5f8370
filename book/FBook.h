#pragma once

// The reference book's module object and entry: module 5's jump table and
// the click dispatch that offers a press to the page's links first.

#include "book/BookPlace.h"
#include "engine/runtime/ModuleJumpTable.h"
#include "framework/EObjectCORE.h"

#include <cstdint>
#include <memory>

class CCorStatic;
class CText;
class EMouseOverHandler;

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

    EMouseOverHandler* GetHelpHandler() const { return m_pHelp.get(); }

private:
    std::unique_ptr<EMouseOverHandler> m_pHelp;
};
