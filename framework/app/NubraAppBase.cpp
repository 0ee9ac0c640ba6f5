/*
 * Runs the application object's life on the main thread: the constructor builds the widget and
 * resource managers and registers the object as image host, Init reads settings, command line and
 * demo, then opens the window and music player, and Start runs the main loop and stores settings
 * when it ends. A loading thread started by Start runs LoadingThreadProc beside the loop, and
 * WaitForLoadingThread joins it before anything it may use is torn down. Shutdown may be called
 * from any thread, but only the main thread acts on it. Mutes nest through two counters, and
 * message boxes shown off the main thread are only logged.
 */
#include "framework/app/NubraAppBase.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "framework/app/CrashCatcher.h"
#include "framework/audio/FModMusicInterface.h"
#include "framework/data/ResourceManager.h"
#include "framework/graphics/ImageLib.h"
#include "framework/util/PathUtils.h"
#include "framework/util/StringUtils.h"
#include "framework/util/TwisterRandom.h"
#include "framework/widgets/Dialog.h"
#include "platform/CRand.h"
#include "platform/Clock.h"
#include "platform/DebugOut.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/SettingsStore.h"
#include "platform/Thread.h"

namespace Nubra {

// Cleared by the destructor only while it still points at the object being destroyed.
NubraAppBase* gNubraAppBase = nullptr;

NubraAppBase::NubraAppBase()
{
    programFolder = plat::ExeDir();
    productVersion = GetProductVersion();
    // startTick is also the base of the resource loading time that the loading thread reports.
    startTick = plat::NowMs();
    lastDrawTime = startTick;
    nextDrawTime = startTick;
    // Default framework texts; SetString may replace them, and GetString falls back to its own
    // argument for ids missing here.
    strings_ = {
        {"DIALOG_BUTTON_OK", L"OK"},
        {"DIALOG_BUTTON_CANCEL", L"CANCEL"},
        {"UPDATE_CHECK_TITLE", L"Update Check"},
        {"UPDATE_CHECK_BODY", L"Checking if there are any updates available for this product ..."},
        {"UP_TO_DATE_TITLE", L"Up to Date"},
        {"UP_TO_DATE_BODY", L"There are no updates available for this product at this time."},
        {"NEW_VERSION_TITLE", L"New Version"},
        {"NEW_VERSION_BODY",
         L"There is an update available for this product.  Would you like to visit the web site to download it?"},
    };
    widgetManager = std::make_unique<WidgetManager>(this);
    resourceManager = std::make_unique<ResourceManager>(this, this);
    SetImageHost(this);
    gNubraAppBase = this;
}

NubraAppBase::~NubraAppBase()
{
    // Joined first so that the loading thread can no longer touch any member torn down below.
    WaitForLoadingThread();
    // Qualified call: the base shutdown runs even if a derived class overrides Shutdown; repeat
    // calls return early through shutDown.
    NubraAppBase::Shutdown();
    // The display may have left the graphics card's road on its own during the run.
    if (ddInterface)
        hardwareAcceleration = ddInterface->is3D;
    // The choice may be changed by the player's answer before Is3D is written.
    ConfirmHardwareAcceleration();
    RegistryWriteBoolean("Is3D", hardwareAcceleration);
    // The recording is written while the demo state still holds it.
    WriteDemoFile();
    StopDemo();

    // Each dialog leaves the widget tree as it goes.
    for (auto& entry : dialogMap)
        delete entry.second;
    dialogMap.clear();
    // Reset so that the deferred widget deletes below run outside any update nesting.
    updateNesting = 0;
    ProcessSafeDeleteWidgets();
    widgetManager.reset();
    resourceManager.reset();
    DeleteSharedImages();
    musicInterface.reset();
    // Before the media systems shut down with the members; the display draws in the window.
    cursors_.Release();
    ddInterface.reset();
    window.Close();
    instanceGuard_.Release();
    // Another host may have replaced this object since the constructor; only our own registration
    // is undone.
    if (GetImageHost() == this)
        SetImageHost(nullptr);
    if (gNubraAppBase == this)
        gNubraAppBase = nullptr;
}

bool NubraAppBase::IsMainThread() const
{
    std::thread::id main = mainThreadId_.load();
    // Before ClaimMainThread the id is the default one, so every thread counts as the main thread.
    return main == std::thread::id() || main == std::this_thread::get_id();
}

void NubraAppBase::ClaimMainThread() { mainThreadId_ = std::this_thread::get_id(); }

void NubraAppBase::Init()
{
    // Claimed before anything else, so Shutdown and MsgBox called during Init treat this thread as
    // the main one.
    ClaimMainThread();
    if (shutDown)
        return;
    // A crash from here on, the settings' first read included, leaves its report in our folder.
    SetAppDataFolder(plat::UserDataDir(makerName, productName));
    CrashCatcher::SetReportFolder(GetAppDataFolder());
    if (!media_.Start()) {
        MsgBox(GetString("MEDIA_UNAVAILABLE_BODY", L"This application needs a display and sound output to run: ")
                   + StringToWString(media_.Error()),
               GetString("MEDIA_UNAVAILABLE_TITLE", L"Cannot start"), plat::MsgBoxButtons::Ok,
               plat::MsgBoxIcon::Error);
        DoExit(1);
    }

    ImageLib::InitJPEG2000();
    PreInitHook();
    ReadFromRegistry();

    // A relative demo name lands in the per-user data folder; a name starting with '/' is kept as
    // given.
    if (!demoFileName.starts_with('/'))
        demoFileName = GetAppDataFolder() + demoFileName;

    if (!commandLineRead)
        ReadCommandLine();
    // A screen saver may run beside another copy, so the guard below must not end it.
    if (screenSaverMode)
        singleInstance = false;

    // The default hook returns false, so the framework enters the folder itself; the error_code
    // overload reports failure without throwing, and failure is only logged.
    if (!ChangeDirHook(programFolder)) {
        std::error_code error;
        std::filesystem::current_path(programFolder, error);
        if (error)
            plat::DebugOut("Cannot enter the program folder " + programFolder + ": " + error.message() + "\n");
    }

    // With singleInstance, NotifyRunningInstance sends type 0 to the running copy, which restores
    // and raises its window, then this process exits with 0.
    if (!instanceGuard_.Acquire(productName))
        NotifyRunningInstance();

    // A time-based seed; reading a played demo may replace randomSeed before it is given to
    // plat::CSRand.
    randomSeed = plat::NowMs();
    SRand(randomSeed);
    if (playingDemo) {
        std::string error;
        if (!ReadDemoFile(&error)) {
            playingDemo = false;
            Popup(error);
            DoExit(0);
        }
    }
    // The seed a played demo recorded, so that the run repeats.
    plat::CSRand(randomSeed);
    StartDemo();

    PreDisplayHook();
    widgetManager->width = width;
    widgetManager->height = height;
    int desktopWidth = 0, desktopHeight = 0;
    // The window is given up only when the usable desktop size is known and too small. Example: a
    // usable area of 1024x740 for a 1024x768 game fails the test, so the run goes full screen.
    if (plat::UsableDesktopSize(&desktopWidth, &desktopHeight)
        && !WindowFitsDesktop(desktopWidth, desktopHeight, width, height)) {
        windowed = false;
        fullScreenForced = true;
    }
    MakeWindow();
    if (playingDemo)
        PlayDemoScreenSettings();

    // SetMusicVolume comes after the player exists because it forwards the volume only to an
    // existing player.
    SetSfxVolume(sfxVolume);
    musicInterface = CreateMusicInterface();
    SetMusicVolume(musicVolume);

    InitHook();
    initialized = true;
}

bool WindowFitsDesktop(int desktopWidth, int desktopHeight, int width, int height)
{
    // Strictly larger: a desktop of exactly 1024x768 has no room for a 1024x768 window.
    return desktopWidth > width && desktopHeight > height;
}

void NubraAppBase::Start()
{
    if (shutDown)
        return;
    if (loadingThreadWanted)
        StartLoadingThread();
    window.Show();

    // Timing restarts here so that the time spent starting the loader and showing the window is
    // not counted as time behind.
    uint32_t start = plat::NowMs();
    inMainLoop = true;
    lastTimingCheck = start;
    hasTimingCheck = true;
    lastDrawTime = start;
    nextDrawTime = start;
    MainLoop();

    // Widgets deleted during the last update are freed before the loader is joined and settings
    // are written.
    ProcessSafeDeleteWidgets();
    inMainLoop = false;
    WaitForLoadingThread();
    WriteRunStatistics(plat::NowMs() - start);
    PreTerminate();
    StoreSettings();
}

// One replacement of the settings file rather than one per value.
void NubraAppBase::StoreSettings()
{
    // The batch lives until the function returns, so every value written by WriteToRegistry is
    // inside it.
    plat::SettingsBatch batch;
    WriteToRegistry();
}

void NubraAppBase::WriteRunStatistics(uint32_t runMs) const
{
    plat::DebugOut(StrFormat("Seconds       = %g\r\n", runMs / 1000.0));
    plat::DebugOut(StrFormat("Sleep Count   = %d\r\n", int(sleepCount)));
    plat::DebugOut(StrFormat("Update Count  = %d\r\n", int(updateCount)));
    plat::DebugOut(StrFormat("Draw Count    = %d\r\n", int(drawCount)));
    plat::DebugOut(StrFormat("Draw Time     = %d\r\n", int(drawTime)));
    plat::DebugOut(StrFormat("Screen Blt    = %d\r\n", int(screenBltTime)));
    if (drawTime + screenBltTime > 0)
        plat::DebugOut(StrFormat("Avg FPS       = %d\r\n", int(uint64_t(drawCount) * 1000 / (drawTime + screenBltTime))));
}

void NubraAppBase::Shutdown()
{
    if (!IsMainThread()) {
        // Only a flag for the main loop; nothing is torn down on a foreign thread.
        shutdownRequested = true;
        return;
    }
    if (shutDown)
        return;
    leaveUpdateLoop = true;
    shutDown = true;
    ShutdownHook();
    if (playingDemo) {
        // Puts back the volumes kept in savedMusicVolume and savedSfxVolume while a demo plays,
        // before the settings are stored below.
        SetMusicVolume(savedMusicVolume);
        SetSfxVolume(savedSfxVolume);
    }
    if (musicInterface)
        musicInterface->StopAllMusic();
    window.Hide();
    // Settings are written only if they were read, so a run that ended before ReadFromRegistry
    // does not write its defaults over the stored ones.
    if (registryRead)
        StoreSettings();
    ImageLib::CloseJPEG2000();
}

void NubraAppBase::DoExit(int code)
{
    shutDown = true;
    plat::ExitNow(code);
}

void NubraAppBase::StartLoadingThread()
{
    // A second call does nothing, so there is at most one loading thread.
    if (loadingThreadStarted)
        return;
    loadingInProgress = true;
    plat::SetThreadPriority(plat::ThreadPriority::AboveNormal);
    // Set before the thread exists, so WaitForLoadingThread waits even if the thread has not run
    // yet.
    loadingThreadStarted = true;
    loadingThread_ = std::thread(&NubraAppBase::RunLoadingThread, this);
}

void NubraAppBase::RunLoadingThread()
{
    LoadingThreadProc();
    plat::ReleaseThreadLocals();
    plat::DebugOut(StrFormat("Resource Loading Time: %d\r\n", int(plat::NowMs() - startTick)));
    // Set last, after thread-local data is released, so a waiter never sees completion early.
    loadingCompleted = true;
}

void NubraAppBase::WaitForLoadingThread()
{
    // Polls every 20 ms until the loader says it is done, then joins it; with no thread started it
    // returns at once.
    while (loadingThreadStarted && !loadingCompleted)
        plat::SleepMs(20);
    if (loadingThread_.joinable())
        loadingThread_.join();
}

double NubraAppBase::GetLoadingProgress() const
{
    // Once completion has been handled the bar is full whatever the counters say.
    if (completionHandled)
        return 1.0;
    int32_t total = loadingStepsTotal;
    if (!loadingThreadStarted || total <= 0)
        return 0.0;
    // Example: 3 of 12 steps gives 0.25; a done count past the total is held at 1.0.
    return std::clamp(double(loadingStepsDone) / total, 0.0, 1.0);
}

bool NubraAppBase::ChangeDirHook(const std::string& path)
{
    (void)path;
    return false;
}

void NubraAppBase::NotifyRunningInstance()
{
    if (!singleInstance)
        return;
    plat::InstanceGuard::NotifyRunning(productName, 0, 0);
    DoExit(0);
}

void NubraAppBase::HandleNotifyGameMessage(int type, int parameter)
{
    (void)parameter;
    // Type 0 is what a second copy sends from NotifyRunningInstance.
    if (type == 0)
        window.RestoreAndRaise();
}

std::wstring NubraAppBase::GetString(const std::string& id, const std::wstring& fallback) const
{
    auto found = strings_.find(id);
    return found == strings_.end() ? fallback : found->second;
}

void NubraAppBase::SetString(const std::string& id, const std::wstring& text) { strings_[id] = text; }

void NubraAppBase::SetSfxVolume(double volume) { sfxVolume = volume; }

void NubraAppBase::SetMusicVolume(double volume)
{
    // The asked-for volume is kept while muted, so the player gets it back on unmute; meanwhile it
    // hears 0.
    musicVolume = volume;
    if (musicInterface)
        musicInterface->SetVolume(IsMuted() ? 0.0 : volume);
}

void NubraAppBase::ApplyVolumes()
{
    SetMusicVolume(musicVolume);
    SetSfxVolume(sfxVolume);
}

void NubraAppBase::Mute(bool automatic)
{
    // Mutes nest: each Mute needs its own Unmute before sound returns.
    ++muteCount;
    if (automatic)
        ++autoMuteCount;
    ApplyVolumes();
}

void NubraAppBase::Unmute(bool automatic)
{
    // An automatic unmute only undoes an automatic mute: the first activation of the window
    // must not take back the player's own mute.
    if (automatic && autoMuteCount == 0)
        return;
    // A user unmute with no mute pending leaves the count at 0 instead of going negative.
    muteCount = std::max(muteCount - 1, 0);
    if (automatic)
        --autoMuteCount;
    ApplyVolumes();
}

std::unique_ptr<MusicInterface> NubraAppBase::CreateMusicInterface()
{
    // noMusic wins over useFMod; a player that cannot load its library falls back to a silent one
    // rather than failing.
    if (noMusic)
        return std::make_unique<MusicInterface>();
    if (!useFMod)
        return std::make_unique<BassMusicInterface>();
    auto fmod = std::make_unique<FModMusicInterface>();
    if (!fmod->IsAvailable())
        return std::make_unique<MusicInterface>(); // the library is missing: play on in silence
    return fmod;
}

plat::MsgBoxResult NubraAppBase::MsgBox(const std::wstring& text, const std::wstring& title,
                                        plat::MsgBoxButtons buttons, plat::MsgBoxIcon icon)
{
    // Texts keep Windows line ends; the box wants plain ones.
    std::wstring body = text;
    std::erase(body, L'\r');
    // A modal box on a loading thread would wait for a click while the main thread, asked to
    // end, waits for that thread: the text is said on standard error and the first answer taken.
    if (!IsMainThread()) {
        plat::DebugOut(WStringToUtf8(title) + ": " + WStringToUtf8(body) + "\n");
        return plat::FirstAnswer(buttons);
    }
    // Brackets the modal box, so the time spent in it is not caught up afterwards and no key
    // counts as held.
    BeginPopup();
    plat::MsgBoxResult result = plat::ShowMessageBox(WStringToUtf8(title), WStringToUtf8(body), buttons, icon);
    EndPopup();
    return result;
}

void NubraAppBase::Popup(const std::string& text) { PopupW(StringToWString(text)); }

void NubraAppBase::PopupW(const std::wstring& text)
{
    MsgBox(text, GetString("FATAL_ERROR", L"FATAL ERROR"), plat::MsgBoxButtons::Ok, plat::MsgBoxIcon::Error);
}

void NubraAppBase::AddMemoryImage(MemoryImage* image)
{
    AutoCrit lock(imageLock);
    imageRegistry.insert(image);
}

void NubraAppBase::RemoveMemoryImage(MemoryImage* image)
{
    {
        AutoCrit lock(imageLock);
        // The lock is released before the display drops the textures, so that call runs outside
        // imageLock.
        imageRegistry.erase(image);
    }
    Remove3DData(image);
}

// Textures live with the display, which drops them; without one there are none.
void NubraAppBase::Remove3DData(MemoryImage* image)
{
    if (ddInterface)
        ddInterface->Remove3DData(image);
}

bool NubraAppBase::Is3DAccelerated() { return ddInterface && ddInterface->is3D; }

// Until the display is set up it has no pixel format to convert pictures to.
NativeDisplay* NubraAppBase::GetNativeDisplay()
{
    return ddInterface && ddInterface->rgbBits != 0 ? ddInterface.get() : nullptr;
}

std::string NubraAppBase::GetProductVersion() const { return NUBRA_PRODUCT_VERSION; }

std::string NubraAppBase::GetAppDataFolder() const { return Nubra::GetAppDataFolder(); }

void NubraAppBase::ConfirmHardwareAcceleration()
{
    const std::wstring title = GetString("HARDWARE_ACCEL_CONFIRMATION", L"Hardware Acceleration Confirmation");
    auto keepOn = [&](const char* id, const wchar_t* text) {
        return MsgBox(GetString(id, text), title, plat::MsgBoxButtons::YesNo, plat::MsgBoxIcon::Question)
               == plat::MsgBoxResult::Yes;
    };
    // Asked only when 3-D was switched on during this session, had not come from stored settings
    // and was not set by the card test.
    if (hardwareAcceleration && hardwareAccelerationSwitched && !hardwareAccelerationStored
        && !hardwareAccelerationDecidedByTest)
        hardwareAcceleration = keepOn("HARDWARE_ACCEL_SWITCHED_ON",
                                      L"Hardware Acceleration was switched on during this session.\r\n"
                                      L"If this resulted in slower performance, it should be switched off.\r\n"
                                      L"Would you like to keep Hardware Acceleration switched on?");
    // A later problem report asks again, and its answer replaces the one above.
    if (hardwareAccelerationProblem && !screenSaverMode)
        hardwareAcceleration = keepOn("HARDWARE_ACCEL_NOT_WORKING",
                                      L"Hardware Acceleration may not have been working correctly during this session.\r\n"
                                      L"If you noticed graphics problems, you may want to turn off Hardware Acceleration.\r\n"
                                      L"Would you like to keep Hardware Acceleration switched on?");
}

} // namespace Nubra
