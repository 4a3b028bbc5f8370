#include "book/FBook.h"

#include "book/BookFormat.h"
#include "book/FBModule.h"
#include "book/FBNotesFrame.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/ScreenApi.h"
#include "engine/runtime/UserPrefs.h"
#include "framework/EMouseOver.h"
#include "framework/PeMouseOverHelp.h"

#include <new>

namespace {

constexpr int16_t kHelpTexts = 50;
constexpr int16_t kHelpFont = 72;
constexpr int16_t kHelpBubbles = 5080;
constexpr int16_t kHelpLayer = 32000;

} // namespace

ModuleJumpTable BookModuleJumpTable = [] {
    ModuleJumpTable t{};
    t.Init = BookModuleInit;
    t.StaticClicked = BookModuleStaticClicked;
    t.TextClicked = BookModuleTextClicked;
    return t;
}();

void BookModuleInit()
{
    // The framework's module list keeps the object; its Exit entry deletes it.
    ModuleJumpTable* table = g_CoreApp ? g_CoreApp->ApplicationJumpTable(kBookModule) : nullptr;
    new (std::nothrow) FBook(table ? table : &BookModuleJumpTable);
    StopWatchCursor();
}

int16_t BookModuleStaticClicked(CCorStatic*, int16_t)
{
    return 1;
}

int16_t BookModuleTextClicked(CText*, int16_t)
{
    return 1;
}

FBook::FBook(ModuleJumpTable* table) : EObjectCORE(table, nullptr, IsModulePushed() ? 1 : 0)
{
    // The title page shows the user's progress, and the record below holds
    // the user's help-bubble option: both are the current user's.
    LoadUserPrefs();
    PeMouseOverHelp* help =
        new (std::nothrow) PeMouseOverHelp(kHelpTexts, kHelpFont, kHelpBubbles, kHelpLayer);
    m_pHelp.reset(help);
    // Word 3 of the product's record is the user's help-bubble option.
    uint16_t size = 0;
    const uint8_t* record = static_cast<const uint8_t*>(GetAppPrefsRecord(&size));
    if (help && record && size >= 8 && (record[6] | (record[7] << 8)) == 0)
        help->SetEnabled(0);
    if (FBModule* screen = new (std::nothrow) FBModule(nullptr))
        PushDirector(screen);
    RunDeferredTransitions();
    UpdateScreen(0);
}

FBook::~FBook() = default;

void FBook::IdleTopDirector()
{
    EObjectCORE::IdleTopDirector();
}

int16_t FBook::MouseDown(CPoint16 point)
{
    if (g_BookSection == kBookRovarSection || g_BookSection == kBookSoundSection ||
        g_BookSection == kBookElecSection) {
        FBModule* screen = GetBookScreen();
        if (screen && screen->GetNotesFrame() && screen->GetNotesFrame()->ClickLink(point))
            return 1;
    }
    return EObjectCORE::MouseDown(point);
}
