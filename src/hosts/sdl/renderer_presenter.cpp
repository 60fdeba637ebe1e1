// The screen through SDL's accelerated renderer: the rows that changed go to
// a texture of the screen's own size, are enlarged by whole numbers into a
// second texture, and the graphics card smooths that down to the window.
// Only a change (or a window that lost its picture) presents.
#include <algorithm>

#include "hosts/common/palette_rows.h"
#include "hosts/common/scaler.h"
#include "hosts/sdl/presenter.h"

namespace {

// A 32-bit format the renderer takes without converting, ARGB8888 if it can.
uint32_t chooseTextureFormat(const SDL_RendererInfo& info) {
    for (uint32_t i = 0; i < info.num_texture_formats; ++i)
        if (info.texture_formats[i] == SDL_PIXELFORMAT_ARGB8888) return SDL_PIXELFORMAT_ARGB8888;
    for (uint32_t i = 0; i < info.num_texture_formats; ++i) {
        const uint32_t f = info.texture_formats[i];
        // The palette is built from the channel shifts of one 32-bit word, so YUV (FOURCC)
        // formats, byte-array types and other pixel sizes are passed over.
        if (!SDL_ISPIXELFORMAT_FOURCC(f) && SDL_BYTESPERPIXEL(f) == 4 && SDL_ISPIXELFORMAT_PACKED(f)) return f;
    }
    // SDL also takes a format the renderer does not list and converts the pixels itself, so this
    // costs time but still gives a texture.
    return SDL_PIXELFORMAT_ARGB8888;
}

// Owns the renderer and both textures, but not the window. open() must succeed before the other
// calls, as they use screen_ unchecked.
class RendererPresenter : public Presenter {
public:
    RendererPresenter(SDL_Window* window, SDL_Renderer* renderer, PictureStyle style, std::string gpuName)
        : window_(window), renderer_(renderer), style_(style), gpuName_(std::move(gpuName)) {}
    // Textures first: destroying the renderer frees its textures too, and their handles would then
    // be stale.
    ~RendererPresenter() override {
        dropTextures();
        SDL_DestroyRenderer(renderer_);
    }
    RendererPresenter(const RendererPresenter&) = delete;
    RendererPresenter& operator=(const RendererPresenter&) = delete;

    // The order matters: the format decides both textures, and resized() sets the scale mode of
    // screen_, which must exist by then.
    bool open() {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) != 0) return false;
        maxTextureWidth_ = info.max_texture_width;
        maxTextureHeight_ = info.max_texture_height;
        format_ = chooseTextureFormat(info);
        return makeTextures() && resized();
    }

    bool resized() override {
        int outW = 0, outH = 0;
        // With no usable output size the last layout stays in force, and that counts as success.
        if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0 || outW < 1 || outH < 1) return true;
        const PictureLayout layout = layOutPicture(outW, outH, style_.proportion, style_.mode);
        const PixelRect& p = layout.picture;
        picture_ = {p.x, p.y, p.w, p.h};
        int sx = layout.scaleX, sy = layout.scaleY;
        // A limit of 0 means the driver states none. With 4096 x 4096 the factors stop at 4096 /
        // 640 = 6 across and 4096 / 350 = 11 down.
        if (maxTextureWidth_ > 0) sx = std::min(sx, maxTextureWidth_ / kScreenWidth);
        if (maxTextureHeight_ > 0) sy = std::min(sy, maxTextureHeight_ / kScreenHeight);
        sx = std::max(sx, 1);
        sy = std::max(sy, 1);
        // With the same factors only picture_ moves; the enlarged pixels are still good and are
        // kept.
        if (sx == scaleX_ && sy == scaleY_ && scaled_) return true;
        if (scaled_) SDL_DestroyTexture(scaled_);
        scaled_ = nullptr;
        scaleX_ = sx;
        scaleY_ = sy;
        if (SDL_RenderTargetSupported(renderer_))
            scaled_ =
                SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_TARGET, kScreenWidth * sx, kScreenHeight * sy);
        if (scaled_) {
            SDL_SetTextureBlendMode(scaled_, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
            SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest);
        } else {
            // Without render targets the screen goes to the window in one smoothed step.
            SDL_SetTextureScaleMode(screen_, SDL_ScaleModeLinear);
        }
        // A new texture holds nothing defined, so the next show() fills it from the whole of
        // screen_.
        scaledStale_ = true;
        return true;
    }

    bool show(const SoftwareScreen& screen, const std::vector<RowSpan>& changed, bool whole) override {
        if (whole) {
            if (!upload(screen, {0, kScreenHeight - 1})) return false;
        } else {
            for (const RowSpan& rows : changed)
                if (!upload(screen, rows)) return false;
        }
        // After the uploads, so that this one copy carries them all; upload() leaves scaled_ alone
        // while it is stale.
        if (scaled_ && scaledStale_) {
            SDL_SetRenderTarget(renderer_, scaled_);
            SDL_RenderCopy(renderer_, screen_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            scaledStale_ = false;
        }
        // The back buffer is undefined after a present, so the window is redrawn in full even for
        // one changed row. The clear also blackens the borders around picture_.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, scaled_ ? scaled_ : screen_, nullptr, &picture_);
        SDL_RenderPresent(renderer_);
        return true;
    }

    std::string name() const override { return "gpu (" + gpuName_ + ")"; }

    // The new screen_ starts without a picture, so the caller has to ask for a whole one next, as
    // the host does.
    bool deviceReset() override {
        dropTextures();
        return makeTextures() && resized();
    }

private:
    bool makeTextures() {
        screen_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
        if (!screen_) return false;
        SDL_SetTextureBlendMode(screen_, SDL_BLENDMODE_NONE);
        SDL_PixelFormat* format = SDL_AllocFormat(format_);
        if (!format) return false;
        // Taken from the format in use: ARGB8888 gives shifts 16, 8 and 0 and the alpha mask
        // 0xFF000000.
        palette_ = egaPaletteIn({format->Rshift, format->Gshift, format->Bshift, format->Amask});
        SDL_FreeFormat(format);
        return true;
    }
    void dropTextures() {
        if (scaled_) SDL_DestroyTexture(scaled_);
        if (screen_) SDL_DestroyTexture(screen_);
        scaled_ = screen_ = nullptr;
        // Zero matches no real factor, so the next resized() cannot return early and makes scaled_
        // again.
        scaleX_ = scaleY_ = 0;
    }
    // The rows into the screen's texture, and enlarged into the second.
    bool upload(const SoftwareScreen& screen, RowSpan span) {
        // A span includes its last row: 10 to 12 is three rows.
        const SDL_Rect rows{0, span.first, kScreenWidth, span.last - span.first + 1};
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(screen_, &rows, &pixels, &pitch) != 0) return false;
        // `pixels` points at the first locked row, not at row 0 of the texture.
        convertRows(screen, rows.y, rows.h, palette_.colour, pixels, pitch);
        SDL_UnlockTexture(screen_);
        if (scaled_ && !scaledStale_) {
            // Rows 10 to 12 at scaleY_ 3 land on y 30, 9 high. Nearest sampling with whole factors
            // needs no neighbouring rows, so a strip can be replaced alone.
            const SDL_Rect enlarged{0, rows.y * scaleY_, kScreenWidth * scaleX_, rows.h * scaleY_};
            SDL_SetRenderTarget(renderer_, scaled_);
            SDL_RenderCopy(renderer_, screen_, &rows, &enlarged);
            SDL_SetRenderTarget(renderer_, nullptr);
        }
        return true;
    }

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    PictureStyle style_;
    std::string gpuName_;
    SDL_Texture* screen_ = nullptr;  // 640 x 350, the screen's own pixels
    SDL_Texture* scaled_ = nullptr;  // the screen blown up by whole numbers
    uint32_t format_ = 0;
    Palette32 palette_{};
    int maxTextureWidth_ = 0, maxTextureHeight_ = 0;
    SDL_Rect picture_{};
    int scaleX_ = 0, scaleY_ = 0;
    bool scaledStale_ = true;
};

}  // namespace

std::unique_ptr<Presenter> makeRendererPresenter(SDL_Window* window, SDL_Renderer* renderer, PictureStyle style,
                                                 std::string gpuName) {
    auto presenter = std::make_unique<RendererPresenter>(window, renderer, style, std::move(gpuName));
    // The renderer belongs to the presenter from the line above on: on failure it is destroyed
    // here, and the caller must not use it again.
    if (!presenter->open()) return nullptr;
    return presenter;
}
