#pragma once

// The product's application object: the one concrete engine application
// object, which supplies the product's names, screen size, sound rate,
// palette brightness, module jump tables and preferences record. Its home
// module shows nothing of its own and sends the child straight into the lab.

#include "engine/runtime/CoreApp.h"

#include <cstdint>
#include <functional>

class CPeltraApp : public CCoreApp
{
public:
    static constexpr int kAppPrefsWords = 17;

    CPeltraApp();

    const char* GetAppName() override { return "Zudur"; }
    const char* GetTitle() override { return "Kavoro Rurireriziv Demo"; }
    const char* GetVersion() override { return "1.01"; }
    void OnStartApplication() override;
    void OnEndApplication() override {}
    ModuleJumpTable* ApplicationJumpTable(int module) override;
    void QuitApplication() override;
    int16_t ExecuteAdultSection() override { return 1; }
    void PlayIntro() override;
    void* GetAppPrefsRecord(uint16_t* size) override;
    void ResetAppPrefsRecord() override;
    int16_t GetSampleRate() override { return 22050; }
    BOOL GetReservedFlag() override { return 0; }
    double GetPaletteBrightness(int paletteId) override;
    BOOL GetCurrentUserAndPath(char* name, int nameLen, char* path, int pathLen) override;
    void GetScreenSize(int* width, int* height) override;
    BOOL IsNsActive() override { return 0; }
    BOOL IsNetworkLaunched() override { return 0; }
    BOOL IsNsLaunched() override { return 0; }

    // How the program ends: the host application's quit. Without one, the
    // frame window is sent WM_CLOSE through the event queue.
    void SetQuitHandler(std::function<void()> handler) { m_quitHandler = std::move(handler); }

    // The home module's first-entry flag: set until the home module has
    // started once.
    int16_t m_nHomeFirstEntry = 1;
    // The product's preferences record: word 2 nonzero = lab levels active;
    // words 9, 12 and 15 = the saved scores of the labs of modules 2, 3 and 4.
    uint16_t m_AppPrefs[kAppPrefsWords];

private:
    std::function<void()> m_quitHandler;
};

// The home module's entries.
void BootModuleInit();
void BootModuleStart();
void BootModuleIdle();
void BootModuleExit();

extern ModuleJumpTable HomeModuleJumpTable;
// Module 2 has a table without entries.
extern ModuleJumpTable EmptyModuleJumpTable;
// The light lab's and the reference book's tables, each the module's own.
extern ModuleJumpTable LabModuleJumpTable;
extern ModuleJumpTable BookModuleJumpTable;
