// The application object's outside services and developer aids: the browser, the clipboard,
// the developer keys, the profiler and video reports and the screen-saver error log.
#include <cstdio>
#include <ctime>

#include "framework/app/NubraAppBase.h"
#include "framework/app/VideoStats.h"
#include "framework/graphics/DDInterface.h"
#include "framework/util/SectionProfiler.h"
#include "framework/util/StringUtils.h"
#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/VirtualKeys.h"

namespace Nubra {
namespace {

// These F-key codes are taken as consecutive values after F1.
constexpr int kVkF2 = plat::kVkF1 + 1;
constexpr int kVkF3 = plat::kVkF1 + 2;
constexpr int kVkF8 = plat::kVkF1 + 7;
constexpr int kVkF10 = plat::kVkF1 + 9;
constexpr int kVkF11 = plat::kVkF1 + 10;

} // namespace

// The address and flag are kept so the completion handlers know which opening finished. An earlier
// opening still in progress is replaced, and its result is never reported.
void NubraAppBase::OpenURL(const std::string& address, bool quitWhenOpen)
{
    urlAddress_ = address;
    urlQuitWhenOpen_ = quitWhenOpen;
    urlOpening_ = plat::UrlOpener().Open(address);
    PollUrlOpening(); // an opener that cannot even start is known at once
}

void NubraAppBase::PollUrlOpening()
{
    if (!urlOpening_)
        return;
    const plat::UrlOpening::Status status = urlOpening_->Poll();
    if (status == plat::UrlOpening::Status::Running)
        return;
    // Clearing the opening first means the result is reported once, and later polls return early.
    urlOpening_.reset();
    if (status == plat::UrlOpening::Status::Succeeded)
        URLOpenSucceeded(urlAddress_);
    else
        URLOpenFailed(urlAddress_);
}

void NubraAppBase::URLOpenFailed(const std::string& address)
{
    (void)address;
    urlOpening_.reset();
}

void NubraAppBase::URLOpenSucceeded(const std::string& address)
{
    (void)address;
    urlOpening_.reset();
    // The app shuts down only after a successful opening; a failure leaves it running.
    if (urlQuitWhenOpen_)
        Shutdown();
}

void NubraAppBase::CopyToClipboard(const std::wstring& text) { plat::SetClipboardText(WStringToUtf8(text)); }

std::wstring NubraAppBase::GetClipboard() { return Utf8ToWString(plat::GetClipboardText()); }

bool NubraAppBase::DebugKeyDownEx(int key, bool control, bool alt)
{
    (void)key;
    (void)control;
    (void)alt;
    // The base version handles no keys, so WindowProc goes on to queue every key press.
    return false;
}

// Returning true stops ReplayKeyDown from passing the key to the widget manager. F2 and F3 return
// false, so those keys still reach the widgets.
bool NubraAppBase::DebugKeyDown(int key)
{
    const bool controlHeld = widgetManager->IsKeyDown(plat::kVkControl);
    switch (key) {
    case kVkF2:
        if (!SectionProfiler::IsProfiling()) {
            SectionProfiler::StartProfiling();
        } else {
            SectionProfiler::StopProfiling();
            MsgBox(StringToWString(SectionProfiler::GetProfileReport()), L"Perf Results", plat::MsgBoxButtons::Ok,
                   plat::MsgBoxIcon::Information);
        }
        ResetUpdateTiming(false);
        return false;
    case kVkF3:
        if (controlHeld) {
            // Ctrl+F3 cycles the mode between 0 and 1 and always turns the overlay on; F3 alone
            // toggles the overlay.
            overlayMode = (overlayMode + 1) % 2;
            overlayOn = true;
        } else {
            overlayOn = !overlayOn;
        }
        widgetManager->MarkAllDirty();
        return false;
    case kVkF8:
        if (controlHeld) {
            Set3DAcceleration(!hardwareAcceleration, true);
            // The box shows hardwareAcceleration after the switch, which Set3DAcceleration may
            // have turned back off if the display failed to start.
            MsgBox(StrFormatW(L"3D-Mode: %ls", hardwareAcceleration ? L"ON" : L"OFF"), L"Mode Switch",
                   plat::MsgBoxButtons::Ok, plat::MsgBoxIcon::Information);
        } else {
            ShowVideoStats();
        }
        return true;
    // F10 is consumed without any action.
    case kVkF10: return true;
    case kVkF11:
        if (controlHeld)
            DumpProgramInfo();
        else
            TakeScreenshot();
        return true;
    default: return false;
    }
}

void NubraAppBase::ShowVideoStats()
{
    if (!ddInterface)
        return;
    MsgBox(VideoStats::Of(*ddInterface).Report(), L"Video Stats", plat::MsgBoxButtons::Ok,
           plat::MsgBoxIcon::Information);
}

void NubraAppBase::LogScreenSaverError(const std::string& text)
{
    const std::string path = DataFolder() + "ScrError.txt";
    // The first entry in a run truncates the file and later entries append. The flag is set only
    // after a successful open, so a failed open tries to truncate again next time.
    FILE* file = std::fopen(path.c_str(), screenSaverLogStarted_ ? "a+" : "w");
    if (!file)
        return;
    screenSaverLogStarted_ = true;
    std::time_t now = std::time(nullptr);
    // The time stays empty if localtime_r fails. Each line holds the text, the local time and the
    // millisecond clock.
    char timeOfDay[16] = "";
    std::tm local{};
    if (localtime_r(&now, &local))
        std::strftime(timeOfDay, sizeof(timeOfDay), "%H:%M:%S", &local);
    std::fprintf(file, "%s %s %u\n", text.c_str(), timeOfDay, plat::NowMs());
    std::fclose(file);
}

} // namespace Nubra
