#include "framework/graphics/ImageFileIO.h"
#include "framework/graphics/ImageLib.h"

#include "platform/DebugOut.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

namespace ImageLib {
namespace {

// Beyond the picture itself the reader keeps a palette and transparency at most.
constexpr png_alloc_size_t kMaxChunkBytes = 1 << 20;
constexpr png_uint_32 kMaxAncillaryChunks = 64;
// A small file may not claim a huge picture: up to 64 MB any file may decode to, beyond that at
// most 64 bytes a byte of file (a picture that large is no flat colour field).
constexpr uint64_t kFreeDecodedBytes = 64u << 20;
constexpr uint64_t kDecodedBytesPerFileByte = 64;

void ReadFromPakFile(png_structp png, png_bytep data, size_t length)
{
    auto* file = static_cast<Nubra::PFILE*>(png_get_io_ptr(png));
    if (Nubra::PakFileRead(data, 1, length, file) != length)
        png_error(png, "the file ends early");
}

// The error pointer is the file's name, so that the message says which picture is broken.
void ReportError(png_structp png, png_const_charp message)
{
    const auto* name = static_cast<const std::string*>(png_get_error_ptr(png));
    plat::DebugOut("PNG: " + (name ? *name + ": " : std::string()) + message + "\n");
    png_longjmp(png, 1);
}

// The library allocates what a chunk declares before reading it. The game keeps none of the
// text, profile or private chunks; skipped unread, a few-byte file cannot claim a gigabyte.
void SkipUnusedChunks(png_structp png)
{
    static constexpr png_byte kUnused[] = "bKGD\0cHRM\0eXIf\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sCAL\0sPLT\0"
                                          "sRGB\0sTER\0tEXt\0tIME\0zTXt";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kUnused, int(sizeof kUnused / 5));
    png_set_chunk_cache_max(png, kMaxAncillaryChunks);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Whatever the file holds comes out as the bytes B, G, R, A: 8 bits, palette and grey expanded,
// transparency to alpha, opaque alpha added, interlacing resolved.
void RequestARGB(png_structp png, png_infop info)
{
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// info is null when the library could not be set up.
struct ReadState {
    explicit ReadState(const std::string& name) : name(name) {}

    const std::string& name;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, const_cast<std::string*>(&name), ReportError,
                                             IgnoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    ImagePtr image;
    std::vector<png_bytep> rows;
    long fileSize = 0;

    ~ReadState() { png_destroy_read_struct(&png, &info, nullptr); }
};

long FileSize(Nubra::PFILE* file)
{
    const long start = Nubra::PakFileTell(file);
    Nubra::PakFileSeek(file, 0, 2);
    const long size = Nubra::PakFileTell(file);
    Nubra::PakFileSeek(file, start, 0);
    return size;
}

void RefuseMoreThanTheFileHolds(png_structp png, png_uint_32 width, png_uint_32 height, long fileSize)
{
    const uint64_t decoded = uint64_t(width) * height * 4;
    if (decoded <= std::max(kFreeDecodedBytes, uint64_t(std::max(fileSize, 0L)) * kDecodedBytesPerFileByte))
        return;
    char message[128];
    std::snprintf(message, sizeof message, "declares %u x %u pixels, more than a file of %ld bytes holds",
                  unsigned(width), unsigned(height), fileSize);
    png_error(png, message);
}

// Everything that outlives a long jump lives in state, built before the jump point.
bool Decode(ReadState& state, Nubra::PFILE* file)
{
    png_structp png = state.png;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, file, ReadFromPakFile);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    SkipUnusedChunks(png);
    png_read_info(png, state.info);
    RequestARGB(png, state.info);
    png_uint_32 width = png_get_image_width(png, state.info);
    png_uint_32 height = png_get_image_height(png, state.info);
    RefuseMoreThanTheFileHolds(png, width, height, state.fileSize);
    state.image = Image::Create(width, height);
    if (!state.image || png_get_rowbytes(png, state.info) != size_t(width) * 4)
        return false;
    state.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        state.rows[y] = reinterpret_cast<png_bytep>(state.image->Row(int(y)));
    png_read_image(png, state.rows.data());
    return true;
}

struct WriteState {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ReportError, IgnoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;

    ~WriteState() { png_destroy_write_struct(&png, &info); }
};

bool Encode(WriteState& state, FILE* out, const Image& image)
{
    png_structp png = state.png;
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, out);
    png_set_IHDR(png, state.info, png_uint_32(image.GetWidth()), png_uint_32(image.GetHeight()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color_8 significant{8, 8, 8, 8, 8};
    png_set_sBIT(png, state.info, &significant);
    png_write_info(png, state.info);
    png_set_bgr(png);
    for (int y = 0; y < image.GetHeight(); ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(image.Row(y)));
    png_write_end(png, state.info);
    return true;
}

} // namespace

ImagePtr GetPNGImage(const std::string& name)
{
    PakFilePtr file = OpenImageFile(name);
    if (!file)
        return nullptr;
    ReadState state(name);
    state.fileSize = FileSize(file.get());
    if (!state.info || !Decode(state, file.get()))
        return nullptr;
    return std::move(state.image);
}

bool WritePNGImage(const std::string& name, const Image& image)
{
    ImageOutputFile out(name);
    if (!out.Get())
        return false;
    WriteState state;
    if (!state.info || !Encode(state, out.Get(), image))
        return false;
    return out.Commit();
}

} // namespace ImageLib
