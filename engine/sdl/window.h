#pragma once
// The desktop window: resizable, landscape, high-DPI aware, full screen on request, with an SDL
// renderer that can draw everything the drawing model asks for.
#include <SDL2/SDL.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine::sdl {

struct WindowSettings {
    std::string title;
    glm::ivec2 size{1280, 720};
    bool vsync = true;
};

// What a renderer must offer: drawing into textures (masks use them). SDL_RenderGeometry is
// present in every SDL 2.26 renderer.
bool rendererIsCapable(const SDL_RendererInfo& info);

// The drivers to try, in order: those SDL lists that are capable, the one named by
// SDL_RENDER_DRIVER first when it is among them, "software" last as the one that always works.
std::vector<std::string> rendererCandidates(const std::vector<SDL_RendererInfo>& drivers, const char* wanted);

// Whether the window still holds the picture last presented when the next frame is painted, so
// a frame may repaint only what changed. Where that is not known (OpenGL may hand back any buffer
// after a present) the first frames check it: before each present a mark goes into the corner
// pixel (the lowest bit of its blue, alternating from frame to frame, so a buffer from two frames
// back shows too), and it is read back before the next frame is painted. The picture counts as
// kept once kChecks marks came back; one that does not, and it never does.
class KeptPicture {
public:
    static constexpr int kChecks = 8;
    explicit KeptPicture(bool known = false) : state_(known ? State::Kept : State::Checking), known_(known) {}

    bool kept() const { return state_ == State::Kept; }
    bool checking() const { return state_ == State::Checking; }
    // Before painting a frame: the corner pixel as the window holds it (0xRRGGBB).
    void before(uint32_t corner);
    // After painting it: the corner as painted; gives the corner with the mark to present.
    uint32_t mark(uint32_t corner);
    // The window's picture may have changed hands (resized, full screen): check again, unless a
    // check already failed.
    void recheck();
    void lost() { state_ = State::Lost; }  // the window cannot be read back

private:
    enum class State { Checking, Kept, Lost };
    State state_;
    int passed_ = 0;
    uint32_t expected_ = 0;
    bool marked_ = false;
    bool parity_ = false;
    bool known_ = false;
};

// Draws one tiny thing of each kind the painter hands an accelerated renderer (coloured or
// textured triangles, copies, fills; each blend and scale mode; into the window and into a
// texture) at a spot the frame then paints over. A graphics driver that makes a program for each
// kind on its first use (Mesa's llvmpipe: milliseconds each, also with its disk cache) does it
// while the preloader shows, a few a frame, rather than in the first frames of the home screen.
// The software renderer makes nothing: there it is done at once.
class DrawWarmUp {
public:
    explicit DrawWarmUp(SDL_Renderer* renderer);
    ~DrawWarmUp();
    DrawWarmUp(const DrawWarmUp&) = delete;
    DrawWarmUp& operator=(const DrawWarmUp&) = delete;

    bool done() const { return next_ >= steps_.size(); }
    // Draws the next kinds at `spot`, a pixel of the window the frame paints over before it is
    // presented, until `seconds` are spent (at least one). Leaves the window as the render target.
    void step(SDL_Point spot, double seconds);

private:
    static constexpr int kSources = 4;
    struct Step {
        bool intoTexture = false;
        int source = -1;  // index into sources_; -1: coloured triangles
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        SDL_ScaleMode scale = SDL_ScaleModeNearest;
    };
    void draw(const Step& step, SDL_Point spot);
    SDL_Renderer* renderer_;
    SDL_Texture* sources_[kSources] = {};  // small white pictures, each side a power of two or not
    SDL_Texture* target_ = nullptr;
    std::vector<Step> steps_;
    size_t next_ = 0;
};

class Window {
public:
    // Needs SDL's video to be initialised. On failure returns null and says why in `error`.
    static std::unique_ptr<Window> open(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    const std::string& rendererName() const { return rendererName_; }
    bool vsync() const { return vsync_; }
    // The software renderer draws into SDL's own copy of the window, which keeps its picture
    // between presents. Others (OpenGL) may hand back any buffer after a present: see KeptPicture.
    bool keepsPicture() const { return rendererName_ == "software"; }
    int refreshRate() const;  // of the display the window is on; 60 when unknown

    glm::ivec2 pointSize() const;  // window size in the desktop's points (mouse coordinates)
    glm::ivec2 pixelSize() const;  // drawn pixels
    void toggleFullscreen();
    bool fullscreen() const;

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::string rendererName_;
    bool vsync_ = false;
};

}  // namespace engine::sdl
