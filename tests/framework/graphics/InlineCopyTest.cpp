/*
 * Checks CopyInline at many sizes. The destination is padded with 40 guard bytes of 0xEE and the
 * source holds a numbered pattern. The copied span must match the source, and every guard byte
 * must stay untouched.
 */
#include "framework/graphics/InlineCopy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Every size class, at odd offsets, copies exactly its bytes and nothing either side.
TEST(InlineCopy, CopiesExactlyTheBytesAskedAtEverySize)
{
    constexpr size_t kGuard = 40;
    for (size_t bytes : {0u, 1u, 2u, 3u, 4u, 6u, 8u, 12u, 16u, 18u, 30u, 32u, 34u, 254u, 256u, 258u, 1000u, 1026u, 4096u})
        for (size_t offset : {2u, 4u, 8u}) {
            std::vector<uint8_t> from(bytes + 2 * kGuard), to(bytes + 2 * kGuard, 0xEE);
            for (size_t i = 0; i < from.size(); ++i)
                from[i] = uint8_t(i * 7 + 1);
            // Destinations start 0, 2 or 6 bytes past the guard: 3 bytes at offset 4 land at
            // 42..44, copied from source bytes 40..42.
            Nubra::CopyInline(to.data() + kGuard + offset - 2, from.data() + kGuard, bytes);
            for (size_t i = 0; i < to.size(); ++i) {
                const size_t start = kGuard + offset - 2;
                const uint8_t expected = i >= start && i < start + bytes ? from[kGuard + i - start] : 0xEE;
                ASSERT_EQ(to[i], expected) << bytes << " bytes at offset " << offset << ", byte " << i;
            }
        }
}
