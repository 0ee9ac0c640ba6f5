/*
 * Holds a picture as 0xAARRGGBB words (the bits) and derives other forms from it on demand: a
 * 256-entry palette with one index per pixel, display-format "native" words, their 16-bit low
 * halves, sprite-run and shown-pixel encodings, and per-row run-length tables. GetBits rebuilds
 * absent bits from the palette, the native words or the textures, in that order. Every write ends
 * in BitsChanged, which drops the native and run-length caches and marks the alpha flags stale;
 * CommitBits recomputes them lazily. Palletize and PurgeBits drop the bits once another form holds
 * the picture. Each image with a host registers with it for its lifetime.
 */
#include "framework/graphics/MemoryImage.h"

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/NativeDisplay.h"
#include "framework/graphics/ShownPixels.h"
#include "framework/graphics/SpriteRuns.h"
#include "framework/graphics/SurfaceRows.h"
#include "framework/graphics/TextureData.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Nubra {

namespace {

// A null source gives null; `count` must not exceed the source's allocation (bits pass their pixel
// count plus one, so the guard word is copied too).
template <typename T>
std::unique_ptr<T[]> CopyBuffer(const std::unique_ptr<T[]>& from, size_t count)
{
    if (!from)
        return nullptr;
    auto to = std::make_unique_for_overwrite<T[]>(count);
    std::copy_n(from.get(), count, to.get());
    return to;
}

// A shift right by `right` (left when negative), so that channel widths above 8 bits stay defined.
uint32_t ShiftRight(uint32_t value, int right)
{
    // Shifting a 32-bit value by 32 or more is undefined in C++, so such shifts give 0.
    if (right >= 32 || right <= -32)
        return 0;
    return right >= 0 ? value >> right : value << -right;
}

// Scales the channel by m / 256 in place, moves its top `bits` bits down to bit 0, then up to the
// display's position. Example: red 0xFF at alpha 255 (m 256) stays 0xFF0000; for 5 bits it is
// shifted right by 19 to 0x1F, and with shift 11 it lands on 0xF800.
uint32_t NativeChannel(uint32_t color, uint32_t channelMask, int topBit, uint32_t m, int bits, int shift,
                       uint32_t displayMask)
{
    uint32_t premultiplied = (color & channelMask) * m / 256;
    return (ShiftRight(premultiplied, topBit - bits) << shift) & displayMask;
}

uint32_t ToNative(uint32_t color, const NativeDisplay& d)
{
    uint32_t alpha = color >> 24;
    // Alpha 255 gives m 256, so opaque channels pass unchanged; lower alphas scale each channel by
    // (alpha + 1) / 256. The product fits, since 0xFF0000 x 256 is 0xFF000000.
    uint32_t m = alpha + 1;
    return (alpha << 24) | NativeChannel(color, 0xFF0000, 24, m, d.redBits, d.redShift, d.redMask) |
           NativeChannel(color, 0xFF00, 16, m, d.greenBits, d.greenShift, d.greenMask) |
           NativeChannel(color, 0xFF, 8, m, d.blueBits, d.blueShift, d.blueMask);
}

// Undoes the premultiplication; the low bits lost to the display's format stay lost.
uint32_t ChannelFromNative(uint32_t word, uint32_t alpha, uint32_t mask, int shift, int bits)
{
    // Divides by (alpha + 1) / 256 again, then moves the field's top to bit 7. Example: a 5-bit
    // red at shift 11 read back from 0xF800 gives 0xF8, so 0xFF returns as 0xF8.
    uint32_t channel = ((word & mask) * 256 / (alpha + 1)) & mask;
    return ShiftRight(channel << 8, shift + bits) & 0xFF;
}

uint32_t FromNative(uint32_t word, const NativeDisplay& d)
{
    uint32_t alpha = word >> 24;
    return (alpha << 24) | (ChannelFromNative(word, alpha, d.redMask, d.redShift, d.redBits) << 16) |
           (ChannelFromNative(word, alpha, d.greenMask, d.greenShift, d.greenBits) << 8) |
           ChannelFromNative(word, alpha, d.blueMask, d.blueShift, d.blueBits);
}

// Walks each row right to left, so each pixel's count covers its own run to its right; runClass
// starts at -1 so the last pixel always begins a run. Example: classes 0, 0, 1 give 2, 1, 1.
template <typename ClassOf>
std::unique_ptr<uint8_t[]> BuildRunLengths(int width, int height, ClassOf classOf)
{
    auto runs = std::make_unique_for_overwrite<uint8_t[]>(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        int run = 0;
        int runClass = -1;
        for (int x = width - 1; x >= 0; --x) {
            size_t i = size_t(y) * size_t(width) + size_t(x);
            int pixelClass = classOf(i);
            run = pixelClass == runClass ? run + 1 : 1;
            runClass = pixelClass;
            runs[i] = uint8_t(std::min(run, 255));
        }
    }
    return runs;
}

// The one of a pair of caches that serves surfaces of Pixel.
template <typename Pixel, typename For32, typename For16> auto& ForPixel(For32& for32, For16& for16)
{
    if constexpr (sizeof(Pixel) == 2)
        return for16;
    else
        return for32;
}

// 0 for alpha 0, 1 for alpha 255, 2 for anything between.
int AlphaClass(uint32_t color)
{
    uint32_t alpha = color >> 24;
    return alpha == 0 ? 0 : alpha == 255 ? 1 : 2;
}

} // namespace

// Uses the application's host, as the one-host constructor does.
MemoryImage::MemoryImage() : MemoryImage(GetImageHost()) {}

// A null host means no registration, and the destructor then has nothing to remove.
MemoryImage::MemoryImage(ImageHost* app) : app(app)
{
    if (app)
        app->AddMemoryImage(this);
}

// The textures (d3dData) and the sprite-run, shown-pixel and low-half caches are not copied; they
// start empty and the second-ask flags start false. nativeDisplay_ is copied so the copied native
// words can still be decoded.
MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other), bitsChangedCount(other.bitsChangedCount), d3dFlags(other.d3dFlags),
      forcedMode(other.forcedMode), hasTrans(other.hasTrans), hasAlpha(other.hasAlpha),
      optionFlag(other.optionFlag), purgeRequested(other.purgeRequested),
      palettizeRequested(other.palettizeRequested), alphaFlagsStale(other.alphaFlagsStale), app(other.app),
      nativeDisplay_(other.nativeDisplay_)
{
    size_t count = PixelCount();
    if (other.bits) {
        bits = CopyBuffer(other.bits, count + 1);
    } else if (!other.colorTable) {
        bits = std::make_unique_for_overwrite<uint32_t[]>(count + 1);
        other.RebuildPixels(bits.get());
        bits[count] = kGuardWord;
    }
    colorTable = CopyBuffer(other.colorTable, 256);
    colorIndices = CopyBuffer(other.colorIndices, count);
    nativeAlphaData = CopyBuffer(other.nativeAlphaData, other.NativeWordCount());
    rlAlphaData = CopyBuffer(other.rlAlphaData, count);
    rlAdditiveData = CopyBuffer(other.rlAdditiveData, count);
    if (app)
        app->AddMemoryImage(this);
}

MemoryImage::~MemoryImage()
{
    if (app)
        app->RemoveMemoryImage(this);
    // An image without a host still leaves the accelerated path's set.
    if (d3dData && d3dData->owner)
        d3dData->owner->RemoveImage(this);
    // The texture data is owned by this image and deleted with it.
    delete d3dData;
}

// Negative dimensions count as zero pixels.
size_t MemoryImage::PixelCount() const { return size_t(std::max(width, 0)) * size_t(std::max(height, 0)); }

// A palettised image's native words are one per palette entry, read through colorIndices.
size_t MemoryImage::NativeWordCount() const { return colorTable ? 256 : PixelCount(); }

// `out` must hold PixelCount words. Sources are tried palette first, then native words (only when
// their display format is known), then the textures; if none yields the picture, every pixel is
// transparent black.
void MemoryImage::RebuildPixels(uint32_t* out) const
{
    size_t count = PixelCount();
    if (colorTable) {
        for (size_t i = 0; i < count; ++i)
            out[i] = colorTable[colorIndices[i]];
    } else if (nativeAlphaData && nativeDisplay_) {
        for (size_t i = 0; i < count; ++i)
            out[i] = FromNative(nativeAlphaData[i], *nativeDisplay_);
    } else if (!d3dData || !d3dData->CopyTexturesToBits(*this, out)) {
        std::fill_n(out, count, 0u);
    }
}

uint32_t* MemoryImage::GetBits()
{
    if (!bits) {
        size_t count = PixelCount();
        bits = std::make_unique_for_overwrite<uint32_t[]>(count + 1);
        RebuildPixels(bits.get());
        bits[count] = kGuardWord;
        // With the palette gone NativeWordCount becomes the pixel count, so the 256 native words
        // would be misread as one per pixel.
        if (colorTable) {
            FreePalette();
            DropNativeData(); // it was the palette's
        }
    }
    return bits.get();
}

void MemoryImage::BuildNativeData(NativeDisplay* display)
{
    // With no display nothing is built and any existing native words stay.
    if (!display)
        return;
    // GetBits must run before DropNativeData, since rebuilding absent bits may read the native
    // words about to be dropped.
    const uint32_t* colors = colorTable ? colorTable.get() : GetBits();
    size_t count = NativeWordCount();
    DropNativeData();
    nativeAlphaData = std::make_unique_for_overwrite<uint32_t[]>(count);
    for (size_t i = 0; i < count; ++i)
        nativeAlphaData[i] = ToNative(colors[i], *display);
    // Kept so RebuildPixels can decode these words back into bits later.
    nativeDisplay_ = display;
}

uint32_t* MemoryImage::GetNativeAlphaData(NativeDisplay* display)
{
    if (!nativeAlphaData) {
        // The alpha flags are refreshed while the bits or palette still exist; PurgeBits may drop
        // the bits once native data is made.
        CommitBits();
        BuildNativeData(display);
    }
    return nativeAlphaData.get();
}

const uint16_t* MemoryImage::GetNativeLowHalves(NativeDisplay* display)
{
    if (!nativeLowHalves) {
        const uint32_t* native = GetNativeAlphaData(display);
        if (!native)
            return nullptr;
        const size_t count = NativeWordCount();
        nativeLowHalves = std::make_unique_for_overwrite<uint16_t[]>(count);
        SurfaceRows::LowHalves(nativeLowHalves.get(), native, int(count));
    }
    return nativeLowHalves.get();
}

// std::exchange sets `asked` and returns its old value, so the first call only records the ask and
// the second builds the cache. A missing native form or a palette returns before the flag is
// touched.
template <typename Cache>
const Cache* MemoryImage::OnSecondAsk(std::unique_ptr<Cache>& cache, bool& asked, NativeDisplay* display)
{
    if (!cache) {
        const uint32_t* native = GetNativeAlphaData(display);
        if (!native || colorTable || !std::exchange(asked, true))
            return nullptr;
        cache = std::make_unique<Cache>(native, width, height);
    }
    return cache.get();
}

template <typename Pixel> const SpriteRuns<Pixel>* MemoryImage::GetSpriteRuns(NativeDisplay* display)
{
    if (width > SpriteRuns<Pixel>::kMaxWidth)
        return nullptr;
    // One ask flag serves both pixel sizes, so an ask for 32-bit runs followed by one for 16-bit
    // runs builds the 16-bit cache.
    return OnSecondAsk(ForPixel<Pixel>(spriteRuns32, spriteRuns16), spriteRunsAsked_, display);
}

template <typename Pixel> const ShownPixels<Pixel>* MemoryImage::GetShownPixels(NativeDisplay* display)
{
    return OnSecondAsk(ForPixel<Pixel>(shownPixels32, shownPixels16), shownPixelsAsked_, display);
}

// Explicit instantiations, so callers in other files can link against both pixel sizes.
template const SpriteRuns<uint32_t>* MemoryImage::GetSpriteRuns(NativeDisplay*);
template const SpriteRuns<uint16_t>* MemoryImage::GetSpriteRuns(NativeDisplay*);
template const ShownPixels<uint32_t>* MemoryImage::GetShownPixels(NativeDisplay*);
template const ShownPixels<uint16_t>* MemoryImage::GetShownPixels(NativeDisplay*);

void MemoryImage::DropNativeData()
{
    nativeAlphaData.reset();
    nativeLowHalves.reset();
    spriteRuns32.reset();
    spriteRuns16.reset();
    shownPixels32.reset();
    shownPixels16.reset();
    // The ask counts restart, so fresh native words again need two asks before the encodings are
    // built.
    spriteRunsAsked_ = shownPixelsAsked_ = false;
}

// The native words keep the alpha byte unchanged in their top byte, so any source yields the same
// class.
uint32_t MemoryImage::AlphaSourceAt(size_t pixel) const
{
    if (colorTable)
        return colorTable[colorIndices[pixel]];
    return nativeAlphaData ? nativeAlphaData[pixel] : bits[pixel];
}

uint32_t MemoryImage::NativeAt(size_t pixel) const
{
    // Requires native words; a palettised image indexes its 256 native words through the pixel's
    // palette index.
    return nativeAlphaData[colorTable ? colorIndices[pixel] : pixel];
}

uint8_t* MemoryImage::GetRLAlphaData()
{
    if (!rlAlphaData) {
        CommitBits();
        // Makes sure at least one source exists for AlphaSourceAt to read.
        if (!colorTable && !nativeAlphaData)
            GetBits();
        rlAlphaData = BuildRunLengths(width, height, [this](size_t i) { return AlphaClass(AlphaSourceAt(i)); });
    }
    return rlAlphaData.get();
}

uint8_t* MemoryImage::GetRLAdditiveData(NativeDisplay* display)
{
    // Without native words (a null display and none built) nothing is built and null is returned.
    if (!rlAdditiveData && GetNativeAlphaData(display)) {
        rlAdditiveData = BuildRunLengths(width, height,
                                         [this](size_t i) { return (NativeAt(i) & 0xFFFFFF) == 0 ? 0 : 1; });
    }
    return rlAdditiveData.get();
}

void MemoryImage::PurgeBits()
{
    // Recorded first, so ApplyLoadOptions sees the request even when the bits stay.
    purgeRequested = true;
    // Textures cannot be read back: with the graphics card drawing, the bits stay.
    if (app && app->Is3DAccelerated())
        return;
    NativeDisplay* display = app ? app->GetNativeDisplay() : nullptr;
    // Nothing to do when neither bits nor indices exist; a palettised image has no bits, so only
    // its 256 native words are built and the palette stays.
    if ((bits || colorIndices) && GetNativeAlphaData(display))
        bits.reset();
}

void MemoryImage::DeleteSWBuffers()
{
    // Rebuilds the bits first when no palette exists either, since dropping the native words could
    // otherwise lose the only copy of the picture.
    if (!bits && !colorIndices)
        GetBits();
    FreeNativeAndRunLengths(false);
}

void MemoryImage::DeleteNativeData()
{
    if (!bits && !colorIndices)
        GetBits();
    FreeNativeAndRunLengths(true);
}

void MemoryImage::Delete3DBuffers()
{
    if (app)
        app->Remove3DData(this);
}

void MemoryImage::DeleteDerivedBuffers()
{
    DeleteSWBuffers();
    // The software side first: its GetBits may read the textures back, which must happen before
    // the host removes the 3D data.
    Delete3DBuffers();
}

void MemoryImage::ApplyLoadOptions()
{
    // Palettising first lets a following purge build only 256 native words.
    if (palettizeRequested)
        Palletize();
    if (purgeRequested)
        PurgeBits();
}

void MemoryImage::BitsChanged()
{
    ++bitsChangedCount;
    alphaFlagsStale = true;
    // The run-length alpha data goes too; the palette is not freed here.
    FreeNativeAndRunLengths(false);
}

void MemoryImage::CommitBits()
{
    // After SetImageMode the forced flags are kept and never recomputed here.
    if (!alphaFlagsStale || forcedMode)
        return;
    hasAlpha = false;
    const uint32_t* colors = bits ? bits.get() : colorTable.get();
    // With no bits and no palette, transparency is assumed present and no partial alpha.
    if (!colors) {
        hasTrans = true;
    } else {
        hasTrans = false;
        // A palette is scanned in all 256 entries, including ones no pixel uses.
        size_t count = bits ? PixelCount() : 256;
        for (size_t i = 0; i < count; ++i) {
            uint32_t alpha = colors[i] >> 24;
            if (alpha == 0)
                hasTrans = true;
            else if (alpha != 255)
                hasAlpha = true;
        }
    }
    alphaFlagsStale = false;
}

void MemoryImage::Clear()
{
    // GetBits makes sure a buffer exists (freeing any palette) before it is zeroed.
    std::fill_n(GetBits(), PixelCount(), 0u);
    BitsChanged();
}

void MemoryImage::SetBits(const uint32_t* pixels, int newWidth, int newHeight, bool commit)
{
    // Copying the image's own buffer onto itself returns at once, without BitsChanged.
    if (pixels && bits && pixels == bits.get())
        return;
    // The new bits become the master form, so a palette would no longer match.
    FreePalette();
    newWidth = std::max(newWidth, 0);
    newHeight = std::max(newHeight, 0);
    // The buffer is reused when the size is unchanged; otherwise it is reallocated for the new
    // pixel count plus the guard word.
    if (!bits || newWidth != width || newHeight != height) {
        width = newWidth;
        height = newHeight;
        bits = std::make_unique_for_overwrite<uint32_t[]>(PixelCount() + 1);
    }
    size_t count = PixelCount();
    // A null source clears the picture to transparent black.
    if (pixels)
        std::copy_n(pixels, count, bits.get());
    else
        std::fill_n(bits.get(), count, 0u);
    bits[count] = kGuardWord;
    BitsChanged();
    if (commit)
        CommitBits();
}

void MemoryImage::Create(int newWidth, int newHeight)
{
    bits.reset();
    FreePalette(); // a stale palette would otherwise come back as the picture
    // These flags hold only until CommitBits, since BitsChanged marks them stale.
    hasTrans = true;
    hasAlpha = true;
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    BitsChanged();
}

void MemoryImage::SetImageMode(bool newHasTrans, bool newHasAlpha)
{
    // forcedMode is never cleared in this file, so CommitBits stops recomputing the flags for
    // good.
    forcedMode = true;
    hasTrans = newHasTrans;
    hasAlpha = newHasAlpha;
}

void MemoryImage::SetOptionFlag(bool flag) { optionFlag = flag; }

bool MemoryImage::Palletize()
{
    CommitBits();
    // Already palettised counts as success; an image with no pixels fails.
    if (colorTable)
        return true;
    size_t count = PixelCount();
    if (count == 0)
        return false;
    const uint32_t* pixels = GetBits();

    // Value-initialised, so entries no colour fills are zero.
    auto table = std::make_unique<uint32_t[]>(256);
    auto indices = std::make_unique_for_overwrite<uint8_t[]>(count);
    // Sorted for binary search, while entry numbers follow first appearance. Example: pixels A, B,
    // A give table A, B and indices 0, 1, 0.
    std::vector<std::pair<uint32_t, uint8_t>> known; // sorted by colour
    known.reserve(256);
    for (size_t i = 0; i < count; ++i) {
        uint32_t color = pixels[i];
        auto it = std::lower_bound(known.begin(), known.end(), color,
                                   [](const auto& entry, uint32_t c) { return entry.first < c; });
        if (it == known.end() || it->first != color) {
            // A 257th distinct colour abandons the attempt with the bits untouched, and the
            // request is cleared so ApplyLoadOptions does not retry.
            if (known.size() == 256) {
                palettizeRequested = false;
                return false;
            }
            uint8_t entry = uint8_t(known.size());
            table[entry] = color;
            it = known.insert(it, {color, entry});
        }
        indices[i] = it->second;
    }
    colorTable = std::move(table);
    colorIndices = std::move(indices);
    // Per-pixel native words no longer fit the palette form, so they go with the bits.
    bits.reset();
    DropNativeData();
    palettizeRequested = true;
    return true;
}

void MemoryImage::FreePalette()
{
    colorTable.reset();
    colorIndices.reset();
}

// Every native-derived cache and the additive run lengths always go; the alpha run lengths survive
// only when asked.
void MemoryImage::FreeNativeAndRunLengths(bool keepRLAlpha)
{
    DropNativeData();
    rlAdditiveData.reset();
    if (!keepRLAlpha)
        rlAlphaData.reset();
}

} // namespace Nubra
