/*
 * Keeps an image's picture on a display surface as well as in 32-bit ARGB bits, and converts
 * between the two in both directions. GenerateDDSurface builds the surface from the bits, with a
 * colour key for see-through pixels, and GetBits reads the picture back when only the surface
 * holds it. The constructor registers the image with the display and the destructor unregisters
 * it; DetachDisplay cuts that link early. A surface handed in through SetSurface is adopted, and
 * the purge and delete overrides leave it in place. Surface locks nest through lockCount.
 */
#include "framework/graphics/DDImage.h"

#include "framework/app/NubraAppBase.h" // the display's owner is the images' host
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDInterface.h"
#include "framework/raster/SWTriTypes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace Nubra {

namespace {

// Moves the top `bits` of an 8-bit channel (whose lowest bit is at `low`) to `shift`.
uint32_t ChannelToSurface(uint32_t argb, int low, int bits, int shift, uint32_t mask)
{
    // Example: red at low 16 into 5 bits gives right 19, so the top five red bits reach bit 0. The
    // shift and mask then remove the bits above them. A channel wider than 8 bits makes right
    // negative and shifts left instead.
    int right = low + 8 - bits;
    uint32_t value = right >= 0 ? argb >> right : argb << -right;
    return (value << shift) & mask;
}

// The first value of `count` that no used entry holds (the key search); 0 when all are used.
uint32_t FirstUnused(const std::vector<bool>& used)
{
    auto it = std::find(used.begin(), used.end(), false);
    // A result of 0 means either entry 0 is free or every entry is used.
    return it == used.end() ? 0 : uint32_t(it - used.begin());
}

} // namespace

// display must not be null; registration happens here.
DDImage::DDImage(DDInterface* display) : MemoryImage(display->app), display(display) { display->AddDDImage(this); }

DDImage::~DDImage()
{
    surface.reset();
    // After DetachDisplay, display is null and there is nothing to unregister.
    if (display)
        display->RemoveDDImage(this);
}

void DDImage::DetachDisplay()
{
    // An adopted surface is released without DeleteDDSurface, so it is not read back first.
    // drawToBits then sends later drawing to the bits.
    if (!adopted)
        DeleteDDSurface();
    surface.reset();
    lockCount = 0;
    drawToBits = true;
    display = nullptr;
}

// Lock and unlock refuse in this case: the surface is the display's 3-D draw surface.
bool DDImage::Check3D() { return display && display->is3D && surface && surface == display->drawSurface; }

plat::Surface* DDImage::GetSurface()
{
    if (!surface)
        GenerateDDSurface();
    return surface.get();
}

uint32_t DDImage::ToSurfacePixel(uint32_t argb, const plat::PixelFormat& format) const
{
    const DDInterface& d = *display;
    return ChannelToSurface(argb, 16, d.redBits, d.redShift, format.redMask)
           | ChannelToSurface(argb, 8, d.greenBits, d.greenShift, format.greenMask)
           | ChannelToSurface(argb, 0, d.blueBits, d.blueShift, format.blueMask);
}

bool DDImage::GenerateDDSurface()
{
    if (surface)
        return true;
    CommitBits();
    if (hasAlpha || !display)
        return false; // only opaque or colour-keyed pictures go on surfaces
    wantsDDSurface = true;
    // A colour-table picture is expanded into bits first.
    if (colorTable)
        GetBits();

    AutoCrit lock(display->critSect);
    std::shared_ptr<plat::Surface> made = display->CreateSurface(width, height, wantsVideoMemory);
    plat::SurfaceLock pixels;
    if (!made || !made->Lock(&pixels))
        return false;
    // An empty picture copies nothing, but the surface is still kept if its depth is 16 or 32.
    const uint32_t* picture = PixelTotal() > 0 ? GetBits() : nullptr;
    const int bpp = pixels.format.bitsPerPixel;
    if (picture && (bpp == 16 || bpp == 32)) {
        std::vector<uint32_t> converted(PixelTotal());
        for (size_t i = 0; i < converted.size(); ++i)
            converted[i] = ToSurfacePixel(picture[i], pixels.format);
        if (hasTrans) {
            uint32_t key = ChooseColorKey(picture, converted, bpp);
            made->SetColorKey(key);
            // Without the first-pixel rule, every pixel that is not fully opaque is overwritten
            // with the key.
            if (!firstPixelIsColorKey)
                for (size_t i = 0; i < converted.size(); ++i)
                    if (picture[i] >> 24 != 255)
                        converted[i] = key;
        }
        WriteSurfaceRows(pixels, converted);
    }
    made->Unlock();
    // A surface of any other depth is unlocked and then dropped along with made.
    if (bpp != 16 && bpp != 32)
        return false;
    made->videoMemory = wantsVideoMemory;
    surface = std::move(made);
    return true;
}

uint32_t DDImage::ChooseColorKey(const uint32_t* picture, const std::vector<uint32_t>& converted, int bpp) const
{
    if (firstPixelIsColorKey)
        return converted[0];
    // The key is the first see-through pixel's colour, unless a visible pixel has it too.
    const uint32_t colorBits = bpp == 16 ? 0xFFFF : 0xFFFFFF;
    // If no pixel is see-through, firstClear reaches the end, so the last pixel is used: with
    // three opaque pixels, converted[2].
    size_t firstClear = 0;
    while (firstClear < converted.size() && picture[firstClear] >> 24 == 255)
        ++firstClear;
    const uint32_t candidate = converted[std::min(firstClear, converted.size() - 1)];
    bool clash = false;
    // Only fully opaque pixels can clash, and only the 16 or 24 colour bits are compared.
    for (size_t i = 0; i < converted.size() && !clash; ++i)
        clash = picture[i] >> 24 == 255 && (converted[i] & colorBits) == (candidate & colorBits);
    if (!clash)
        return candidate;
    // The table has 65536 entries at 16 bpp and 16777216 at 32 bpp. Every pixel with any alpha at
    // all marks its colour, so the key is the lowest colour that none of them uses.
    std::vector<bool> used(size_t(colorBits) + 1);
    for (size_t i = 0; i < converted.size(); ++i)
        if (picture[i] >> 24 != 0)
            used[converted[i] & colorBits] = true;
    return FirstUnused(used);
}

void DDImage::WriteSurfaceRows(const plat::SurfaceLock& pixels, const std::vector<uint32_t>& converted) const
{
    for (int y = 0; y < height; ++y) {
        // Rows on the surface are pitch bytes apart, while converted is packed at width pixels a
        // row.
        uint8_t* row = pixels.pixels + size_t(y) * size_t(pixels.pitch);
        const uint32_t* in = converted.data() + size_t(y) * size_t(width);
        if (pixels.format.bitsPerPixel == 16) {
            auto* out = reinterpret_cast<uint16_t*>(row);
            for (int x = 0; x < width; ++x)
                out[x] = uint16_t(in[x]);
        } else {
            std::copy_n(in, width, reinterpret_cast<uint32_t*>(row));
        }
    }
}

bool DDImage::GenerateDDSurfaceColorKeyed()
{
    if (!GenerateDDSurface())
        return false;
    // The key from GenerateDDSurface stays unless the first pixel is the key and the surface can
    // be read back; then the key is the stored value of pixel (0, 0).
    if (videoMemoryWriteOnly || !hasTrans || !firstPixelIsColorKey)
        return true;
    // The key is what the surface holds in its first pixel.
    surface->SetColorKey(surface->PixelAt(0, 0));
    return true;
}

void DDImage::DeleteDDSurface()
{
    if (!surface)
        return;
    // When no bits, colour table or texture data hold the picture, it is read back from the
    // surface before the surface goes.
    if (!bits && !colorTable && !d3dData)
        GetBits();
    surface.reset();
}

void DDImage::DeleteExtraBuffers()
{
    bits.reset();
    DropNativeData();
    rlAlphaData.reset();
    rlAdditiveData.reset();
    colorTable.reset();
    colorIndices.reset();
}

bool DDImage::LockSurface()
{
    if (Check3D())
        return false;
    // Only the first lock locks the surface, into a freshly reset surfaceDesc; nested locks only
    // add to the count.
    if (lockCount == 0) {
        surfaceDesc = plat::SurfaceLock();
        plat::Surface* target = GetSurface();
        if (!target || !target->Lock(&surfaceDesc))
            return false;
    }
    ++lockCount;
    return true;
}

bool DDImage::UnlockSurface()
{
    if (Check3D())
        return false;
    // An unlock at count 0 does nothing but still returns true.
    if (lockCount > 0 && --lockCount == 0 && surface)
        surface->Unlock();
    return true;
}

bool DDImage::SetSurface(std::shared_ptr<plat::Surface> newSurface)
{
    // The image counts as adopted even when the new surface is null.
    adopted = true;
    surface = std::move(newSurface);
    if (!surface)
        return false;
    width = surface->Width();
    height = surface->Height();
    videoMemoryWriteOnly = false;
    return true;
}

void DDImage::SetVideoMemory(bool flag)
{
    // The picture is read back and the surface dropped, so the next surface is made in the new
    // kind of memory.
    if (flag == wantsVideoMemory)
        return;
    wantsVideoMemory = flag;
    GetBits();
    DeleteDDSurface();
}

bool DDImage::RasterDest(SWTri_Dest* out) const
{
    // Reads surfaceDesc, which holds the surface's format only while the surface is locked.
    const plat::PixelFormat& f = surfaceDesc.format;
    SWTri_Format format;
    if (f.bitsPerPixel == 32)
        format = SWTri_Format::RGB888;
    else if (f == plat::PixelFormat::RGB565())
        format = SWTri_Format::RGB565;
    else if (f == plat::PixelFormat::RGB555())
        format = SWTri_Format::RGB555;
    else
        return false;
    *out = SWTri_Dest{surfaceDesc.pixels, surfaceDesc.pitch, width, height, format};
    return true;
}

void DDImage::BitsChanged()
{
    MemoryImage::BitsChanged();
    // An adopted surface is the picture itself, so it is kept.
    if (!adopted)
        surface.reset(); // the surface holds the old picture
}

void DDImage::CommitBits()
{
    // While a surface exists, the base commit is skipped.
    if (!surface)
        MemoryImage::CommitBits();
}

void DDImage::DeleteNativeData()
{
    // An adopted surface and its data are left as they are.
    if (adopted)
        return;
    MemoryImage::DeleteNativeData();
    DeleteDDSurface();
}

void DDImage::DeleteDerivedBuffers()
{
    if (adopted)
        return;
    MemoryImage::DeleteDerivedBuffers();
    DeleteDDSurface();
}

bool DDImage::Palletize()
{
    if (!MemoryImage::Palletize())
        return false;
    // Palettising changes the picture, so a stale surface is dropped.
    DeleteDDSurface();
    return true;
}

void DDImage::ApplyLoadOptions()
{
    MemoryImage::ApplyLoadOptions();
    // With the graphics card drawing, pictures live in textures, never on surfaces.
    if (wantsDDSurface && display && !display->is3D)
        GenerateDDSurface();
}

void DDImage::PurgeBits()
{
    if (adopted)
        return;
    purgeRequested = true;
    CommitBits();
    // In 3-D mode a surface is dropped after its picture is read back. Otherwise, a surface that
    // can be made holds the picture, so the in-memory copies go.
    if (display && display->is3D && surface) {
        DeleteDDSurface();
    } else if (wantsDDSurface && GenerateDDSurface()) {
        bits.reset();
        colorIndices.reset();
        colorTable.reset();
        return;
    }
    MemoryImage::PurgeBits();
}

uint32_t* DDImage::GetBits()
{
    // When bits exist, or there is no surface, the base class supplies them.
    if (bits || !surface)
        return MemoryImage::GetBits();
    if (videoMemoryWriteOnly || !LockSurface())
        return nullptr;
    const DDInterface& d = *display;
    const size_t count = PixelTotal();
    // One extra word after the pixels holds kGuardWord.
    auto read = std::make_unique_for_overwrite<uint32_t[]>(count + 1);
    read[count] = kGuardWord;
    // Example: 5-bit red at shift 11 with value 31 becomes 31 << 3 = 248. The & 255 trims the
    // higher bits in 32-bit pixels.
    auto channel = [](uint32_t p, int shift, int bits) { return ((p >> shift) << (8 - bits)) & 255; };
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = surfaceDesc.pixels + size_t(y) * size_t(surfaceDesc.pitch);
        for (int x = 0; x < width; ++x) {
            uint32_t p = surfaceDesc.format.bitsPerPixel == 16 ? reinterpret_cast<const uint16_t*>(row)[x]
                                                                : reinterpret_cast<const uint32_t*>(row)[x];
            // Pixels read back from a surface are always opaque.
            read[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u | channel(p, d.redShift, d.redBits) << 16
                                                          | channel(p, d.greenShift, d.greenBits) << 8
                                                          | channel(p, d.blueShift, d.blueBits);
        }
    }
    UnlockSurface();
    bits = std::move(read);
    return bits.get();
}

} // namespace Nubra
