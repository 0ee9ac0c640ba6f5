/*
 * Keeps a picture in a padded byte buffer and draws into it with format-checked copies and fills,
 * refusing both while a lock is held. Blt takes one of three paths. A keyed equal-size copy
 * between two surfaces goes through the source's cached runs of non-key pixels. Other equal-size
 * copies go row by row, and differing sizes sample pixel by pixel. The run cache is built lazily
 * by the source and dropped by anything that may change its pixels or key.
 */
#include "platform/Surface.h"

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

// Rows start on this many bytes, as display memory often does.
constexpr int kRowAlignment = 16;

// Rounds the row up to a multiple of 16: a width of 10 at 2 bytes is 20 bytes, padded to 32.
int PaddedPitch(int width, int bytesPerPixel)
{
    int bytes = width * bytesPerPixel;
    return (bytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
}

} // namespace

// The initializers rely on the header's member order: width_ and height_ are clamped first, pitch_
// uses the clamped width, and pixels_ is sized from pitch_.
Surface::Surface(int width, int height, const PixelFormat& format)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format),
      pitch_(PaddedPitch(width_, format.BytesPerPixel())), pixels_(size_t(pitch_) * size_t(height_))
{
}

bool Surface::Lock(SurfaceLock* out)
{
    if (locksFail_)
        return false;
    ++lockCount_;
    ForgetShownSpans(); // the holder may write
    out->pixels = pixels_.data();
    out->pitch = pitch_;
    out->format = format_;
    return true;
}

void Surface::Unlock()
{
    if (lockCount_ > 0)
        --lockCount_;
}

bool Surface::Overlap(const PixelRect& a, const PixelRect& b)
{
    // Edges are exclusive, so rectangles that only touch do not overlap: one at x 0 with width 10
    // does not overlap one at x 10.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool Surface::Contains(const PixelRect& rect) const
{
    return rect.width > 0 && rect.height > 0 && rect.x >= 0 && rect.y >= 0 && rect.x + rect.width <= width_
           && rect.y + rect.height <= height_;
}

uint32_t Surface::Read(const uint8_t* row, int x) const
{
    // Any depth other than 16 is handled as 32 bits. memcpy reads the pixel without assuming
    // alignment.
    if (format_.bitsPerPixel == 16) {
        uint16_t value;
        std::memcpy(&value, row + size_t(x) * 2, 2);
        return value;
    }
    uint32_t value;
    std::memcpy(&value, row + size_t(x) * 4, 4);
    return value;
}

void Surface::Write(uint8_t* row, int x, uint32_t value) const
{
    if (format_.bitsPerPixel == 16) {
        uint16_t low = uint16_t(value);
        std::memcpy(row + size_t(x) * 2, &low, 2);
    } else {
        std::memcpy(row + size_t(x) * 4, &value, 4);
    }
}

bool Surface::Blt(const PixelRect& to, const Surface& source, const PixelRect& from, bool keyed)
{
    if (lockCount_ > 0 || source.lockCount_ > 0 || !(source.format_ == format_) || !Contains(to)
        || !source.Contains(from))
        return false;
    // A copy within one surface may overlap: read from a snapshot of the source rows.
    std::vector<uint8_t> snapshot;
    const uint8_t* sourceBase = source.pixels_.data();
    if (&source == this && Overlap(to, from)) {
        // The whole buffer is copied, so rows written early cannot feed rows read later.
        snapshot = pixels_;
        sourceBase = snapshot.data();
    }
    auto sourceRow = [&](int y) { return sourceBase + size_t(y) * size_t(source.pitch_); };

    const int bytes = format_.BytesPerPixel();
    const bool useKey = keyed && source.colorKey_.has_value();
    const uint32_t colorBits = format_.ColorMask();
    // Bits outside the colour masks, such as an unused top byte, are ignored on both sides of the
    // key comparison.
    const uint32_t key = source.colorKey_.value_or(0) & colorBits;
    const bool sameSize = to.width == from.width && to.height == from.height;
    // Keyed copies from another surface go along the runs it remembers of its shown pixels.
    const bool alongSpans = sameSize && useKey && &source != this;
    // Only the destination's cached runs are dropped; the source is only read, so it keeps its
    // own.
    ForgetShownSpans();
    if (alongSpans) {
        source.FindShownSpansOnce();
        source.CopyShownPixels(Row(to.y) + size_t(to.x) * bytes, pitch_, from);
        return true;
    }
    for (int dy = 0; dy < to.height; ++dy) {
        // Each destination row is mapped back to a source row. Copying 100 rows into 50, dy 3
        // reads source row 6; copying 100 into 200, it reads row 1. The 64-bit product keeps large
        // sizes from overflowing.
        int sy = from.y + (sameSize ? dy : int(int64_t(dy) * from.height / to.height));
        const uint8_t* in = sourceRow(sy);
        uint8_t* out = Row(to.y + dy);
        if (sameSize) {
            CopyRow(out + size_t(to.x) * bytes, in + size_t(from.x) * bytes, to.width, useKey, key);
            continue;
        }
        for (int dx = 0; dx < to.width; ++dx) {
            int sx = from.x + int(int64_t(dx) * from.width / to.width);
            uint32_t value = source.Read(in, sx);
            if (useKey && (value & colorBits) == key)
                continue;
            Write(out, to.x + dx, value);
        }
    }
    return true;
}

void Surface::CopyRow(uint8_t* out, const uint8_t* in, int count, bool useKey, uint32_t key) const
{
    const uint32_t colorBits = format_.ColorMask();
    if (!useKey)
        std::memcpy(out, in, size_t(count) * size_t(format_.BytesPerPixel()));
    else if (format_.bitsPerPixel == 16)
        CopyUnkeyed16(reinterpret_cast<uint16_t*>(out), reinterpret_cast<const uint16_t*>(in), count,
                      uint16_t(colorBits), uint16_t(key));
    else
        CopyUnkeyed32(reinterpret_cast<uint32_t*>(out), reinterpret_cast<const uint32_t*>(in), count, colorBits, key);
}

void Surface::FindShownSpansOnce() const
{
    // A non-empty shownRows_ marks the runs as found. ForgetShownSpans does not clear shownSpans_,
    // so it is cleared here.
    if (!shownRows_.empty())
        return;
    shownSpans_.clear();
    const uint32_t colorBits = format_.ColorMask(), key = colorKey_.value_or(0) & colorBits;
    for (int y = 0; y < height_; ++y) {
        shownRows_.push_back(shownSpans_.size());
        if (format_.bitsPerPixel == 16)
            FindShownSpans(reinterpret_cast<const uint16_t*>(Row(y)), width_, uint16_t(colorBits), uint16_t(key),
                           shownSpans_, shownPixels16_);
        else
            FindShownSpans(reinterpret_cast<const uint32_t*>(Row(y)), width_, colorBits, key, shownSpans_,
                           shownPixels32_);
    }
    // This closing count lets row y's runs be read from shownRows_[y] up to shownRows_[y + 1]:
    // rows with 2, 0 and 1 runs give {0, 2, 2, 3}.
    shownRows_.push_back(shownSpans_.size());
}

void Surface::CopyShownPixels(uint8_t* out, int outPitch, const PixelRect& from) const
{
    const ShownSpan* spans = shownSpans_.data();
    // The row table is offset to from.y; the rows and columns wanted are passed as from.height,
    // from.x and from.width.
    const size_t* rowSpans = shownRows_.data() + from.y;
    if (format_.bitsPerPixel == 16)
        CopyShownSpans(reinterpret_cast<uint16_t*>(out), size_t(outPitch), shownPixels16_.data(), spans, rowSpans,
                       from.height, from.x, from.width);
    else
        CopyShownSpans(reinterpret_cast<uint32_t*>(out), size_t(outPitch), shownPixels32_.data(), spans, rowSpans,
                       from.height, from.x, from.width);
}

bool Surface::Fill(const PixelRect& rect, uint32_t value)
{
    if (lockCount_ > 0 || !Contains(rect))
        return false;
    ForgetShownSpans();
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        uint8_t* row = Row(y);
        for (int x = rect.x; x < rect.x + rect.width; ++x)
            Write(row, x, value);
    }
    return true;
}

uint32_t Surface::PixelAt(int x, int y) const
{
    // 0 is also a possible pixel value, so on its own it does not mean the point is outside.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return Read(Row(y), x);
}

} // namespace plat
