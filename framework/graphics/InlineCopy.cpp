/*
 * Copies long rows for CopyInline: on x86-64 GCC-style builds, when the processor reported AVX2
 * (asked once), in 32-byte unaligned vector pieces, otherwise in 16-byte CopyPieces.
 */
#include "framework/graphics/InlineCopy.h"

#include "platform/CpuFeatures.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define INLINE_COPY_AVX2 1
#endif

namespace Nubra {

namespace {

#ifdef INLINE_COPY_AVX2
__attribute__((target("avx2"))) void CopyPieces32(char* dest, const char* src, size_t bytes)
{
    auto copy = [&](size_t at) __attribute__((target("avx2"))) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + at),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + at)));
    };
    for (size_t i = 0; i + 32 < bytes; i += 32)
        copy(i);
    // Needs at least 32 bytes: for 70, pieces land at 0 and 32, then this one at 38, overlapping
    // them.
    copy(bytes - 32);
}

// Asked once: rows are copied too often for a question each.
const bool gAvx2 = plat::ProcessorHasAvx2();
#endif

} // namespace

void CopyLong(void* dest, const void* src, size_t bytes)
{
    auto* d = static_cast<char*>(dest);
    const auto* s = static_cast<const char*>(src);
#ifdef INLINE_COPY_AVX2
    if (gAvx2)
        return CopyPieces32(d, s, bytes);
#endif
    CopyPieces<16>(d, s, bytes);
}

} // namespace Nubra
