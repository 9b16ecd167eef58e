/*
 * Opens the window with a renderer that can draw into textures, trying one driver after another,
 * and reports its size and refresh rate. Two helpers serve that renderer. KeptPicture finds out
 * whether the window's picture survives from one frame to the next: mark gives a corner colour to
 * draw, and before compares it with what is read back later. DrawWarmUp lists small draws, one for
 * each kind of state, and step runs them within a time budget so later frames do not wait for
 * them.
 */
#include "engine/sdl/window.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine::sdl {

// Checks each mark once: without a new mark() in between, a second call counts nothing. One
// mismatch settles on Lost, while Kept takes kChecks matches. The top byte is masked off, so alpha
// plays no part.
void KeptPicture::before(uint32_t corner) {
    if (state_ != State::Checking || !marked_) return;
    marked_ = false;
    if ((corner & 0xFFFFFFu) != expected_) {
        state_ = State::Lost;
    } else if (++passed_ >= kChecks) {
        state_ = State::Kept;
    }
}

uint32_t KeptPicture::mark(uint32_t corner) {
    if (state_ != State::Checking) return corner;
    parity_ = !parity_;
    // The lowest bit flips at every mark, so a picture one frame older differs even when the
    // corner's colour stays the same. For 0xFF336699 the marks alternate between 0x336699 and
    // 0x336698, one step of the lowest channel.
    expected_ = ((corner & 0xFFFFFEu) | (parity_ ? 1u : 0u));
    marked_ = true;
    return expected_;
}

// Starts the count again from nothing, even after Kept. Lost is final here. Clearing marked_ keeps
// a mark drawn before this call from being compared.
void KeptPicture::recheck() {
    if (state_ == State::Lost || known_) return;
    state_ = State::Checking;
    passed_ = 0;
    marked_ = false;
}

DrawWarmUp::DrawWarmUp(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info;
    // The software renderer, or one that cannot be identified, gets no steps.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::string(info.name) == "software") return;
    // A program is made for each blend mode, filter and kind of picture size (sides a power of
    // two or not: atlas pages, lines of text, big pictures, the window-sized drawing textures);
    // a copy uses the program of triangles with the same picture. Drawn into the window and,
    // for masks, into a texture, where the painter also multiplies and adds copies (nearest).
    const glm::ivec2 sizes[kSources] = {{4, 4}, {3, 3}, {4, 3}, {3, 4}};
    // Enough for the largest source, 4 by 4. Smaller ones read only the front of it, as the pitch
    // follows their own width: 3 by 3 takes 9 pixels.
    const Uint32 white[16] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                              0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
                              0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    for (int i = 0; i < kSources; ++i) {
        sources_[i] =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, sizes[i].x, sizes[i].y);
        if (sources_[i]) SDL_UpdateTexture(sources_[i], nullptr, white, sizes[i].x * 4);
    }
    target_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 4, 4);
    for (const bool intoTexture : {false, true}) {
        // Without a target texture only the window's steps are left.
        if (intoTexture && !target_) break;
        for (const SDL_BlendMode blend : {SDL_BLENDMODE_NONE, SDL_BLENDMODE_BLEND})
            steps_.push_back({intoTexture, -1, blend, SDL_ScaleModeNearest});
        for (int source = 0; source < kSources; ++source) {
            if (!sources_[source]) continue;
            for (const SDL_BlendMode blend : {SDL_BLENDMODE_NONE, SDL_BLENDMODE_BLEND})
                for (const SDL_ScaleMode scale : {SDL_ScaleModeNearest, SDL_ScaleModeLinear})
                    steps_.push_back({intoTexture, source, blend, scale});
            if (intoTexture)
                for (const SDL_BlendMode blend : {SDL_BLENDMODE_MOD, SDL_BLENDMODE_ADD})
                    steps_.push_back({intoTexture, source, blend, SDL_ScaleModeNearest});
        }
    }
}

DrawWarmUp::~DrawWarmUp() {
    for (SDL_Texture* t : sources_)
        if (t) SDL_DestroyTexture(t);
    if (target_) SDL_DestroyTexture(target_);
}

// Runs at least one step even when `seconds` is 0, and looks at the clock only between steps, so a
// slow one can overrun the budget. At 10,000,000 ticks a second, 0.002 seconds is 20,000 ticks.
void DrawWarmUp::step(SDL_Point spot, double seconds) {
    if (done()) return;
    const Uint64 start = SDL_GetPerformanceCounter();
    const Uint64 budget = Uint64(seconds * double(SDL_GetPerformanceFrequency()));
    do {
        draw(steps_[next_++], spot);
        // Sent now, so the program is made within this step's time, not with the frame's draws.
        SDL_RenderFlush(renderer_);
    } while (!done() && SDL_GetPerformanceCounter() - start < budget);
    // Later drawing goes to the window again; a target the caller had set is not restored.
    SDL_SetRenderTarget(renderer_, nullptr);
}

void DrawWarmUp::draw(const Step& s, SDL_Point spot) {
    SDL_SetRenderTarget(renderer_, s.intoTexture ? target_ : nullptr);
    const float x = s.intoTexture ? 1.0f : float(spot.x), y = s.intoTexture ? 1.0f : float(spot.y);
    // One pixel: two triangles, as the painter draws a picture.
    const SDL_Color c{255, 255, 255, 255};
    const SDL_Vertex v[4] = {{{x, y}, c, {0.0f, 0.0f}},
                             {{x + 1.0f, y}, c, {0.25f, 0.0f}},
                             {{x + 1.0f, y + 1.0f}, c, {0.25f, 0.25f}},
                             {{x, y + 1.0f}, c, {0.0f, 0.25f}}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_Texture* texture = s.source >= 0 ? sources_[s.source] : nullptr;
    // A textured draw takes its blend mode from the texture, a plain one from the renderer, so
    // each case sets its own.
    if (texture) {
        SDL_SetTextureBlendMode(texture, s.blend);
        SDL_SetTextureScaleMode(texture, s.scale);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, s.blend);
    }
    SDL_RenderGeometry(renderer_, texture, v, 4, indices, 6);
}

bool rendererIsCapable(const SDL_RendererInfo& info) { return (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0; }

// Names of the capable drivers in the order to try. A `wanted` driver among them moves to the
// front and the others keep their order: direct3d, opengl, software with "opengl" wanted gives
// opengl, direct3d, software. An unknown name changes nothing.
std::vector<std::string> rendererCandidates(const std::vector<SDL_RendererInfo>& drivers, const char* wanted) {
    std::vector<std::string> out;
    for (const auto& d : drivers)
        if (rendererIsCapable(d) && d.name) out.emplace_back(d.name);
    if (wanted && *wanted) {
        auto it = std::find(out.begin(), out.end(), std::string(wanted));
        if (it != out.end()) std::rotate(out.begin(), it, it + 1);
    }
    // The software renderer draws into textures too and needs no GPU: always the last resort.
    if (std::find(out.begin(), out.end(), "software") == out.end()) out.emplace_back("software");
    return out;
}

// Returns null with `error` filled in on failure; whatever was made by then is freed by the
// Window's destructor.
std::unique_ptr<Window> Window::open(const WindowSettings& s, std::string& error) {
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

    std::unique_ptr<Window> w(new Window());
    // Hidden until a renderer is in place, so a failed start never shows an empty window.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    w->window_ =
        SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.size.x, s.size.y, flags);
    if (!w->window_) {
        error = std::string("cannot create the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w->window_, 480, 270);

    std::vector<SDL_RendererInfo> drivers;
    for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0) drivers.push_back(info);
    }
    auto tryRenderer = [&](int index, const std::string& name) {
        Uint32 rflags = s.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
        if (index >= 0) rflags |= name == "software" ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
        SDL_Renderer* r = SDL_CreateRenderer(w->window_, index, rflags);
        // A driver that refuses vsync is still worth having, so it is asked again without.
        if (!r && s.vsync) r = SDL_CreateRenderer(w->window_, index, rflags & ~Uint32(SDL_RENDERER_PRESENTVSYNC));
        SDL_RendererInfo got;
        if (r && SDL_GetRendererInfo(r, &got) == 0 && rendererIsCapable(got)) {
            w->renderer_ = r;
            w->rendererName_ = got.name ? got.name : name;
            // The software renderer says yes but does not wait: pace it ourselves.
            w->vsync_ = (got.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && w->rendererName_ != "software";
            return true;
        }
        if (r) {
            Log::info("Renderer " + std::string(got.name ? got.name : name.c_str()) +
                      " cannot draw into textures; trying another one.");
            // A window holds one renderer at a time: the next attempt would fail while this one
            // exists.
            SDL_DestroyRenderer(r);
        }
        return false;
    };
    // SDL's own choice first (it follows SDL_RENDER_DRIVER), then every capable driver in turn.
    if (!tryRenderer(-1, "")) {
        for (const std::string& name : rendererCandidates(drivers, SDL_GetHint(SDL_HINT_RENDER_DRIVER))) {
            // Candidates are names in an order of their own, so the driver's index is looked up
            // again. A name not found is skipped, since -1 would ask for SDL's own choice once
            // more.
            int index = -1;
            for (int i = 0; i < static_cast<int>(drivers.size()); ++i)
                if (drivers[size_t(i)].name == name) index = i;
            if (index >= 0 && tryRenderer(index, name)) break;
        }
    }
    if (!w->renderer_) {
        error = std::string("no renderer can draw in the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_ShowWindow(w->window_);
    return w;
}

// The renderer goes first, as it draws into the window. Either may be null after a failed open.
Window::~Window() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

// Falls back to 60 when the display is unknown or reports a rate of 0.
int Window::refreshRate() const {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

glm::ivec2 Window::pointSize() const {
    glm::ivec2 p;
    SDL_GetWindowSize(window_, &p.x, &p.y);
    return p;
}

// On a high-DPI display this can exceed pointSize: 1280x720 points at double scale are 2560x1440
// pixels. If the renderer cannot tell, a point counts as a pixel.
glm::ivec2 Window::pixelSize() const {
    glm::ivec2 p;
    if (SDL_GetRendererOutputSize(renderer_, &p.x, &p.y) != 0) return pointSize();
    return p;
}

// The desktop flag includes the bit of plain full screen, so either kind counts.
bool Window::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void Window::toggleFullscreen() {
    if (SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        Log::error(std::string("Cannot switch full screen: ") + SDL_GetError());
}

}  // namespace engine::sdl
