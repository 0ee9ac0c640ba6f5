#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>

namespace Nubra::swtri {

// The composited coverage of the 0x8888 blend, 1-256, divides numerators below 2^17.
inline constexpr uint32_t kMaxDividend = 1u << 17;

// 1 / coverage one step of the last place above its rounded value, so never below it. A blend
// divides three channels by one coverage: one division, then three products.
inline float ReciprocalAbove(uint32_t coverage)
{
    return std::bit_cast<float>(std::bit_cast<uint32_t>(1.0f / float(coverage)) + 1);
}

// n / coverage truncated and held to 255, given ReciprocalAbove(coverage). The product is never
// below the quotient, and for quotients under 256 its error (under 2^-14) stays below the 1/256
// a fraction keeps from the next whole number; larger ones are held anyway.
inline uint32_t HeldQuotient(uint32_t n, float reciprocal)
{
    return std::min<uint32_t>(255, uint32_t(float(n) * reciprocal));
}

} // namespace Nubra::swtri
