/*
 * Builds image files for the reader tests and serves them to readers from memory. MemoryArchive
 * registers itself as the pak interface when constructed, so a reader that opens a name through
 * the pak calls gets an entry added with Add; every name opened and every byte read is counted.
 * ImageReaderTest::Read stores one buffer under a fixed name and passes that name to a reader. The
 * Make functions turn a Picture, or index or sample buffers, into file bytes. TGA and GIF are
 * built byte by byte here, while PNG, JPEG and JPEG 2000 go through libpng, libjpeg and OpenJPEG.
 * TempFolder gives a scratch directory, which the JPEG 2000 writer needs because OpenJPEG writes
 * to a file stream.
 */
#include "ImageFixtures.h"

#include <cstdio>
#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace fixtures {

// ---- archive and folders ----------------------------------------------------------------------

MemoryArchive::MemoryArchive() { Nubra::SetPakInterface(this); }
// Sets the interface back to null, so a reader run after the archive is gone finds no archive
// rather than this destroyed one.
MemoryArchive::~MemoryArchive() { Nubra::SetPakInterface(nullptr); }

// The name is recorded before the lookup, so names that are not found still appear in Opens. The
// mode is ignored. A hit returns a new handle at position 0 that points at the stored entry.
// std::map nodes keep their address, so the handle stays usable while the archive lives. Each
// handle is freed by FClose.
Nubra::PFILE* MemoryArchive::FOpen(const char* name, const char*)
{
    mOpens.push_back(name);
    auto found = mEntries.find(name);
    return found == mEntries.end() ? nullptr : new Nubra::PFILE{&found->second, 0, nullptr};
}

// Frees only the handle made by FOpen; the entry stays in the archive. Always returns 0.
int MemoryArchive::FClose(Nubra::PFILE* file)
{
    delete file;
    return 0;
}

// A handle's entry field holds the address of the Bytes in mEntries that FOpen found.
static const Bytes& EntryOf(Nubra::PFILE* file) { return *static_cast<const Bytes*>(file->entry); }

// Origin 0 counts from the start, 1 from the current position, and any other value from the end.
// The target is clamped into [0, size] instead of failing, and 0 is always returned. With a
// 10-byte entry at position 4, FSeek(-6, 1) lands at 0 and FSeek(5, 2) lands at 10.
int MemoryArchive::FSeek(Nubra::PFILE* file, long offset, int origin)
{
    int64_t base = origin == 0 ? 0 : origin == 1 ? file->pos : int64_t(EntryOf(file).size());
    file->pos = std::clamp<int64_t>(base + offset, 0, int64_t(EntryOf(file).size()));
    return 0;
}

long MemoryArchive::FTell(Nubra::PFILE* file) { return long(file->pos); }

size_t MemoryArchive::FRead(void* buffer, size_t size, size_t count, Nubra::PFILE* file)
{
    const Bytes& data = EntryOf(file);
    // Only whole elements are copied: with 10 bytes left, size 4 and count 3, the read returns 2
    // elements and 8 bytes, leaving 2 bytes unread. A zero size reads nothing. The position never
    // passes the size, because seeks are clamped and reads stop at the end.
    size_t left = data.size() - size_t(file->pos);
    size_t elements = size ? std::min(count, left / size) : 0;
    if (elements > 0)
        std::memcpy(buffer, data.data() + file->pos, elements * size);
    file->pos += int64_t(elements * size);
    // Counted across all handles for BytesRead; ClearOpens does not reset it.
    mBytesRead += elements * size;
    return elements;
}

// Returns the constant 0xFFFF on every call and does not move the position.
unsigned MemoryArchive::FGetWC(Nubra::PFILE*) { return 0xFFFF; }
// True exactly when the position equals the entry's size, for example after a read that took the
// last byte or a seek clamped at the end.
bool MemoryArchive::FEof(Nubra::PFILE* file) { return size_t(file->pos) == EntryOf(file).size(); }

ImageLib::ImagePtr ImageReaderTest::Read(Reader reader, Bytes data)
{
    // Every call stores its buffer under the same name and replaces the previous one, so each Read
    // sees only its own bytes.
    archive.Add("file", std::move(data));
    return reader("file");
}

void ImageReaderTest::ExpectRefused(Reader reader, const std::vector<NamedBytes>& files)
{
    // Each buffer must make the reader return null; its label is added to the failure message.
    for (const NamedBytes& file : files)
        EXPECT_EQ(Read(reader, file.data), nullptr) << file.what;
}

TempFolder::TempFolder()
{
    // The process id keeps concurrent test processes apart, and the static counter keeps the
    // folders of one process apart. remove_all first clears anything an earlier run left under the
    // same name.
    static int counter = 0;
    mRoot = fs::temp_directory_path() /
            ("nubra_images_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(mRoot);
    fs::create_directories(mRoot);
}

TempFolder::~TempFolder() { fs::remove_all(mRoot); }

void TempFolder::Write(const std::string& name, const Bytes& data) const
{
    // Creates any intermediate folders, so nested names work.
    fs::create_directories((mRoot / name).parent_path());
    std::ofstream(mRoot / name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

Bytes TempFolder::Read(const std::string& name) const
{
    // If the file cannot be opened the stream is failed, the iterator range is empty, and an empty
    // buffer is returned rather than an exception.
    std::ifstream in(mRoot / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// ---- pictures ---------------------------------------------------------------------------------

Picture PictureOf(const ImageLib::Image& image)
{
    // Copies PixelCount words from the image's bits into the picture.
    return {image.GetWidth(), image.GetHeight(),
            std::vector<uint32_t>(image.GetBits(), image.GetBits() + image.PixelCount())};
}

Picture Gradient(int width, int height)
{
    Picture picture{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Red rises from 0 to 255 across the picture and green from 0 to 255 down it. max(1, n
            // - 1) stops a one-pixel side from dividing by zero. In a 4 x 3 picture, pixel (3, 2)
            // gets red 255, green 255, blue 255 and alpha 5 * 37 = 185.
            uint32_t r = uint32_t(x * 255 / std::max(1, width - 1));
            uint32_t g = uint32_t(y * 255 / std::max(1, height - 1));
            uint32_t b = (r + g) / 2;
            uint32_t a = uint32_t((x + y) * 37 % 256);
            picture.pixels.push_back(a << 24 | r << 16 | g << 8 | b);
        }
    return picture;
}

ImageLib::ImagePtr ImageFrom(const Picture& picture)
{
    // std::copy writes every picture word into the new image, so pixels must hold width * height
    // words.
    auto image = std::make_unique<ImageLib::Image>(picture.width, picture.height);
    std::copy(picture.pixels.begin(), picture.pixels.end(), image->GetBits());
    return image;
}

// ---- TGA --------------------------------------------------------------------------------------

static void PutU16(Bytes& out, unsigned value)
{
    // Writes the value low byte first, the order both TGA and GIF header fields use.
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

Bytes MakeTGA(const Picture& picture, const TGASpec& spec)
{
    // The 18-byte header: ID length, colour map type (1 when entries are given), image type, first
    // map index, map length, entry size (24 when there is a map), x and y origin, width, height,
    // pixel depth and descriptor.
    Bytes out{uint8_t(spec.id.size()), uint8_t(spec.colourMapEntries ? 1 : 0), spec.imageType};
    PutU16(out, 0);
    PutU16(out, spec.colourMapEntries);
    out.push_back(spec.colourMapEntries ? 24 : 0);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, unsigned(picture.width));
    PutU16(out, unsigned(picture.height));
    out.push_back(spec.pixelDepth);
    out.push_back(spec.descriptor);
    out.insert(out.end(), spec.id.begin(), spec.id.end());
    // The colour map is entries * 3 bytes, all 0x77.
    out.insert(out.end(), size_t(spec.colourMapEntries) * 3, 0x77);
    // Each 0xAARRGGBB word is written low byte first, giving B, G, R, A. Every pixel takes four
    // bytes, whatever pixelDepth says.
    for (uint32_t pixel : picture.pixels)
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(uint8_t(pixel >> shift));
    return out;
}

// ---- GIF --------------------------------------------------------------------------------------

namespace {

// Packs codes least significant bit first, which is how GIF's LZW data is laid out. mBits holds
// the pending bits and mCount says how many are valid. Each Put leaves fewer than 8 bits pending,
// so codes of up to 12 bits fit in 32 bits.
class BitWriter {
public:
    void Put(int code, int bits)
    {
        mBits |= uint32_t(code) << mCount;
        mCount += bits;
        for (; mCount >= 8; mCount -= 8, mBits >>= 8)
            mBytes.push_back(uint8_t(mBits));
    }
    Bytes Finish()
    {
        // A final partial byte is written with its unused high bits set to zero.
        if (mCount > 0)
            mBytes.push_back(uint8_t(mBits));
        return mBytes;
    }

private:
    Bytes mBytes;
    uint32_t mBits = 0;
    int mCount = 0;
};

// A plain dictionary encoder, written independently of the decoder.
Bytes EncodeLZW(const std::vector<uint8_t>& indices, int minCodeSize, bool clearWhenFull)
{
    // The clear code is 2^minCodeSize, the end code is clear + 1, and the first dictionary code is
    // clear + 2. Codes start one bit wider than minCodeSize. With minCodeSize 8, clear is 256, end
    // is 257, and the first new code is 258, written 9 bits wide.
    const int clear = 1 << minCodeSize;
    int next = clear + 2, size = minCodeSize + 1;
    // Maps a pair (prefix code, next index) to the code for that longer string.
    std::map<std::pair<int, uint8_t>, int> table;
    BitWriter out;
    out.Put(clear, size);
    int current = -1;
    for (uint8_t index : indices) {
        // The first index only starts the current string.
        if (current < 0) {
            current = index;
            continue;
        }
        // While the dictionary knows the longer string, the string keeps growing. Otherwise the
        // known prefix is written, the longer string is added, and a new string starts at this
        // index.
        auto found = table.find({current, index});
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        out.Put(current, size);
        if (next < 4096) {
            table[{current, index}] = next++;
            // The width grows once the next free code passes 2^size. With minCodeSize 8, assigning
            // code 512 makes next 513, so codes become 10 bits. The width stops at 12.
            if (next > (1 << size) && size < 12)
                ++size;
        }
        // Once all 4096 codes are used, a clear code is written at the current width and the table
        // and width are reset. With clearWhenFull false, nothing more is added and every later
        // code stays 12 bits wide.
        if (next == 4096 && clearWhenFull) {
            out.Put(clear, size);
            table.clear();
            next = clear + 2;
            size = minCodeSize + 1;
        }
        current = index;
    }
    // Writes the last string unless the input was empty, then writes the end code.
    if (current >= 0)
        out.Put(current, size);
    out.Put(clear + 1, size);
    return out.Finish();
}

void PutColourTable(Bytes& out, std::vector<uint32_t> colours)
{
    // Pads the table with black to a power of two of at least 2, since a GIF can only declare
    // sizes of that form: 3 colours become 4 and 5 become 8.
    while (colours.size() < 2 || (colours.size() & (colours.size() - 1)))
        colours.push_back(0);
    for (uint32_t rgb : colours) {
        out.push_back(uint8_t(rgb >> 16));
        out.push_back(uint8_t(rgb >> 8));
        out.push_back(uint8_t(rgb));
    }
}

uint8_t TableFlags(const std::vector<uint32_t>& colours)
{
    if (colours.empty())
        return 0;
    uint8_t bits = 0;
    // Finds the smallest bits with 2 << bits at least the count, because the field declares
    // 2^(bits + 1) entries; 0x80 marks that a table is present. Three colours give bits 1 and
    // flags 0x81, 256 colours give 0xFF, and no colours give 0, meaning no table.
    while ((size_t(2) << bits) < colours.size())
        ++bits;
    return uint8_t(0x80 | bits);
}

void PutSubBlocks(Bytes& out, const Bytes& data)
{
    // Each sub-block holds at most 255 bytes after its length byte, and a zero-length block ends
    // the run. 600 bytes become blocks of 255, 255 and 90, then 0. Empty data gives only the
    // terminator.
    for (size_t at = 0; at < data.size(); at += 255) {
        size_t length = std::min<size_t>(255, data.size() - at);
        out.push_back(uint8_t(length));
        out.insert(out.end(), data.begin() + long(at), data.begin() + long(at + length));
    }
    out.push_back(0);
}

} // namespace

Bytes MakeGIF(int width, int height, const std::vector<uint8_t>& indices, const GIFSpec& spec)
{
    // Logical screen descriptor: signature, width, height, global table flags, background index 0
    // and aspect 0.
    Bytes out(spec.signature, spec.signature + 6);
    PutU16(out, unsigned(width));
    PutU16(out, unsigned(height));
    out.push_back(TableFlags(spec.globalColours));
    out.push_back(0);
    out.push_back(0);
    if (!spec.globalColours.empty())
        PutColourTable(out, spec.globalColours);
    if (spec.extras) {
        // A comment extension, then an application extension carrying the looping sub-block that
        // the header describes, both placed before the image.
        out.insert(out.end(), {0x21, 0xFE});
        PutSubBlocks(out, Bytes{'h', 'e', 'l', 'l', 'o'});
        out.insert(out.end(), {0x21, 0xFF, 11});
        const char* app = "NETSCAPE2.0";
        out.insert(out.end(), app, app + 11);
        PutSubBlocks(out, Bytes{1, 0, 0});
    }
    if (spec.transparentIndex >= 0)
        out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, uint8_t(spec.transparentIndex), 0});
    // Image descriptor at (0, 0) covering the whole screen; 0x40 adds the interlace flag.
    out.push_back(0x2C);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, unsigned(width));
    PutU16(out, unsigned(height));
    out.push_back(uint8_t(TableFlags(spec.localColours) | (spec.interlaced ? 0x40 : 0)));
    if (!spec.localColours.empty())
        PutColourTable(out, spec.localColours);

    // Interlaced files store their rows in pass order.
    std::vector<uint8_t> stored;
    std::vector<int> rows;
    if (spec.interlaced) {
        // Interlace pass order: every eighth row from 0, every eighth row from 4, every fourth row
        // from 2, then every second row from 1. For height 5 the rows are stored as 0, 4, 2, 1, 3.
        for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < height; y += step)
                rows.push_back(y);
    } else {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
    }
    for (int y : rows)
        stored.insert(stored.end(), indices.begin() + long(y) * width, indices.begin() + long(y + 1) * width);
    // The minimum code size byte comes first, then the LZW data in sub-blocks; 0x3B ends the file.
    out.push_back(uint8_t(spec.minCodeSize));
    PutSubBlocks(out, EncodeLZW(stored, spec.minCodeSize, spec.clearWhenFull));
    out.push_back(0x3B);
    return out;
}

// ---- PNG --------------------------------------------------------------------------------------

[[noreturn]] static void FixtureFailed(png_structp, png_const_charp message)
{
    std::fprintf(stderr, "libpng could not write the fixture: %s\n", message);
    std::abort();
}

static void AppendToBytes(png_structp png, png_bytep data, size_t length)
{
    // The io pointer set in MakePNG is the output vector, and every chunk libpng writes is
    // appended to it.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

Bytes MakePNG(int width, int height, const std::vector<Bytes>& rows, const PNGSpec& spec)
{
    Bytes out;
    // Output goes to memory through AppendToBytes with no flush callback; libpng errors end in
    // FixtureFailed.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FixtureFailed, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendToBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), spec.bitDepth, spec.colourType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Palette words are 0xRRGGBB. PLTE and tRNS are written only when their vectors are not empty.
    std::vector<png_color> palette;
    for (uint32_t rgb : spec.palette)
        palette.push_back({uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), int(spec.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    // rows must hold height rows already in the file's own layout. For an interlaced file,
    // png_write_image builds the passes itself from the full rows.
    std::vector<png_bytep> pointers;
    for (const Bytes& row : rows)
        pointers.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---- JPEG -------------------------------------------------------------------------------------

Bytes MakeJPEG(int width, int height, int components, const Bytes& samples, int quality, JPEGInks inks)
{
    // The standard error manager ends the process on a fatal libjpeg error. in_color_space must be
    // set before jpeg_set_defaults, because that call reads it.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates and grows the buffer. After finishing, the bytes are copied out
    // before the buffer is freed.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    // TRUE forces baseline-compatible quantisation tables.
    jpeg_set_quality(&info, quality, TRUE);
    if (components == 4) {
        // jpeg_set_colorspace turns the Adobe marker on for CMYK and YCCK, so the requested marker
        // setting must come after it. All four components are then sampled at 1 x 1.
        jpeg_set_colorspace(&info, inks.ycck ? JCS_YCCK : JCS_CMYK);
        info.write_Adobe_marker = inks.adobeMarker;
        for (int c = 0; c < 4; ++c)
            info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1; // full-size chroma
    }
    jpeg_start_compress(&info, TRUE);
    // samples holds interleaved rows of width * components bytes; each call hands over one
    // scanline.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(info.next_scanline) * size_t(width * components));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

// ---- JPEG 2000 --------------------------------------------------------------------------------

Bytes MakeJPEG2000(int width, int height, const std::vector<std::vector<int>>& planes, bool jp2, int alphaComponent,
                   const JPEG2000Layout& layout)
{
    // Each component is zeroed first, so fields not set below, such as signedness, stay 0.
    // Components 1 and 2 hold one sample per chromaStep columns, and their width rounds up: width
    // 13 with step 2 gives 7.
    std::vector<opj_image_cmptparm_t> parameters(planes.size());
    for (size_t c = 0; c < planes.size(); ++c) {
        opj_image_cmptparm_t& component = parameters[c];
        std::memset(&component, 0, sizeof component);
        const int step = c == 1 || c == 2 ? layout.chromaStep : 1;
        component.dx = OPJ_UINT32(step);
        component.dy = 1;
        component.w = OPJ_UINT32((width + step - 1) / step);
        component.h = OPJ_UINT32(height);
        component.prec = OPJ_UINT32(layout.precision);
    }
    // sYCC when the layout asks for it; otherwise sRGB for three or more planes and grey for
    // fewer.
    const OPJ_COLOR_SPACE space = layout.ycc ? OPJ_CLRSPC_SYCC : planes.size() >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY;
    opj_image_t* image = opj_image_create(OPJ_UINT32(planes.size()), parameters.data(), space);
    // The reference grid spans width x height from the origin.
    image->x1 = OPJ_UINT32(width);
    image->y1 = OPJ_UINT32(height);
    // Each plane must hold its component's w * h samples.
    for (size_t c = 0; c < planes.size(); ++c)
        std::copy(planes[c].begin(), planes[c].end(), image->comps[c].data);
    // Flags the component as alpha, which a JP2 file then names in its channel definitions.
    if (alphaComponent >= 0)
        image->comps[alphaComponent].alpha = 1;

    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    // One layer at rate 0 with distortion allocation keeps the file lossless. Two resolutions
    // means one wavelet decomposition level.
    settings.tcp_numlayers = 1;
    settings.tcp_rates[0] = 0; // lossless
    settings.cp_disto_alloc = 1;
    settings.numresolution = 2;
    opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    // The codestream goes to a file in a temporary folder and is read back before the folder is
    // removed.
    TempFolder folder;
    std::string path = folder.Path("fixture");
    opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
    // Each step runs only if the one before it succeeded. The stream, codec and image are all
    // released before a failure throws.
    bool written = opj_setup_encoder(codec, &settings, image) && opj_start_compress(codec, image, stream) &&
                   opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!written)
        throw std::runtime_error("OpenJPEG could not write the fixture");
    return folder.Read("fixture");
}

// ---- files and comparison --------------------------------------------------------------------

Bytes ReadTestImage(const std::string& name)
{
    // The root comes from NUBRA_TEST_DATA; when it is unset, the path is relative to the working
    // directory.
    const char* root = std::getenv("NUBRA_TEST_DATA");
    std::ifstream in(fs::path(root ? root : "") / "framework/graphics/images" / name, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing test image " + name);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

int LargestChannelDifference(const Picture& a, const Picture& b, uint32_t channels)
{
    // Pictures of different sizes give 256, above any possible channel difference, so every
    // tolerance check fails.
    if (a.width != b.width || a.height != b.height)
        return 256;
    int largest = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            if (channels >> shift & 0xFF)
                largest = std::max(largest, std::abs(int(a.pixels[i] >> shift & 0xFF) - int(b.pixels[i] >> shift & 0xFF)));
    return largest;
}

} // namespace fixtures
