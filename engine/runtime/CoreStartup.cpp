// The configuration and start-up steps of the application object, and their
// undoing at shutdown: where the resource files are, the search for them with
// the insert-CD prompt, the network copy of a block, the preferences, the
// sound manager, the palettes and pages, and the font file.

#include "engine/media/CCorPalette.h"
#include "engine/media/CCorStatic.h"
#include "engine/media/CDirtyRectList.h"
#include "engine/media/COffScreen.h"
#include "engine/media/CSoundMgr.h"
#include "engine/media/CSpriteCache.h"
#include "engine/media/FileRetry.h"
#include "engine/media/SoundApi.h"
#include "engine/runtime/CommandLine.h"
#include "engine/runtime/CorPrefs.h"
#include "engine/runtime/CoreApi.h"
#include "engine/runtime/CoreApp.h"
#include "engine/runtime/CoreScreenInternal.h"
#include "engine/runtime/LaunchIntegration.h"
#include "engine/runtime/UserPrefsPath.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/trace.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// This profile's section is named by the title. ReadConfiguration falls back to it when the
// registry yields no usable resource path, and FindResourceFiles writes a CD root back to it when
// the path came from here.
constexpr const char* kMakerIni = "ORVANE.INI";
constexpr const char* kLauncherIni = "orlaunch.ini";
// Of the launcher's values, in this key or in its profile, only the presence of a user name and a
// preferences directory is tested; the values themselves are not kept.
constexpr const char* kLauncherKey = "Software\\Orvane\\Network Launcher";
constexpr const char* kFontFileName = "VADUDEV1.IDA";

std::string Upper(std::string s)
{
    // The cast to unsigned char matters: std::toupper is undefined for a negative char, which a
    // letter outside ASCII can be.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Either slash counts. An empty string gives false before back() is reached, which would be
// undefined on it.
bool EndsWithSeparator(const std::string& s)
{
    return !s.empty() && (s.back() == '\\' || s.back() == '/');
}

void SetCursor(platform::StockCursor which)
{
    if (platform::CursorDevice* device = platform::GetCursorDevice())
        device->Set(device->Stock(which));
}

// Program string 40000 takes precedence when the program has one; the English text is only the
// fallback.
std::string CdPromptText()
{
    if (platform::HasProgramString(40000))
        return platform::ProgramString(40000);
    return std::string("Unable to read from application CD. Please insert CD and press OK\n") +
           "or press CANCEL to exit program.";
}

std::string LastErrorText(const std::error_code& ec)
{
    return ec ? ec.message() : std::string();
}

} // namespace

// A title "Foo" and version "1.0" give "Software\Orvane\Foo\1.0". The same key serves for reading
// the configuration and for storing a CD drive found later, so the two stay in step.
std::string CCoreApp::ConfigurationKey()
{
    return std::string("Software\\Orvane\\") + GetTitle() + "\\" + GetVersion();
}

// Comes before StartEngineServices, which calls Load on m_Prefs without a check. Preferences that
// exist already are kept as an object but set back to their defaults.
void CCoreApp::BeginStartup()
{
    SetCursor(platform::StockCursor::Wait);
    m_bNsActive = FindNsSwapFile(m_szNsPath, sizeof m_szNsPath) ? 1 : 0;
    if (!m_Prefs)
        m_Prefs = std::make_unique<CCorPrefs>();
    m_Prefs->SetDefaults();
    // The media objects made from here on reach the application's lists
    // through the screen host.
    corescreen::InstallScreenHost();
    m_module->MakeDrawingLists();
    m_module->MakeTextAndMovieLists();
}

// Fills the resource path and the network flags, from the registry first and from the profile only
// when the registry leaves the path empty. FindResourceFiles relies on the outcome, including the
// separator added at the end.
void CCoreApp::ReadConfiguration()
{
    platform::Registry& reg = platform::Registry::Default();
    const std::string key = ConfigurationKey();
    const bool netlaunch = HasCommandLineSwitch("NETLAUNCH");
    // Everything is cleared first so that a repeated call carries nothing over. The empty path
    // also serves as the mark, tested further down, that the registry gave none.
    m_bNetworkInstall = 0;
    m_bNetworkLaunched = 0;
    m_bPathFromIni = 0;
    SetResourcePath({});

    if (reg.KeyExists(platform::RegRoot::LocalMachine, key)) {
        // A path from another system ("C:") is no path here: as if not set.
        if (auto path = reg.GetString(platform::RegRoot::LocalMachine, key, "Resource Path");
            path && platform::IsUsablePath(*path))
            SetResourcePath(*path);
        auto network = reg.GetString(platform::RegRoot::LocalMachine, key, "Network Installation");
        // Case does not matter, so "True" counts, but a value of ten characters or more is taken
        // as not set.
        if (network && network->size() < 10 && Upper(*network) == "TRUE") {
            m_bNetworkInstall = 1;
            if (netlaunch) {
                auto user =
                    reg.GetString(platform::RegRoot::LocalMachine, kLauncherKey, "User Name");
                auto dir =
                    reg.GetString(platform::RegRoot::LocalMachine, kLauncherKey, "Prefs Directory");
                // Both values must be there and filled in; one alone does not make this a network
                // launch.
                if (user && dir && !user->empty() && !dir->empty())
                    m_bNetworkLaunched = 1;
            }
        }
    }

    // The program folder is the default, both for a missing entry and for a path that cannot be
    // used here. A network flag already set from the registry stays set, since this branch can
    // only raise it.
    if (m_szResourcePath[0] == '\0') {
        std::string path =
            platform::ReadProfileString(kMakerIni, GetTitle(), "Resource Path", m_szProgramDir);
        if (!platform::IsUsablePath(path))
            path = m_szProgramDir;
        SetResourcePath(path);
        // Set only when the profile really named another folder. With the program folder as the
        // result, a CD root found later goes to the registry instead.
        if (path != m_szProgramDir)
            m_bPathFromIni = 1;
        std::string network =
            platform::ReadProfileString(kMakerIni, GetTitle(), "Network Installation", "False");
        if (Upper(network) == "TRUE")
            m_bNetworkInstall = 1;
        if (netlaunch) {
            std::string user =
                platform::ReadProfileString(kLauncherIni, "General", "User Name", "");
            std::string dir =
                platform::ReadProfileString(kLauncherIni, "General", "Prefs Directory", "");
            if (!user.empty() && !dir.empty())
                m_bNetworkLaunched = 1;
        }
    }

    // Later code appends file names straight to this path, so it has to end in a separator:
    // "D:\DATA" becomes "D:\DATA\". An empty path stays empty.
    std::string path = m_szResourcePath;
    if (!path.empty() && !EndsWithSeparator(path))
        SetResourcePath(path + "\\");
}

// Tries folders until block 0 opens and leaves the resource path on the folder that worked. It
// returns 0 only after asking the application to quit, either for a failed download or because the
// user gave up at the prompt.
BOOL CCoreApp::FindResourceFiles()
{
    if (m_bNetworkInstall) {
        // With resource path "N:\" and application name "FOO" this gives "N:\FOO\".
        // DownloadResourceFile reads it, so it is set before the first download.
        std::snprintf(m_szNetworkPath, sizeof m_szNetworkPath, "%s%s\\", m_szResourcePath,
                      m_szAppName);
        m_bHomeBlockDownloaded = 0;
        // -1 stands for no copied block to displace. It has to be set before the first download,
        // which deletes the copy of whatever block is recorded here.
        m_nDownloadedBlock = -1;
        m_DownloadFolder = platform::UserCacheFolder();
        // Block 0 is copied before the search because the search opens block 0 in the download
        // folder first.
        if (!DownloadResourceFile(0, 0)) {
            QuitForFailedDownload();
            return 0;
        }
    }

    // Held off while folders are tried, since this search shows a prompt of its own, and put back
    // on both ways out of the loop.
    const bool promptWas = g_CDPromptEnabled;
    g_CDPromptEnabled = false;
    // A copy is needed because each folder tried overwrites m_szResourcePath.
    const std::string configured = m_szResourcePath;
    const std::string subFolder = std::string(m_szAppName) + "\\";

    // Every folder tried, for the message when the user gives up, and the
    // files that were there but no resource files.
    std::vector<std::string> searched;
    std::vector<std::string> damaged;
    // Trying a folder changes the resource path and does not put it back, so after a success the
    // path is already right. An empty folder is listed as "./", and a folder tried again after the
    // prompt is listed once.
    auto tryFolder = [&](const std::string& folder) {
        SetResourcePath(folder);
        std::string where = folder.empty() ? std::string("./") : platform::NativePath(folder);
        if (std::find(searched.begin(), searched.end(), where) == searched.end())
            searched.push_back(where);
        if (OpenResourceFile(0, 0))
            return true;
        // The name is asked for while the path still points at this folder. A file that is merely
        // absent is not added; only one that is present but damaged changes the message.
        const std::string file = platform::NativePath(ResourceFileName(0));
        if (IsDamagedFile(file) && std::find(damaged.begin(), damaged.end(), file) == damaged.end())
            damaged.push_back(file);
        return false;
    };
    // The copy of a network installation stands where the program folder's
    // files would.
    const std::string first = m_bNetworkInstall ? m_DownloadFolder : std::string(m_szProgramDir);
    bool found = tryFolder(first);
    int cdDrive = -1;
    // The first folder was tried just above, so the first pass skips it; from the second pass on,
    // after an OK at the prompt, it is tried again.
    for (bool again = false; !found; again = true) {
        // After OK the first folder is looked at again too: the file the
        // user was told is damaged may lie there, mended.
        if (again && tryFolder(first))
            break;
        if (tryFolder(configured))
            break;
        // The configured path ends in a separator or is empty, so the subfolder can be appended
        // directly: "D:\" and "FOO\" give "D:\FOO\".
        if (tryFolder(configured + subFolder))
            break;
        // Drive numbers 0 to 25 stand for A to Z. The inner break leaves only the loop over the
        // two paths, so the test on cdDrive is what stops the scan after a hit.
        for (int drive = 0; drive < 26 && cdDrive < 0; ++drive) {
            if (GetDriveKind(drive) != kDriveCdRom)
                continue;
            std::string root = DriveRoot(drive);
            for (const std::string& path : {root, root + subFolder}) {
                if (tryFolder(path)) {
                    cdDrive = drive;
                    break;
                }
            }
        }
        if (cdDrive >= 0)
            break;
        // A file that is there but damaged is what the user has to mend;
        // asking for the CD would send them looking for a missing one.
        std::string text = CdPromptText();
        // The first damaged file takes the place of %1; a text without %1 is shown as it is.
        if (!damaged.empty()) {
            text = platform::ProgramString(40012);
            if (size_t at = text.find("%1"); at != std::string::npos)
                text.replace(at, 2, damaged.front());
        }
        int answer =
            platform::MessageBox(text, GetTitle(), platform::MB_OKCANCEL | platform::MB_ICONSTOP);
        // Anything but OK gives up. The folders and files go to stderr, as the prompt does not
        // list what was searched.
        if (answer != platform::IDOK) {
            g_CDPromptEnabled = promptWas;
            auto list = [](const std::vector<std::string>& items) {
                std::string joined;
                for (const std::string& item : items)
                    joined += (joined.empty() ? "" : ", ") + item;
                return joined;
            };
            if (damaged.empty())
                std::fprintf(stderr, "%s: %s0.res was not found; searched: %s\n", GetTitle(),
                             m_szAppName, list(searched).c_str());
            else
                std::fprintf(stderr, "%s: %s is damaged: it is no resource file; searched: %s\n",
                             GetTitle(), list(damaged).c_str(), list(searched).c_str());
            m_nFailureStatus = 1;
            QuitApplication();
            SetCursor(platform::StockCursor::Arrow);
            return 0;
        }
        // Damage is judged anew on each pass, so a file mended meanwhile is not named again. The
        // list of searched folders is kept and covers all passes.
        damaged.clear();
    }
    g_CDPromptEnabled = promptWas;

    // Only a hit on a CD drive is stored; drive 3 gives "D:\". The root is stored even when the
    // file lay in the subfolder, because the search tries that subfolder of the configured path by
    // itself.
    if (cdDrive >= 0) {
        // The drive's root as the configuration has always stored it.
        std::string root = "A:\\";
        root[0] = static_cast<char>('A' + cdDrive);
        // The root goes back to the place the path was read from.
        if (m_bPathFromIni)
            platform::WriteProfileValue(kMakerIni, GetTitle(), "Resource Path", root);
        else
            platform::Registry::Default().SetString(platform::RegRoot::LocalMachine,
                                                    ConfigurationKey(), "Resource Path", root);
    }
    return 1;
}

// An empty text means there is nothing to tell. Otherwise the folder and the system's reason go to
// stderr and the user sees the text alone.
void CCoreApp::TellWhenWorkCannotBeKept()
{
    // Said once, at the start; from then on nothing is written anywhere
    // else, and each save the user asks for is refused with the same words.
    const std::string text = WorkCannotBeKeptText();
    if (text.empty())
        return;
    const platform::FolderFailure failure = platform::UserDataFolderFailure();
    std::fprintf(stderr, "%s: %s could not be made (%s): nothing is saved\n", GetTitle(),
                 failure.folder.c_str(), std::strerror(failure.error));
    platform::MessageBox(text, GetTitle(), platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// Brings up the preferences, sound, palettes, pages and font, in that order. It needs the
// preferences object from BeginStartup and the resource path settled by FindResourceFiles. Objects
// that exist already are reused and loaded or set up again; StopEngineServices is the counterpart.
void CCoreApp::StartEngineServices()
{
    if (!m_pDirtyRects)
        m_pDirtyRects = std::make_unique<CDirtyRectList>();
    m_Prefs->Load();

    CoreSoundFormat format;
    // The application states its format in its own type and the sound manager takes another, hence
    // the copy field by field.
    GetSoundFormat(&format);
    CSoundFormat soundFormat;
    soundFormat.formatTag = format.formatTag;
    soundFormat.channels = format.channels;
    soundFormat.samplesPerSec = format.samplesPerSec;
    soundFormat.avgBytesPerSec = format.avgBytesPerSec;
    soundFormat.blockAlign = format.blockAlign;
    soundFormat.bitsPerSample = format.bitsPerSample;
    soundFormat.extraSize = format.extraSize;
    if (!m_SoundMgr)
        m_SoundMgr = std::make_unique<CSoundMgr>();
    m_SoundMgr->Init(&soundFormat);
    // A missing volume control is only traced; start-up carries on.
    if (!VolumeSupported())
        platform::Trace(platform::TraceArea::Core, "the sound device has no volume control");

    if (!m_pPalette)
        m_pPalette = std::make_unique<CCorPalette>(0);
    // Loaded before the pages are made, because both pages are created with this palette.
    m_pPalette->Load();
    if (!m_pIconPalette)
        m_pIconPalette = std::make_unique<CCorPalette>(0);
    m_pIconPalette->Load();

    if (!m_WorkPage)
        m_WorkPage = std::make_unique<COffScreen>();
    m_WorkPage->CreateWithPalette(m_nScreenWidth, m_nScreenHeight, &m_pPalette->GetPalId());
    if (!m_BackgroundPage)
        m_BackgroundPage = std::make_unique<COffScreen>();
    m_BackgroundPage->CreateWithPalette(m_nScreenWidth, m_nScreenHeight, &m_pPalette->GetPalId());

    // The copies of a network installation are resource files only: the
    // font file stays with the program, else in the network folder.
    m_FontFile = m_bNetworkInstall ? ShippedFile(kFontFileName)
                                   : std::string(m_szResourcePath) + kFontFileName;
    // The path stays in m_FontFile so that shutdown removes exactly the font that was added here.
    platform::AddFontResource(m_FontFile);

    m_pDirtyRects->RemoveAll();
    m_LastClick = CPoint32();
    SetCursor(platform::StockCursor::Arrow);
}

// The order matters: sounds, statics and sprites go first, then the resource file is closed, then
// copied files are deleted, and the screen objects go last. Preferences are saved on the way,
// while their object still exists.
void CCoreApp::StopEngineServices()
{
    if (m_SoundMgr)
        m_SoundMgr->PurgeAllSounds();
    if (m_module->statics)
        m_module->statics->DeleteAll();
    if (m_module->spriteCache)
        m_module->spriteCache->PurgeAll();
    // Closed before the copies are deleted, because in a network installation this file is itself
    // one of them and some systems refuse to delete an open file.
    CloseResourceFile(0);
    if (m_bNetworkInstall) {
        // Up to three copies can be left: the block fetched last, the home block and block 0.
        if (m_nDownloadedBlock != -1)
            DeleteDownloadedFile(m_nDownloadedBlock);
        if (m_bHomeBlockDownloaded)
            DeleteDownloadedFile(GetHomeModule());
        DeleteDownloadedFile(0);
    }
    if (m_WorkPage)
        m_WorkPage->FreeSurface();
    if (m_BackgroundPage)
        m_BackgroundPage->FreeSurface();
    if (m_Prefs)
        m_Prefs->Save();
    if (!m_FontFile.empty())
        platform::RemoveFontResource(m_FontFile);
    // Cleared so that a second call does not remove the font again.
    m_FontFile.clear();
    // The module's lists (and those of a module kept under it), palettes and
    // pages, with the icons, the background and the picture kept for
    // transitions.
    DestroyScreenObjects();
}

// Unlike StopEngineServices, this does not save the preferences.
void CCoreApp::ReleaseStartupObjects()
{
    // What a start-up that never reached the start leaves behind.
    DestroyScreenObjects();
    m_SoundMgr.reset();
    m_Prefs.reset();
}

// --- the network copy of a block -------------------------------------------------

std::string CCoreApp::BlockFileName(int block)
{
    // For "FOO", block 3 is "FOO3.res". The network source and the local copy share this name.
    return std::string(m_szAppName) + std::to_string(block) + ".res";
}

// Returns 1 when the block needs no copying or has been copied, and 0 after a message box has told
// the user why not. With verbose set, the user is also told before and after the copy.
BOOL CCoreApp::DownloadResourceFile(int block, BOOL verbose)
{
    // A skipped block counts as success. DeleteDownloadedFile asks the same question, so it leaves
    // such a block alone too.
    if (SkipResourceDownload(block))
        return 1;
    // The home block is fetched once and without the progress messages, whatever the caller asked
    // for.
    if (block == GetHomeModule()) {
        if (m_bHomeBlockDownloaded)
            return 1;
        m_bHomeBlockDownloaded = 1;
        verbose = 0;
    }
    if (block == m_nDownloadedBlock)
        return 1;
    // The earlier copy goes before free space is measured, so the room it took is available to the
    // new one.
    if (m_nDownloadedBlock != -1)
        DeleteDownloadedFile(m_nDownloadedBlock);
    // Block 0 and the home block are not recorded here, so fetching another block does not push
    // them out; they stay until StopEngineServices.
    if (block != 0 && block != GetHomeModule())
        m_nDownloadedBlock = static_cast<int16_t>(block);

    const std::string source = std::string(m_szNetworkPath) + BlockFileName(block);
    const std::string nativeSource = platform::NativePath(source);
    std::error_code ec;
    // The size is needed for the space check, and asking for it shows early whether the source can
    // be reached. The error_code form reports failure without throwing.
    const uintmax_t size = std::filesystem::file_size(nativeSource, ec);
    if (ec) {
        platform::MessageBox("The resource file status could not be retrieved.\n" + nativeSource +
                                 "\nError :\n" + LastErrorText(ec),
                             GetTitle(), platform::MB_OK | platform::MB_ICONSTOP);
        return 0;
    }
    if (!m_DownloadFolder.empty()) {
        // If the free space cannot be found out, the copy is tried anyway and reports its own
        // failure.
        std::filesystem::space_info space = std::filesystem::space(m_DownloadFolder, ec);
        if (!ec && space.available < size) {
            platform::MessageBox("Not enough disk space to download resource file.", GetTitle(),
                                 platform::MB_OK);
            return 0;
        }
    }
    if (verbose)
        platform::MessageBox("Resource file will now be downloaded.", GetTitle(), platform::MB_OK);
    const uint32_t started = platform::GetClock().Milliseconds();
    bool copied = false;
    // This text reaches the user only when the download folder is empty, since the loop below then
    // never runs.
    std::string error = "there is no cache folder to copy it to";
    for (int attempt = 0; attempt < 3 && !copied && !m_DownloadFolder.empty(); ++attempt) {
        // A copy is whole before it carries the block's name, so a copy cut
        // short is never opened.
        copied =
            platform::CopyFileAtomic(nativeSource, m_DownloadFolder + BlockFileName(block), &error);
        // The pause follows each attempt, a successful one included, so it is part of the time
        // shown. Three failed attempts take at least three seconds.
        platform::GetClock().Sleep(1000);
    }
    if (!copied) {
        platform::MessageBox("The resource file download failed. Please make sure that you "
                             "network connection is valid.\n" +
                                 error,
                             GetTitle(), platform::MB_OK | platform::MB_ICONSTOP);
        return 0;
    }
    if (verbose) {
        char seconds[32];
        // Whole seconds, rounded down: 2999 ms is shown as 2.
        std::snprintf(
            seconds, sizeof seconds, "%lu",
            static_cast<unsigned long>((platform::GetClock().Milliseconds() - started) / 1000));
        platform::MessageBox(std::string("Resource file download completed successfully.\n\n"
                                         "Download Time = ") +
                                 seconds + " seconds",
                             GetTitle(), platform::MB_OK);
    }
    return 1;
}

// Returns 1 for a skipped block or a file really removed, and 0 when there is no folder, no such
// file or the removal failed. The folder and name are joined as they stand, so the folder string
// must carry its own separator.
BOOL CCoreApp::DeleteDownloadedFile(int block)
{
    if (SkipResourceDownload(block))
        return 1;
    if (m_DownloadFolder.empty())
        return 0;
    std::error_code ec;
    return std::filesystem::remove(m_DownloadFolder + BlockFileName(block), ec) ? 1 : 0;
}

// Ends a start-up whose first download failed: the status is set before the quit is asked for, and
// the arrow replaces the wait cursor set in BeginStartup.
void CCoreApp::QuitForFailedDownload()
{
    m_nFailureStatus = 1;
    QuitApplication();
    SetCursor(platform::StockCursor::Arrow);
}

// --- the splash screen ------------------------------------------------------------

namespace {

// Puts the whole page on the display unscaled at the top left. Without a display or a valid page
// it does nothing.
void ShowPage(CCoreApp& app, COffScreen& page)
{
    platform::Display* display = platform::GetDisplay();
    if (!display || !page.IsValid())
        return;
    // The pixels are palette indices, so the palette is realized before they are presented.
    if (CCorPalette* palette = app.GetPalette())
        display->RealizePalette(palette->GetPalId().GetEntries());
    platform::IndexedPixels pixels;
    // Only a pointer into the page is handed over here, so the page has to stay as it is until
    // Present returns.
    pixels.top = page.GetRowPtr(0);
    pixels.width = page.GetWidth();
    pixels.height = page.GetHeight();
    pixels.stride = page.RowStep();
    display->Present(pixels, 0, 0, page.GetWidth(), page.GetHeight(), 0, 0);
}

} // namespace

// Shows two pictures one after the other and does not return until both are done. Stage 0 is the
// first picture, stage 1 the second, stage 2 the end. It draws on the background page, so without
// one it only flushes the events.
void CCoreApp::ShowSplash(int16_t sound, int16_t picture, int16_t secondPicture, int x, int y)
{
    // Presses made before the splash appeared must not cut it short.
    FlushEvents(0xFFFF);
    if (!m_BackgroundPage)
        return;
    const DibRect whole{0, 0, m_BackgroundPage->GetWidth(), m_BackgroundPage->GetHeight()};
    CCorStatic first;
    CCorStatic second;
    first.Init(DibPoint{0, 0}, ResolveResourceId(picture, kResTypeSPR), false);
    first.SetTransparent(false);
    first.Draw(*m_BackgroundPage, whole);
    ShowPage(*this, *m_BackgroundPage);
    // Prepared now but drawn only when stage 0 ends, over the first picture on the same page.
    second.Init(DibPoint{x, y}, ResolveResourceId(secondPicture, kResTypeSPR), false);
    second.SetTransparent(false);

    if (m_Prefs && m_Prefs->m_bSoundsOn)
        PlaySound(sound, 0, 0);

    int stage = 0;
    uint32_t stageStart = TickCount();
    platform::EventQueue* queue = platform::GetEventQueue();
    while (stage < 2) {
        // Each queued press moves one stage on: one press brings up the second picture, two in the
        // same pass end the splash.
        int advance = 0;
        platform::Message m;
        for (uint32_t kind :
             {platform::WM_LBUTTONDOWN, platform::WM_RBUTTONDOWN, platform::WM_KEYDOWN})
            while (queue && queue->Peek(m, platform::kAnyWindow, kind, kind, platform::PM_REMOVE))
                ++advance;
        // This loop holds control until the splash ends, so the sound manager has to be serviced
        // from inside it.
        if (m_SoundMgr)
            m_SoundMgr->ServiceSounds();
        const uint32_t now = TickCount();
        const int was = stage;
        if (stage < 2 && advance > 0)
            stage = std::min(2, stage + advance);
        // Without a press the first picture stays for more than 300 ticks, and the second for more
        // than 600 and until IsSoundActive(-1) reports nothing. A press does not wait for the
        // sound.
        if (stage == 0 && now - stageStart > 300)
            stage = 1;
        else if (stage == 1 && now - stageStart > 600 && !IsSoundActive(-1))
            stage = 2;
        if (stage != was) {
            stageStart = now;
            // Tests the stage just left, so the second picture is shown even when two presses jump
            // from 0 straight to 2.
            if (was == 0) {
                second.Draw(*m_BackgroundPage, whole);
                ShowPage(*this, *m_BackgroundPage);
            }
        }
        if (stage < 2)
            platform::GetClock().Sleep(10);
    }
    // After a press the sound may still be playing, so it is stopped here; the flush then keeps
    // leftover input from whatever runs next.
    DumpSounds();
    PurgeAllSounds();
    FlushEvents(0xFFFF);
}
