#pragma once
#include <cstddef>
#include <cstring>

namespace Nubra {

// bytes (at least kPiece) in pieces of kPiece, the last overlapping the one before.
template <size_t kPiece>
inline void CopyPieces(char* dest, const char* src, size_t bytes)
{
    for (size_t i = 0; i + kPiece < bytes; i += kPiece)
        std::memcpy(dest + i, src + i, kPiece);
    std::memcpy(dest + bytes - kPiece, src + bytes - kPiece, kPiece);
}

// Rows from kLongCopy bytes on: 32-byte pieces where the processor has AVX2, 16-byte ones elsewhere.
constexpr size_t kLongCopy = 256;
void CopyLong(void* dest, const void* src, size_t bytes);

// memcpy written out for the rows and runs of pictures, from one 16-bit pixel to a few thousand
// bytes (nothing copies nothing). A call to memcpy costs about as much as a short run's copy, and on some processors the
// library's widest stores copy rows that the cache holds slower than these pieces do.
inline void CopyInline(void* dest, const void* src, size_t bytes)
{
    auto* d = static_cast<char*>(dest);
    const auto* s = static_cast<const char*>(src);
    if (bytes >= kLongCopy)
        CopyLong(d, s, bytes);
    else if (bytes >= 16)
        CopyPieces<16>(d, s, bytes);
    else if (bytes >= 8)
        CopyPieces<8>(d, s, bytes);
    else if (bytes >= 4)
        CopyPieces<4>(d, s, bytes);
    else if (bytes >= 2)
        CopyPieces<2>(d, s, bytes);
    else if (bytes == 1)
        *d = *s;
}

} // namespace Nubra
