#pragma once
// Eight neighbouring pixels of a sprite's row around some of its edge pixels: the pixels the
// group draws, held as the blend for a surface's pixel size takes them, and the others marked to
// be left as they are. A row's groups never draw the same pixel: where two overlap, each leaves
// the other's pixels as they are, so either may go first.
#include <cstdint>
#include <type_traits>

namespace Nubra {

inline constexpr int kEdgeGroupWidth = 8;

// For 32-bit surfaces: each drawn pixel's premultiplied word (an opaque one blends to itself),
// and 0, which blends to nothing, for the others.
struct EdgeGroup32 {
    uint32_t words[kEdgeGroupWidth] = {};

    void Set(int lane, uint32_t word) { words[lane] = word; }
};

// For 16-bit surfaces: the low half of each drawn pixel's premultiplied word, and what it keeps
// of the destination, (256 - alpha) << 8. The top five bits of that are the 5-bit weight and
// all of it the 8-bit one shifted; it is never 0 for a drawn pixel, so 0 marks the others.
struct EdgeGroup16 {
    uint16_t colour[kEdgeGroupWidth] = {};
    uint16_t keep[kEdgeGroupWidth] = {};

    void Set(int lane, uint32_t word)
    {
        colour[lane] = uint16_t(word);
        keep[lane] = uint16_t((256 - (word >> 24)) << 8);
    }
};

template <typename Pixel> using EdgeGroupFor = std::conditional_t<sizeof(Pixel) == 4, EdgeGroup32, EdgeGroup16>;

// Where a row's groups land: the group at columns[g] covers dest[At(g)] onwards, its lanes in
// reverse order when mirrored.
struct GroupPlaces {
    const uint16_t* columns;
    int count;
    int offset;
    bool mirrored;

    int At(int g) const { return mirrored ? offset - columns[g] : offset + columns[g]; }
};

// The plain form of every group blend: lane(group, i, d) gives lane i's pixel over d.
template <typename Pixel, typename Group, typename Lane>
void GroupsLaneByLane(Pixel* dest, const Group* groups, const GroupPlaces& places, const Lane& lane)
{
    for (int g = 0; g < places.count; ++g) {
        Pixel* at = dest + places.At(g);
        for (int i = 0; i < kEdgeGroupWidth; ++i) {
            Pixel& d = at[places.mirrored ? kEdgeGroupWidth - 1 - i : i];
            d = lane(groups[g], i, d);
        }
    }
}

} // namespace Nubra
