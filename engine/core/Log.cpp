/*
 * Keeps a process-wide developer-mode flag and turns printf-style calls into single text lines.
 * WriteLog appends to a log file and the debugger output in developer mode, and otherwise passes
 * only error lines to the debugger output. DebugLogTimed stamps lines with the time since a base.
 * A shared mutex keeps file writes and path changes apart.
 */
#include "engine/core/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string_view>

#include "platform/Clock.h"
#include "platform/DebugOut.h"

namespace {

std::atomic<bool> gDeveloperMode{false};
std::atomic<uint32_t> gLogTimeBase{0};

// The loading threads log too: one line at a time.
std::mutex& LogMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& LogFile()
{
    static std::string path = "tarrow.log";
    return path;
}

// vsnprintf cuts the text at 1023 characters and always terminates it, so a longer line is kept
// truncated.
std::string FormatLine(const char* format, va_list args)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    return std::string(text) + "\n";
}

// Tests the format string, not the formatted text, so the prefix must be written literally at the
// start of the format.
bool IsErrorLine(const char* format)
{
    const std::string_view line(format);
    return line.starts_with("ERROR") || line.starts_with("!!!Critical Error");
}

} // namespace

bool IsDeveloperMode() { return gDeveloperMode.load(std::memory_order_acquire); }
void SetDeveloperMode(bool on) { gDeveloperMode.store(on, std::memory_order_release); }

void SetLogFile(const std::string& path)
{
    std::lock_guard lock(LogMutex());
    LogFile() = path;
}

void WriteLog(const char* format, ...)
{
    const bool developer = IsDeveloperMode();
    if (!developer && !IsErrorLine(format))
        return;
    va_list args;
    va_start(args, format);
    const std::string line = FormatLine(format, args);
    va_end(args);

    // A player's game keeps no log file, but an error still reaches whoever started it.
    if (!developer) {
        plat::DebugOut(line);
        return;
    }
    std::lock_guard lock(LogMutex());
    std::FILE* file = std::fopen(LogFile().c_str(), "ab");
    if (!file)
        return;
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
    plat::DebugOut(line);
}

void SetLogTimeBase(uint32_t milliseconds) { gLogTimeBase.store(milliseconds); }

void DebugLogTimed(const char* format, ...)
{
    if (!IsDeveloperMode())
        return;
    va_list args;
    va_start(args, format);
    const std::string line = FormatLine(format, args);
    va_end(args);

    // Unsigned subtraction; elapsed 3723456 gives hours 1, minutes 2 and seconds 3.456, so the
    // stamp is "[01:02:03.456] ".
    const uint32_t elapsed = plat::NowMs() - gLogTimeBase.load();
    const unsigned hours = elapsed / 3600000, minutes = elapsed / 60000 % 60;
    const double seconds = (elapsed % 60000) / 1000.0;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%02u:%02u:%06.3f] ", hours, minutes, seconds);
    plat::DebugOut(stamp + line);
}
