/*
 * Maps the game's thread priorities onto Linux nice values for the calling thread alone, and frees
 * the media library's per-thread storage.
 */
#include "platform/Thread.h"

#include <SDL.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

void SetThreadPriority(ThreadPriority priority)
{
    int nice = priority == ThreadPriority::Normal ? 0 : priority == ThreadPriority::AboveNormal ? -5 : -10;
    auto tid = static_cast<id_t>(syscall(SYS_gettid));
    (void)setpriority(PRIO_PROCESS, tid, nice);
}

void ReleaseThreadLocals() { SDL_TLSCleanup(); }

} // namespace plat
