/*
 * Writes imagelist.html, a page listing memory images with an estimate of the bytes each one
 * holds, largest first, plus a JPEG thumbnail and a PNG copy of each picture. ImageMemoryUse::Of
 * estimates each part's size from the image's fields, and operator+= accumulates the totals.
 * WriteImageMemoryReport then sorts the rows and writes the heading, one table row and two picture
 * files per image, and finally the totals row that closes the page. Pictures come from a copy of
 * each image, and DrawThumbnail shrinks them by nearest-pixel sampling.
 */
#include "framework/app/ImageMemoryReport.h"

#include <algorithm>
#include <fstream>
#include <memory>

#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/ShownPixels.h"
#include "framework/graphics/SpriteRuns.h"
#include "framework/graphics/TextureData.h"
#include "framework/util/StringUtils.h"

namespace Nubra {
namespace {

// The side length of the thumbnail files and of the IMG tag that shows them.
constexpr int kThumbnailSide = 64;
// The bytes counted for a colour table by ImageMemoryUse::Of.
constexpr int64_t kPaletteBytes = 1024;

// A comma-grouped number, converted from wide to narrow text for the page.
std::string Number(int64_t value) { return WStringToString(CommaSeparate(value)); }

std::string PartCell(const char* label, int64_t bytes)
{
    // A part of size zero shows as an empty cell, so only the parts an image actually holds get a
    // label.
    return bytes ? std::string(label) + "<BR>" + Number(bytes) : "&nbsp;";
}

std::string FlagCell(const char* label, bool set) { return set ? label : "&nbsp;"; }

// Every line is flushed as it is written. A page that cannot be opened takes nothing.
class Page {
public:
    // Truncates any earlier page at the path. A failed open leaves the stream false, and every
    // write is then skipped.
    explicit Page(const std::string& path) : out_(path, std::ios::binary | std::ios::trunc) {}

    void Write(const std::string& text)
    {
        if (out_)
            out_ << text;
    }
    void Line(const std::string& text)
    {
        Write(text + "\n");
        if (out_)
            out_.flush();
    }
    void Cell(const std::string& content) { Line("<TD>" + content + "</TD>"); }

private:
    std::ofstream out_;
};

std::string LocalTimeText(std::time_t when)
{
    std::tm local{};
    char text[64] = {};
    // Uses the reentrant _r forms into local buffers. On failure only a line feed is returned, so
    // the heading stays empty.
    if (!localtime_r(&when, &local) || !asctime_r(&local, text))
        return "\n";
    return text; // ends in its own line feed
}

// Pairs an image with its estimate so that sorting keeps them together.
struct ReportRow {
    MemoryImage* image;
    ImageMemoryUse use;
};

void WriteRow(Page& page, const ReportRow& row, const std::string& img, const std::string& thumb)
{
    const MemoryImage& image = *row.image;
    const ImageMemoryUse& use = row.use;
    page.Line("<TR>");
    // The thumbnail links to the full PNG. Both names are relative, so the page finds them in its
    // own folder.
    page.Line("<TD><A HREF=" + img + "><IMG SRC=" + thumb + " WIDTH=" + Number(kThumbnailSide)
              + " HEIGHT=" + Number(kThumbnailSide) + "></A></TD>");
    page.Line("<TD ALIGN=RIGHT>" + StrFormat("%d x %d<BR>%s bytes", image.width, image.height, Number(use.Total()).c_str())
              + "</TD>");
    page.Cell(PartCell("mBits", use.bits));
    page.Cell(PartCell("Palletized", use.palette));
    page.Cell(PartCell("DDSurface", use.surface));
    // Shows the texture format and size only when texture data exists.
    page.Cell(image.d3dData ? std::string("Texture<BR>") + TextureFormatName(image.d3dData->format) + "<BR>"
                                  + Number(use.texture)
                            : "&nbsp;");
    page.Cell(FlagCell("Volatile", image.optionFlag));
    page.Cell(FlagCell("Forced", image.forcedMode));
    page.Cell(FlagCell("HasAlpha", image.hasAlpha));
    page.Cell(FlagCell("HasTrans", image.hasTrans));
    page.Cell(PartCell("NativeAlpha", use.native));
    page.Cell(PartCell("RLAlpha", use.rlAlpha));
    page.Cell(PartCell("RLAdditive", use.rlAdditive));
    page.Cell(image.filePath.empty() ? "&nbsp;" : image.filePath);
    page.Line("</TR>");
}

// The thumbnail and the full picture, both from a copy, so that rebuilding the pixels leaves
// the image itself as it was.
void WritePictures(const MemoryImage& image, ImageLib::Image& thumbnail, const std::string& imgPath,
                   const std::string& thumbPath)
{
    MemoryImage copy(image);
    const uint32_t* pixels = copy.GetBits();
    DrawThumbnail(pixels, copy.width, copy.height, thumbnail);
    ImageLib::WriteJPEGImage(thumbPath, thumbnail);
    // When Create returns nothing, only the thumbnail is written for this image.
    if (auto full = ImageLib::Image::Create(copy.width, copy.height)) {
        std::copy_n(pixels, full->PixelCount(), full->GetBits());
        ImageLib::WritePNGImage(imgPath, *full);
    }
}

void WriteTotals(Page& page, const ImageMemoryUse& sums)
{
    // The cells line up with WriteRow's columns: the label under the picture, the total, bits,
    // palette, surface and texture, four empty flag cells, the three alpha parts and an empty path
    // cell. The last line closes the table and the page.
    page.Line("<TD>Totals</TD>");
    for (int64_t sum : {sums.Total(), sums.bits, sums.palette, sums.surface, sums.texture})
        page.Cell(Number(sum));
    for (int i = 0; i < 4; ++i)
        page.Cell("&nbsp;");
    for (int64_t sum : {sums.native, sums.rlAlpha, sums.rlAdditive})
        page.Cell(Number(sum));
    page.Cell("&nbsp;");
    page.Line("</TABLE></CENTER></BODY></HTML>");
}

} // namespace

ImageMemoryUse ImageMemoryUse::Of(const MemoryImage& image)
{
    // n is the pixel count in 64 bits, with negative sides taken as 0. For example, a 100 x 50
    // image with bits and a colour table counts 20000 bytes for bits and 5000 + 1024 = 6024 for
    // the palette.
    const int64_t n = int64_t(std::max(image.width, 0)) * int64_t(std::max(image.height, 0));
    ImageMemoryUse use;
    use.bits = image.bits ? 4 * n : 0;
    use.surface = image.HasDisplaySurface() ? 4 * n : 0;
    use.palette = image.colorTable ? n + kPaletteBytes : 0;
    if (image.nativeAlphaData)
        use.native = image.colorTable ? kPaletteBytes : 4 * n;
    if (image.nativeLowHalves)
        use.native += 2 * n; // only for pictures without a palette
    if (image.spriteRuns32)
        use.native += int64_t(image.spriteRuns32->Bytes());
    if (image.spriteRuns16)
        use.native += int64_t(image.spriteRuns16->Bytes());
    if (image.shownPixels32)
        use.native += int64_t(image.shownPixels32->Bytes());
    if (image.shownPixels16)
        use.native += int64_t(image.shownPixels16->Bytes());
    // Each run-length part is estimated at one byte per pixel.
    use.rlAlpha = image.rlAlphaData ? n : 0;
    use.rlAdditive = image.rlAdditiveData ? n : 0;
    use.texture = image.d3dData ? image.d3dData->textureMemory : 0;
    return use;
}

ImageMemoryUse& ImageMemoryUse::operator+=(const ImageMemoryUse& other)
{
    bits += other.bits;
    surface += other.surface;
    palette += other.palette;
    native += other.native;
    rlAlpha += other.rlAlpha;
    rlAdditive += other.rlAdditive;
    texture += other.texture;
    return *this;
}

void DrawThumbnail(const uint32_t* pixels, int width, int height, ImageLib::Image& thumbnail)
{
    const int side = thumbnail.GetWidth();
    uint32_t* out = thumbnail.GetBits();
    // Missing pixels or an empty size leave the thumbnail all zero.
    if (!pixels || width <= 0 || height <= 0) {
        std::fill_n(out, thumbnail.PixelCount(), 0u);
        return;
    }
    for (int y = 0; y < thumbnail.GetHeight(); ++y) {
        const int64_t row = int64_t((y + 0.5) * height) / side;
        for (int x = 0; x < side; ++x) {
            // Samples the source pixel under each cell's centre. For example, with width 200 and
            // side 64, x = 0 gives int(0.5*200)/64 = 1 and x = 63 gives 12700/64 = 198.
            const int64_t column = int64_t((x + 0.5) * width) / side;
            *out++ = pixels[row * width + column];
        }
    }
}

void WriteImageMemoryReport(const std::vector<MemoryImage*>& images, const std::string& folder, std::time_t when)
{
    std::vector<ReportRow> rows;
    ImageMemoryUse sums;
    for (MemoryImage* image : images) {
        // The totals are summed here, before sorting, and they do not depend on row order.
        rows.push_back({image, ImageMemoryUse::Of(*image)});
        sums += rows.back().use;
    }
    // Sorts by total in descending order, and stable_sort keeps the given order among equal
    // totals. The file numbers img0000.png, thumb0000.jpg and so on follow this sorted order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ReportRow& a, const ReportRow& b) { return a.use.Total() > b.use.Total(); });

    // Appends a slash only when one is missing; an empty folder writes into the current directory.
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    Page page(dir + "imagelist.html");
    page.Line("<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>" + LocalTimeText(when) + "</B></FONT><BR>");
    page.Write("Total Image Allocation: " + Number(sums.Total()) + " bytes<BR>");
    page.Write("<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>");

    // One thumbnail buffer is reused for every image, since each one is written to its file before
    // the next is drawn.
    ImageLib::Image thumbnail(kThumbnailSide, kThumbnailSide);
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string img = StrFormat("img%04d.png", int(i));
        const std::string thumb = StrFormat("thumb%04d.jpg", int(i));
        WriteRow(page, rows[i], img, thumb);
        WritePictures(*rows[i].image, thumbnail, dir + img, dir + thumb);
    }
    WriteTotals(page, sums);
}

} // namespace Nubra
