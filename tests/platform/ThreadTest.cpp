#include "platform/Thread.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// A failed load on a loading thread leaves the media library's error text kept for that thread;
// the sanitizer build's leak check at exit fails this program when the thread does not free it.
TEST(Thread, TheMediaLibrarysThreadLocalsGoWithTheThread)
{
    std::string seen;
    std::thread loader([&] {
        SDL_SetError("a sound that is not one");
        seen = SDL_GetError();
        plat::ReleaseThreadLocals();
    });
    loader.join();
    EXPECT_EQ(seen, "a sound that is not one");
}

} // namespace
