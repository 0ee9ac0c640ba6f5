/*
 * Implements the Gpu interface over an SDL_Renderer, one or a few SDL calls per operation. Each
 * nonzero SDL result goes through Check and Fail, which store "step: SDL_GetError()" in error_ and
 * return false (or null for textures). Textures are SdlTexture objects that own their SDL_Texture
 * and destroy it with themselves. An event watch registered for the object's lifetime sets atomic
 * reset flags, which TakeResets reads and clears. Blend-mode support is probed once per mode and
 * cached.
 */
#include "platform/Gpu.h"

#include "platform/Presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>

namespace plat {

namespace {

// Owns `handle` and destroys it in its destructor, so the wrapper must not outlive the renderer
// that made the texture.
class SdlTexture : public GpuTexture {
public:
    SdlTexture(SDL_Texture* texture, int width, int height, GpuFormat format, bool target)
        : GpuTexture(width, height, format, target), handle(texture)
    {
    }
    ~SdlTexture() override { SDL_DestroyTexture(handle); }

    SDL_Texture* const handle;
};

// The cast is unchecked: every GpuTexture handed to SdlGpu must be one made by CreateTexture or
// CreateTarget here.
SDL_Texture* Handle(GpuTexture& texture) { return static_cast<SdlTexture&>(texture).handle; }

// ARGB8888 and any value outside the listed cases leave the switch and map to
// SDL_PIXELFORMAT_ARGB8888.
Uint32 SdlFormat(GpuFormat format)
{
    switch (format) {
    case GpuFormat::ARGB4444:
        return SDL_PIXELFORMAT_ARGB4444;
    case GpuFormat::RGB565:
        return SDL_PIXELFORMAT_RGB565;
    case GpuFormat::ARGB8888:
        break;
    }
    return SDL_PIXELFORMAT_ARGB8888;
}

// The custom modes give colour and alpha separate factors. MultiplyDestAlpha keeps the source
// colour (ONE, ZERO) and makes alpha srcA x dstA. Sum adds both colour and alpha. Blend and
// out-of-range values fall back to SDL_BLENDMODE_BLEND.
SDL_BlendMode SdlBlend(GpuBlend blend)
{
    switch (blend) {
    case GpuBlend::None:
        return SDL_BLENDMODE_NONE;
    case GpuBlend::Add:
        return SDL_BLENDMODE_ADD;
    case GpuBlend::MultiplyDestAlpha:
        return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD,
                                          SDL_BLENDFACTOR_DST_ALPHA, SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD);
    case GpuBlend::Sum:
        return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                          SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    case GpuBlend::Blend:
        break;
    }
    return SDL_BLENDMODE_BLEND;
}

SDL_Rect ToSDL(const PixelRect& r) { return SDL_Rect{r.x, r.y, r.width, r.height}; }

// Only the two reset events set a flag: a device reset goes to deviceReset_, a targets reset to
// targetsReset_.
int WatchResets(void* gpu, SDL_Event* event)
{
    if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET)
        static_cast<SdlGpu*>(gpu)->NoteReset(event->type == SDL_RENDER_DEVICE_RESET);
    return 1;
}

} // namespace

// `this` is the watch's userdata, so the destructor must remove the watch before the object goes,
// or a later reset event would call into a freed SdlGpu.
SdlGpu::SdlGpu(SDL_Renderer* renderer) : renderer_(renderer) { SDL_AddEventWatch(WatchResets, this); }

SdlGpu::~SdlGpu() { SDL_DelEventWatch(WatchResets, this); }

// Always returns false, so Check can end in `|| Fail(step)` and still yield false on failure.
bool SdlGpu::Fail(const char* step)
{
    error_ = std::string(step) + ": " + SDL_GetError();
    return false;
}

void SdlGpu::NoteReset(bool device)
{
    (device ? deviceReset_ : targetsReset_).store(true, std::memory_order_release);
}

// Each flag is read and cleared in one atomic exchange. A reset noted after its exchange stays set
// for the next call instead of being lost.
GpuResets SdlGpu::TakeResets()
{
    GpuResets resets;
    resets.targets = targetsReset_.exchange(false, std::memory_order_acq_rel);
    resets.device = deviceReset_.exchange(false, std::memory_order_acq_rel);
    return resets;
}

// On failure the default GpuInfo is returned, with no name and no formats. nativeFormats keeps the
// order ARGB8888, ARGB4444, RGB565 among the formats the renderer lists.
GpuInfo SdlGpu::Info()
{
    GpuInfo info;
    SDL_RendererInfo sdl;
    if (SDL_GetRendererInfo(renderer_, &sdl) != 0) {
        Fail("SDL_GetRendererInfo");
        return info;
    }
    info.name = sdl.name ? sdl.name : "";
    info.accelerated = (sdl.flags & SDL_RENDERER_ACCELERATED) != 0;
    info.targetTextures = (sdl.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    info.maxTextureWidth = sdl.max_texture_width;
    info.maxTextureHeight = sdl.max_texture_height;
    for (GpuFormat format : {GpuFormat::ARGB8888, GpuFormat::ARGB4444, GpuFormat::RGB565}) {
        const Uint32* first = sdl.texture_formats;
        const Uint32* end = first + sdl.num_texture_formats;
        if (std::find(first, end, SdlFormat(format)) != end)
            info.nativeFormats.push_back(format);
    }
    return info;
}

// Only the OpenGL renderers are asked through glGetString. Any other renderer, a missing
// glGetString, or a null answer yields the renderer's name, and a failed info query yields "".
std::string SdlGpu::DriverString(GpuString which)
{
    SDL_RendererInfo sdl;
    if (SDL_GetRendererInfo(renderer_, &sdl) != 0 || !sdl.name)
        return "";
    const std::string name = sdl.name;
    if (name != "opengl" && name != "opengles2")
        return name;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kVendor = 0x1F00, kRenderer = 0x1F01, kVersion = 0x1F02;
    const unsigned int id = which == GpuString::Vendor ? kVendor : which == GpuString::Renderer ? kRenderer : kVersion;
    const unsigned char* text = getString ? getString(id) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : name;
}

// Gives nullopt when the flush fails, no context is current, glGetIntegerv is missing, or neither
// memory extension is present.
std::optional<GpuMemory> SdlGpu::Memory()
{
    // The renderer's OpenGL context is the current one once it has drawn.
    if (SDL_RenderFlush(renderer_) != 0 || !SDL_GL_GetCurrentContext())
        return std::nullopt;
    using GetIntegers = void (*)(unsigned int, int*);
    auto getIntegers = reinterpret_cast<GetIntegers>(SDL_GL_GetProcAddress("glGetIntegerv"));
    if (!getIntegers)
        return std::nullopt;
    // Kilobytes: NVIDIA tells the total and the free memory, AMD only the first of four free
    // values for textures.
    constexpr unsigned int kNvidiaTotal = 0x9048; // GL_GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX
    constexpr unsigned int kNvidiaFree = 0x9049;  // GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX
    constexpr unsigned int kAtiTextureFree = 0x87FC; // GL_TEXTURE_FREE_MEMORY_ATI
    // Room for four values, since the ATI query writes four. Only the first is used, and a
    // negative value is clamped to 0 before kilobytes become bytes.
    const auto bytes = [getIntegers](unsigned int what) {
        int kilobytes[4] = {};
        getIntegers(what, kilobytes);
        return uint64_t(std::max(kilobytes[0], 0)) * 1024;
    };
    if (SDL_GL_ExtensionSupported("GL_NVX_gpu_memory_info"))
        return GpuMemory{bytes(kNvidiaFree), bytes(kNvidiaTotal)};
    if (SDL_GL_ExtensionSupported("GL_ATI_meminfo"))
        return GpuMemory{bytes(kAtiTextureFree), std::nullopt};
    return std::nullopt;
}

// Static access: its texels change only through Upload.
std::unique_ptr<GpuTexture> SdlGpu::CreateTexture(GpuFormat format, int width, int height)
{
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SdlFormat(format), SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) {
        Fail("SDL_CreateTexture");
        return nullptr;
    }
    return std::make_unique<SdlTexture>(texture, width, height, format, false);
}

// The new target is cleared to transparent black, then the previously bound target is restored
// whether or not the clear worked. If it failed, `made` is destroyed and null returned, with
// error_ naming the failing step.
std::unique_ptr<GpuTexture> SdlGpu::CreateTarget(int width, int height)
{
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!texture) {
        Fail("SDL_CreateTexture");
        return nullptr;
    }
    auto made = std::make_unique<SdlTexture>(texture, width, height, GpuFormat::ARGB8888, true);
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    const bool cleared = SetTarget(made.get()) && Clear(0);
    SDL_SetRenderTarget(renderer_, previous);
    return cleared ? std::move(made) : nullptr;
}

bool SdlGpu::Upload(GpuTexture& texture, const void* pixels, int pitch)
{
    return Check(SDL_UpdateTexture(Handle(texture), nullptr, pixels, pitch), "SDL_UpdateTexture");
}

// When the current mode already matches, nothing is flushed or set. A failed query falls through
// to flushing and setting the mode.
bool SdlGpu::SetLinear(GpuTexture& texture, bool linear)
{
    const SDL_ScaleMode wanted = linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    SDL_ScaleMode current = SDL_ScaleModeNearest;
    if (SDL_GetTextureScaleMode(Handle(texture), &current) == 0 && current == wanted)
        return true;
    // The renderer reads a texture's filter when it runs its queue: draws already queued keep
    // theirs only if they run first.
    return Check(SDL_RenderFlush(renderer_), "SDL_RenderFlush")
           && Check(SDL_SetTextureScaleMode(Handle(texture), wanted), "SDL_SetTextureScaleMode");
}

// blendSupport_ is indexed by the enum's value. A probe texture that cannot be made is cached as
// unsupported (-1) along with a refused mode, so either way later calls skip the probe.
bool SdlGpu::SupportsBlend(GpuBlend blend)
{
    int& known = blendSupport_[int(blend)];
    if (known == 0) {
        // A renderer refuses a mode it cannot draw when a texture is given it.
        SDL_Texture* probe = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
        known = probe && SDL_SetTextureBlendMode(probe, SdlBlend(blend)) == 0 ? 1 : -1;
        if (probe)
            SDL_DestroyTexture(probe);
    }
    return known > 0;
}

// A null target selects the output, i.e. the window or the renderer's surface.
bool SdlGpu::SetTarget(GpuTexture* target)
{
    return Check(SDL_SetRenderTarget(renderer_, target ? Handle(*target) : nullptr), "SDL_SetRenderTarget");
}

bool SdlGpu::SetViewport(const PixelRect& rect)
{
    const SDL_Rect viewport = ToSDL(rect);
    return Check(SDL_RenderSetViewport(renderer_, &viewport), "SDL_RenderSetViewport");
}

// The word is split into bytes, e.g. 0x80FF0000 gives r 255, g 0, b 0, a 128.
bool SdlGpu::Clear(uint32_t argb)
{
    return Check(SDL_SetRenderDrawColor(renderer_, Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb), Uint8(argb >> 24)),
                 "SDL_SetRenderDrawColor")
           && Check(SDL_RenderClear(renderer_), "SDL_RenderClear");
}

// With no texture, the mode goes to the renderer's draw state, which untextured geometry and lines
// use.
bool SdlGpu::ApplyBlend(GpuTexture* texture, GpuBlend blend)
{
    if (texture)
        return Check(SDL_SetTextureBlendMode(Handle(*texture), SdlBlend(blend)), "SDL_SetTextureBlendMode");
    return Check(SDL_SetRenderDrawBlendMode(renderer_, SdlBlend(blend)), "SDL_SetRenderDrawBlendMode");
}

// The asserts make the reinterpret_cast below valid: GpuVertex must match SDL_Vertex in size and
// in the offsets of colour and texture coordinates.
bool SdlGpu::DrawGeometry(GpuTexture* texture, const GpuVertex* vertices, int vertexCount, const int* indices,
                          int indexCount, GpuBlend blend)
{
    static_assert(sizeof(GpuVertex) == sizeof(SDL_Vertex));
    static_assert(offsetof(GpuVertex, r) == offsetof(SDL_Vertex, color));
    static_assert(offsetof(GpuVertex, u) == offsetof(SDL_Vertex, tex_coord));
    if (!ApplyBlend(texture, blend))
        return false;
    return Check(SDL_RenderGeometry(renderer_, texture ? Handle(*texture) : nullptr,
                                    reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount, indices, indexCount),
                 "SDL_RenderGeometry");
}

bool SdlGpu::DrawLines(const GpuPoint* points, int count, uint32_t argb, GpuBlend blend)
{
    static_assert(sizeof(GpuPoint) == sizeof(SDL_FPoint));
    return ApplyBlend(nullptr, blend)
           && Check(SDL_SetRenderDrawColor(renderer_, Uint8(argb >> 16), Uint8(argb >> 8), Uint8(argb),
                                           Uint8(argb >> 24)),
                    "SDL_SetRenderDrawColor")
           && Check(SDL_RenderDrawLinesF(renderer_, reinterpret_cast<const SDL_FPoint*>(points), count),
                    "SDL_RenderDrawLinesF");
}

bool SdlGpu::Copy(GpuTexture& texture, const PixelRect& from, const PixelRect& to, GpuBlend blend)
{
    const SDL_Rect source = ToSDL(from), target = ToSDL(to);
    return ApplyBlend(&texture, blend)
           && Check(SDL_RenderCopy(renderer_, Handle(texture), &source, &target), "SDL_RenderCopy");
}

bool SdlGpu::ReadPixels(const PixelRect& rect, uint32_t* argb, int pitch)
{
    const SDL_Rect area = ToSDL(rect);
    return Check(SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_ARGB8888, argb, pitch),
                 "SDL_RenderReadPixels");
}

bool SdlGpu::Flush() { return Check(SDL_RenderFlush(renderer_), "SDL_RenderFlush"); }

// The target is reset to the output first so the copy lands in the window. If the output size
// cannot be read, the display size stands in. The whole output is cleared to opaque black before
// `from` is copied unblended into the fitted rectangle.
bool SdlGpu::Present(GpuTexture& frame, const PixelRect& from, const PixelRect& to, int displayWidth,
                     int displayHeight)
{
    if (!SetTarget(nullptr))
        return false;
    int outputWidth = displayWidth, outputHeight = displayHeight;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    const PixelRect shown = FitToOutput(to, displayWidth, displayHeight, outputWidth, outputHeight);
    if (!Clear(0xFF000000) || !Copy(frame, from, shown, GpuBlend::None))
        return false;
    SDL_RenderPresent(renderer_);
    return true;
}

} // namespace plat
