/*
 * Keeps one image's textures in step with its pixels. CheckTextures compares the image's size,
 * change counter and texture flags with those of the last upload; when any differ, or no format is
 * set, CheckCreateTextures picks a format, lays out the piece grid through CreateTextures if the
 * layout changed, makes missing textures and copies every piece up. GetTexture then maps a source
 * point to its piece and texture coordinates. A format of 0 means nothing usable exists, so the
 * next check uploads again.
 */
#include "framework/graphics/TextureData.h"

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/MemoryImage.h"

#include <algorithm>

namespace Nubra {

TextureLimits gTextureLimits;

namespace {

// Only A8R8G8B8 counts four bytes; every other format counts two.
int BytesPerTexel(int32_t format) { return format == kTextureA8R8G8B8 ? 4 : 2; }

// An image with neither transparency nor alpha gets R5G6B5 when the card offers it and the image
// does not forbid it. Otherwise A8R8G8B8 stays, unless the image prefers A4R4G4B4 and the card
// offers it, or the card lacks A8R8G8B8.
int32_t ChooseFormat(const MemoryImage& image)
{
    const int32_t supported = gTextureLimits.supportedFormats;
    int32_t format = kTextureA8R8G8B8;
    if (!image.hasTrans && !image.hasAlpha && (supported & kTextureR5G6B5) && !(image.d3dFlags & TextureFlag_No565))
        format = kTextureR5G6B5;
    if (format == kTextureA8R8G8B8) {
        const bool prefer4444 = (image.d3dFlags & TextureFlag_Prefer4444) && (supported & kTextureA4R4G4B4);
        if (prefer4444 || !(supported & kTextureA8R8G8B8))
            format = kTextureA4R4G4B4;
    }
    return format;
}

} // namespace

const char* TextureFormatName(int32_t format)
{
    switch (format) {
    case kTextureA8R8G8B8: return "A8R8G8B8";
    case kTextureA4R4G4B4: return "A4R4G4B4";
    case kTextureR5G6B5: return "R5G6B5";
    case kTexturePalettised: return "Palette8";
    default: return "";
    }
}

TextureData::~TextureData() { ReleaseTextures(); }

void TextureData::ReleaseTextures()
{
    pieces.clear();
    textureMemory = 0;
}

void TextureData::CreateTextures(int32_t width, int32_t height, uint32_t flags)
{
    // The inner piece size comes first. The last column, last row and corner are then asked for
    // with the leftover width or height; for example, width 300 with pw 256 gives 2 columns, the
    // last one asked for 44 wide.
    int pw = width, ph = height;
    D3DInterface::GetBestTextureDimensions(pw, ph, false, true, flags);
    int cw = pw, ch = ph;
    if (width % pw > 0) {
        cw = width % pw;
        D3DInterface::GetBestTextureDimensions(cw, ch, true, true, flags);
    }
    int rw = pw, rh = ph;
    if (height % ph > 0) {
        rh = height % ph;
        D3DInterface::GetBestTextureDimensions(rw, rh, true, true, flags);
    }
    int kw = cw, kh = rh;
    D3DInterface::GetBestTextureDimensions(kw, kh, true, true, flags);

    pieceWidth = pw;
    pieceHeight = ph;
    // An empty size gives a 0 x 0 grid, so the loops here and GetTexture find no pieces.
    const bool empty = width <= 0 || height <= 0;
    columns = empty ? 0 : (width + pw - 1) / pw;
    rows = empty ? 0 : (height + ph - 1) / ph;
    pieces.clear();
    pieces.resize(size_t(columns) * size_t(rows));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            TexturePiece& piece = pieces[size_t(row * columns + column)];
            const bool lastColumn = column == columns - 1, lastRow = row == rows - 1;
            piece.width = lastColumn && lastRow ? kw : lastColumn ? cw : lastRow ? rw : pw;
            piece.height = lastColumn && lastRow ? kh : lastColumn ? ch : lastRow ? rh : ph;
        }
    }
    // The image width in inner-piece widths, e.g. 300 / 256 = 1.17.
    maxTotalU = float(width) / float(pw);
    maxTotalV = float(height) / float(ph);
}

void TextureData::CheckTextures(MemoryImage& image)
{
    // format 0 follows a failed or empty upload, so that case is never taken as up to date.
    if (format != 0 && image.width == imageWidth && image.height == imageHeight
        && image.bitsChangedCount == changeCount && image.d3dFlags == imageFlags)
        return;
    CheckCreateTextures(image);
}

void TextureData::CheckCreateTextures(MemoryImage& image)
{
    if (image.width <= 0 || image.height <= 0) {
        ReleaseTextures();
        imageWidth = image.width;
        imageHeight = image.height;
        format = 0;
        return;
    }
    image.DeleteSWBuffers();
    // The bits are committed before ChooseFormat reads the image's transparency and alpha flags.
    image.CommitBits();
    const int32_t newFormat = ChooseFormat(image);
    // When the layout is the same, the existing textures are kept and only their pixels are copied
    // again.
    const bool newPieces = pieces.empty() || image.width != imageWidth || image.height != imageHeight
                           || newFormat != format || image.d3dFlags != imageFlags;
    if (newPieces) {
        ReleaseTextures();
        format = newFormat;
        imageFlags = image.d3dFlags;
        CreateTextures(image.width, image.height, imageFlags);
    }
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            TexturePiece& piece = pieces[size_t(row * columns + column)];
            if (newPieces || !piece.texture) {
                piece.texture = owner->CreateTextureSurface(piece.width, piece.height, format);
                if (!piece.texture) {
                    format = 0; // drawn as nothing; the next draw tries again
                    return;
                }
                // For example, a 256 x 256 piece in R5G6B5 adds 256 x 2 x 256 = 131072 bytes.
                textureMemory += piece.width * BytesPerTexel(format) * piece.height;
            }
            // The piece's source origin steps by the inner piece size, since only the last column
            // and row differ from it.
            owner->CopyImageToTexture(*piece.texture, image, column * pieceWidth, row * pieceHeight, piece.width,
                                      piece.height, format);
        }
    }
    // These are recorded only once every piece has uploaded; an early failure leaves the old
    // values, so the next CheckTextures tries again.
    imageWidth = image.width;
    imageHeight = image.height;
    changeCount = image.bitsChangedCount;
}

plat::GpuTexture* TextureData::GetTexture(int x, int y, int& partWidth, int& partHeight, float& leftU, float& topV,
                                          float& rightU, float& bottomV) const
{
    if (x < 0 || y < 0 || columns <= 0 || rows <= 0)
        return nullptr;
    // For example, with pieceWidth 256, x = 300 and a last-column piece 64 wide, a request 500
    // wide gives left 44 and right 64. partWidth becomes 20, with leftU 44/64 and rightU 1.
    const int column = x / pieceWidth, row = y / pieceHeight;
    if (column >= columns || row >= rows)
        return nullptr;
    const TexturePiece& piece = Piece(column, row);
    const int left = x % pieceWidth, top = y % pieceHeight;
    const int right = std::min(left + partWidth, piece.width);
    const int bottom = std::min(top + partHeight, piece.height);
    partWidth = right - left;
    partHeight = bottom - top;
    leftU = float(left) / float(piece.width);
    topV = float(top) / float(piece.height);
    rightU = float(right) / float(piece.width);
    bottomV = float(bottom) / float(piece.height);
    return piece.texture.get();
}

bool TextureData::CopyTexturesToBits(const MemoryImage&, uint32_t*) const { return false; }

} // namespace Nubra
