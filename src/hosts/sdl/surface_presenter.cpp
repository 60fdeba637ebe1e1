// The screen drawn by the processor into SDL's window surface with our own
// scaler: a changed screen row costs the few window rows that show it, and
// only their rectangles go to the display.
#include <optional>

#include "hosts/common/palette_rows.h"
#include "hosts/common/scaler.h"
#include "hosts/sdl/presenter.h"

namespace {

class SurfacePresenter : public Presenter {
public:
    SurfacePresenter(SDL_Window* window, PictureStyle style) : window_(window), style_(style) {}

    bool resized() override {
        // The old surface is gone with the old size; the next show takes the new one.
        surface_ = nullptr;
        scaler_.reset();
        return true;
    }

    bool show(const SoftwareScreen& screen, const std::vector<RowSpan>& changed, bool whole) override {
        if (!surface_ && !takeSurface()) return false;
        if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return false;
        void* pixels = surface_->pixels;
        const int pitch = surface_->pitch;
        rects_.clear();
        if (whole || !drawn_) {
            add(scaler_->redraw(screen, palette_.colour, pixels, pitch));
        } else {
            for (const RowSpan& s : changed)
                add(scaler_->update(screen, palette_.colour,
                                    {s.left, s.first, s.right - s.left + 1, s.last - s.first + 1}, pixels, pitch));
        }
        if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
        drawn_ = true;
        if (rects_.empty()) return true;
        return SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size())) == 0;
    }

    std::string name() const override { return "software"; }

private:
    bool takeSurface() {
        surface_ = SDL_GetWindowSurface(window_);
        if (!surface_ || surface_->format->BytesPerPixel != 4 || surface_->w < 1 || surface_->h < 1) {
            surface_ = nullptr;
            return false;
        }
        const SDL_PixelFormat& f = *surface_->format;
        palette_ = egaPaletteIn({f.Rshift, f.Gshift, f.Bshift, f.Amask});
        scaler_.emplace(surface_->w, surface_->h, style_.proportion, style_.mode);
        drawn_ = false;
        return true;
    }
    void add(const PixelRect& r) {
        if (!r.empty()) rects_.push_back({r.x, r.y, r.w, r.h});
    }

    SDL_Window* window_;
    PictureStyle style_;
    SDL_Surface* surface_ = nullptr;  // SDL's, valid until the window's size changes
    std::optional<Scaler> scaler_;
    Palette32 palette_{};
    bool drawn_ = false;
    std::vector<SDL_Rect> rects_;
};

}  // namespace

std::unique_ptr<Presenter> makeSurfacePresenter(SDL_Window* window, PictureStyle style) {
    return std::make_unique<SurfacePresenter>(window, style);
}
