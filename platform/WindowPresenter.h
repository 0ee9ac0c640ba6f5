#pragma once
#include "platform/FrameChanges.h"
#include "platform/FrameScaler.h"
#include "platform/Gpu.h"
#include "platform/Presenter.h"

#include <memory>
#include <vector>

struct SDL_Window;
struct SDL_Surface;
struct SDL_Texture;

namespace plat {

// Presents into the game's window. With the graphics card: through a renderer on it and one
// streaming texture in the frame's format, which the card scales. Without: straight into the
// window's own buffer, scaled by our own code, writing and showing only what changed.
class WindowPresenter : public Presenter {
public:
    explicit WindowPresenter(SDL_Window* window);
    ~WindowPresenter() override;
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    bool Desktop(DesktopMode* out) override;
    int RefreshRate() override;
    bool SetClientSize(int width, int height) override;
    bool SetFullScreen(bool on) override;
    bool SetDisplayMode(int width, int height) override;
    bool Start(int width, int height, const PixelFormat& format, int displayWidth, int displayHeight) override;
    void Stop() override;
    void SetVSync(bool on) override;
    bool SyncsWithDisplay() const override { return syncs_; }
    void PreferAcceleration(bool on) override { accelerated_ = on; }
    bool Present(Surface& frame, const PixelRect& from, const PixelRect& to) override;
    void Invalidate() override { repaint_ = true; }
    const std::string& Error() const override { return error_; }
    SDL_Renderer* Renderer() override { return renderer_; } // null while presenting in software
    Gpu* GetGpu() override { return gpu_.get(); }

private:
    bool Fail(const char* step);
    bool StartRenderer(int width, int height, const PixelFormat& format);
    bool PresentsWaitForDisplay();
    bool PresentWithRenderer(const SurfaceLock& frame, const PixelRect& from, const PixelRect& to);
    bool PresentToWindow(const SurfaceLock& frame, const PixelRect& from, const PixelRect& to);
    PixelRows SourceInWindowFormat(const SurfaceLock& frame, const PixelRect& from, const SDL_Surface& window);
    bool PresentConverted(const SurfaceLock& frame, const PixelRect& from, const PixelRect& target, SDL_Surface& window);
    PixelRect OutputRect(const PixelRect& to, int outputWidth, int outputHeight) const;

    SDL_Window* window_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::unique_ptr<SdlGpu> gpu_;
    int displayWidth_ = 0;
    int displayHeight_ = 0;
    bool vsync_ = false;
    bool syncs_ = false;
    bool accelerated_ = true;
    bool started_ = false;
    // Software presenting: the window's buffer as last seen, what the frame changed since.
    struct WindowBuffer {
        const SDL_Surface* surface = nullptr;
        const void* pixels = nullptr;
        int width = 0;
        int height = 0;
        bool operator==(const WindowBuffer&) const = default;
    };
    WindowBuffer windowBuffer_;
    bool repaint_ = true;
    FrameChanges changes_;
    FrameScaler scaler_;
    std::vector<uint8_t> converted_; // the frame in the window's format, where the two differ
    std::string error_;
};

} // namespace plat
