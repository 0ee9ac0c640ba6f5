// Stretched blits of the memory image: nearest-pixel and the two-pass integer filter.
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/PixelMath.h"
#include "framework/graphics/Texels.h"
#include "framework/graphics/TransformedBlits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace Nubra {

namespace {

// Source boxes further out than this cannot touch an image; their pixel positions would overflow.
bool BoxUsable(const DRect& box)
{
    for (double v : {box.x, box.y, box.width, box.height})
        if (!(std::fabs(v) < double(1 << 24)))
            return false;
    return true;
}

} // namespace

void MemoryImage::StretchBlt(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                             const Color& color, int drawMode, bool fastStretch)
{
    if (!image)
        return;
    image->drawn = true;
    const StretchArea area = StretchAreaOf(destRect, srcRect, clipRect, false);
    if (area.Empty())
        return;
    if (fastStretch)
        FastStretchBlt(image, area.dest, area.box, color, drawMode);
    else
        SmoothStretchBlt(image, area.dest, area.box, color, drawMode);
}

void MemoryImage::FastStretchBlt(Image* image, const Rect& destRect, const DRect& srcBox, const Color& color, int)
{
    if (!image)
        return;
    image->drawn = true;
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (!source || source->width <= 0 || source->height <= 0 || !BoxUsable(srcBox))
        return;
    const uint32_t* src = source->GetBits();
    uint32_t* pixels = GetBits();
    const Color c = ClampedColor(color);
    const bool tinted = c != Color::White;
    const Tint tint(c);

    const double stepX = srcBox.width / destRect.width, stepY = srcBox.height / destRect.height;
    // Samples that fall off either image are left out; the walk itself is not moved.
    const Rect visible = destRect.Intersection(Bounds());
    auto sourceIndex = [](double v, int size) { return std::clamp(v, 0.0, double(size - 1)); };
    double vy = srcBox.y;
    for (int j = 0; j < destRect.height; ++j, vy += stepY) {
        const int destY = destRect.y + j;
        if (destY < visible.y || destY >= visible.y + visible.height)
            continue;
        const uint32_t* srcRow = src + size_t(sourceIndex(vy, source->height)) * size_t(source->width);
        uint32_t* destRow = pixels + size_t(destY) * size_t(width);
        double vx = srcBox.x;
        for (int i = 0; i < destRect.width; ++i, vx += stepX) {
            const int destX = destRect.x + i;
            if (destX < visible.x || destX >= visible.x + visible.width)
                continue;
            uint32_t s = srcRow[size_t(sourceIndex(vx, source->width))];
            uint32_t& d = destRow[destX];
            if (!tinted) {
                if (uint32_t sa = AlphaOf(s))
                    d = CompositeOnto<BlueRounding::Split>(d, s, sa);
            } else if (uint32_t sa = tint.AlphaOf(s)) {
                d = CompositeOnto<BlueRounding::Split>(d, tint.Apply(s), sa);
            }
        }
    }
    BitsChanged();
}

namespace {

// Four channel sums of weighted pixels, in the order of a pixel's bytes.
struct Cell {
    uint32_t b = 0, g = 0, r = 0, a = 0;
};

// Where a source box covers whole source pixels: columns x0 .. x0 + cw - 1, rows y0 .. y0 + ch - 1.
struct CoveredArea {
    int x0, y0, cw, ch;
};

CoveredArea CoveredBy(const DRect& box, int sourceWidth, int sourceHeight)
{
    int x0 = int(std::floor(box.x)), y0 = int(std::floor(box.y));
    int cw = int(std::ceil(box.x - x0 + box.width)), ch = int(std::ceil(box.y - y0 + box.height));
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    cw = std::min(cw, sourceWidth - x0);
    ch = std::min(ch, sourceHeight - y0);
    return {x0, y0, cw, ch};
}

// One weighted source pixel of a row of cells: cell += pixel (source column) x weight.
struct Term {
    int cell, column;
    uint32_t weight;
};

// The terms every source row gives its row of cells (destination column i is cell i + 1): a
// box filter (weights x 257) where the destination is not wider than the box, else linear
// interpolation. The same for every row, so worked out once.
std::vector<Term> RowTerms(int sourceWidth, const CoveredArea& area, const DRect& box, int destWidth, int cellCount)
{
    std::vector<Term> terms;
    if (destWidth <= box.width) {
        const double kx = destWidth / box.width;
        const double offset = (area.x0 - box.x) * kx + 1.0;
        const uint32_t whole = uint32_t(kx * 257);
        for (int k = 0; k < area.cw; ++k) {
            const double left = k * kx + offset, right = left + kx;
            const int cellLeft = int(left), cellRight = int(right);
            if (cellLeft + 1 >= cellCount)
                break; // only a source box outside its image gets here
            const int column = area.x0 + k;
            if (cellLeft == cellRight) {
                terms.push_back({cellLeft, column, whole});
            } else {
                terms.push_back({cellLeft, column, uint32_t((cellRight - left) * 257)});
                terms.push_back({cellLeft + 1, column, uint32_t((right - cellRight) * 257)});
            }
        }
    } else {
        const double step = destWidth == 1 ? box.width : (box.width - 1) / (destWidth - 1);
        for (int c = 1; c <= destWidth; ++c) {
            const double pos = (c - 1) * step + box.x;
            const int ix = std::clamp(int(pos), 0, sourceWidth - 1);
            const uint32_t wLeft = uint32_t((1.0 - (pos - int(pos))) * 257);
            terms.push_back({c, ix, wLeft});
            terms.push_back({c, std::min(ix + 1, sourceWidth - 1), 257 - wLeft});
        }
    }
    return terms;
}

// The rows' three passes, compiled for processors with AVX2 as well, where they run many
// channels at a time; integer sums, so every form gives the same cells.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define NUBRA_STRETCH_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define NUBRA_STRETCH_CLONES
#endif

// A source row into cells through the terms, added to what the cells hold, or (`overwrite`,
// when no cell's terms come in two groups) written over it. Terms come in order of their cells,
// so a cell's sums stay in hand until the next cell's terms start.
NUBRA_STRETCH_CLONES void FilterRow(const uint32_t* row, const Term* terms, size_t count, Cell* cells, bool overwrite)
{
    for (size_t i = 0; i < count;) {
        const int cell = terms[i].cell;
        uint32_t sums[4] = {};
        for (; i < count && terms[i].cell == cell; ++i) {
            uint8_t bytes[4]; // b, g, r, a
            std::memcpy(bytes, &row[terms[i].column], 4);
            for (int k = 0; k < 4; ++k)
                sums[k] += bytes[k] * terms[i].weight;
        }
        Cell& c = cells[cell];
        const Cell before = overwrite ? Cell() : c;
        c = {before.b + sums[0], before.g + sums[1], before.r + sums[2], before.a + sums[3]};
    }
}

// out = above x wAbove + below x wBelow, channel by channel, over count cells.
NUBRA_STRETCH_CLONES void MixRows(Cell* out, const Cell* above, uint32_t wAbove, const Cell* below, uint32_t wBelow,
                                  int count)
{
    uint32_t* o = &out->b;
    const uint32_t* a = &above->b;
    const uint32_t* b = &below->b;
    for (int i = 0; i < count * 4; ++i)
        o[i] = a[i] * wAbove + b[i] * wBelow;
}

// Filtered cells (weights x 257 x 256) over a destination row, with their alpha.
NUBRA_STRETCH_CLONES void ComposeRow(uint32_t* row, const Cell* cells, int count)
{
    for (int x = 0; x < count; ++x) {
        const Cell& cell = cells[x];
        const uint32_t a = cell.a >> 16;
        const uint32_t d = row[x], da = AlphaOf(d);
        auto mix = [a](uint32_t dc, uint32_t sum) { return dc * (256 - a) / 256 + a * (sum >> 16) / 256; };
        const uint32_t out = PackARGB(da + (255 - da) * a / 255, mix(RedOf(d), cell.r), mix(GreenOf(d), cell.g),
                                      mix(BlueOf(d), cell.b));
        row[x] = a == 0 ? d : out; // written as a choice, so that the loop goes eight pixels at a time
    }
}

// The rows of cells the source's covered rows give, each worked out when first asked for. Rows
// are asked for in order, at most two at once (one and the next), so two slots hold them.
template <typename Texels>
class FilteredRows {
public:
    FilteredRows(const Texels& texels, int sourceWidth, const CoveredArea& area, std::vector<Term> terms, int cellCount)
        : texels_(texels), sourceWidth_(sourceWidth), area_(area), terms_(std::move(terms)), cellCount_(cellCount),
          slots_{std::vector<Cell>(size_t(cellCount)), std::vector<Cell>(size_t(cellCount))},
          pixels_(size_t(sourceWidth)), overwrite_(true)
    {
        // Every cell's terms in one group: each row writes the same cells, and the rest stay 0.
        std::vector<char> seen(static_cast<size_t>(cellCount), 0);
        for (size_t i = 0; i < terms_.size(); ++i) {
            if (i > 0 && terms_[i].cell == terms_[i - 1].cell)
                continue;
            char& groups = seen[size_t(terms_[i].cell)];
            overwrite_ = overwrite_ && !groups;
            groups = 1;
        }
    }

    const Cell* Row(int r)
    {
        const int slot = r & 1;
        if (rowIn_[slot] != r) {
            Filter(r, slots_[slot].data());
            rowIn_[slot] = r;
        }
        return slots_[slot].data();
    }

    // Row r's cells into `cells`, which hold zeros or an earlier row's cells of this stretch.
    void Filter(int r, Cell* cells)
    {
        if (!overwrite_)
            std::fill(cells, cells + cellCount_, Cell());
        const size_t first = size_t(area_.y0 + r) * size_t(sourceWidth_);
        FilterRow(texels_.Span(first, size_t(sourceWidth_), pixels_.data()), terms_.data(), terms_.size(), cells,
                  overwrite_);
    }

private:
    const Texels& texels_;
    int sourceWidth_;
    CoveredArea area_;
    std::vector<Term> terms_;
    int cellCount_;
    std::vector<Cell> slots_[2];
    int rowIn_[2] = {-1, -1};
    std::vector<uint32_t> pixels_;
    bool overwrite_;
};

// The part of a destination row inside `visible`, from its row of cells (column i at cell i + 1).
void Compose(uint32_t* pixels, int imageWidth, const Rect& destRect, const Rect& visible, int y, const Cell* cells)
{
    ComposeRow(pixels + size_t(y) * size_t(imageWidth) + size_t(visible.x), cells + (visible.x - destRect.x + 1),
               visible.width);
}

// Growing down: each destination row is the linear mix of two filtered rows (weights x 256),
// composed as soon as it is mixed.
template <typename Texels>
void GrowDown(FilteredRows<Texels>& rows, const CoveredArea& area, const DRect& box, const Rect& destRect,
              const Rect& visible, uint32_t* pixels, int imageWidth, int cellCount)
{
    std::vector<Cell> mixed(static_cast<size_t>(cellCount));
    const int destHeight = destRect.height;
    const double step = destHeight == 1 ? box.height : (box.height - 1) / (destHeight - 1);
    for (int k = 1; k <= destHeight; ++k) {
        const int y = destRect.y + k - 1;
        if (y < visible.y || y >= visible.y + visible.height)
            continue;
        const double pos = (box.y - std::trunc(box.y)) + (k - 1) * step;
        const int r = std::clamp(int(pos), 0, area.ch - 1);
        const uint32_t w = uint32_t((1.0 - (pos - int(pos))) * 256);
        const Cell* above = rows.Row(r);
        const Cell* below = rows.Row(r == area.ch - 1 ? r : r + 1);
        const int from = visible.x - destRect.x + 1;
        MixRows(mixed.data() + from, above + from, w, below + from, 256 - w, visible.width);
        Compose(pixels, imageWidth, destRect, visible, y, mixed.data());
    }
}

// Shrinking down: a box filter (weights x 256) sums the filtered rows into destination rows
// (row j is row j + 1), composed once all are in.
template <typename Texels>
void ShrinkDown(FilteredRows<Texels>& rows, const CoveredArea& area, const DRect& box, const Rect& destRect,
                const Rect& visible, uint32_t* pixels, int imageWidth, int cellCount)
{
    const size_t width = size_t(cellCount);
    std::vector<Cell> down(width * size_t(destRect.height + 4)), across(width);
    const int downHeight = destRect.height + 4;
    auto addRow = [&](int to, const Cell* source, uint32_t w) {
        Cell* target = down.data() + size_t(to) * width;
        MixRows(target, target, 1, source, w, cellCount);
    };
    const double ky = destRect.height / box.height;
    const double offset = (area.y0 - box.y) * ky + 1.0;
    const uint32_t whole = uint32_t(256 * ky);
    for (int r = 0; r < area.ch; ++r) {
        const double top = r * ky + offset, bottom = top + ky;
        const int rowTop = int(std::floor(top)), rowBottom = int(std::floor(bottom));
        if (rowBottom >= downHeight)
            break;
        rows.Filter(r, across.data());
        if (rowTop == rowBottom) {
            addRow(rowTop, across.data(), whole);
        } else {
            addRow(rowTop, across.data(), uint32_t((rowBottom - top) * 256));
            addRow(rowBottom, across.data(), uint32_t((bottom - rowBottom) * 256));
        }
    }
    for (int y = visible.y; y < visible.y + visible.height; ++y)
        Compose(pixels, imageWidth, destRect, visible, y, down.data() + size_t(y - destRect.y + 1) * width);
}

} // namespace

void MemoryImage::SmoothStretchBlt(Image* image, const Rect& destRect, const DRect& srcBox, const Color&, int)
{
    if (!image)
        return;
    image->drawn = true;
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (!source || destRect.width <= 0 || destRect.height <= 0 || !BoxUsable(srcBox))
        return;
    uint32_t* pixels = GetBits();
    const CoveredArea area = CoveredBy(srcBox, source->width, source->height);
    if (area.cw < 1 || area.ch < 1)
        return;

    const int cellCount = destRect.width + 4;
    const Rect visible = destRect.Intersection(Bounds());
    WithTexels(*source, [&](const auto& texels) {
        FilteredRows rows(texels, source->width, area, RowTerms(source->width, area, srcBox, destRect.width, cellCount),
                          cellCount);
        if (destRect.height <= srcBox.height)
            ShrinkDown(rows, area, srcBox, destRect, visible, pixels, width, cellCount);
        else
            GrowDown(rows, area, srcBox, destRect, visible, pixels, width, cellCount);
    });
    BitsChanged();
}

} // namespace Nubra
