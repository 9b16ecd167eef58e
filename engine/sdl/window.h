#pragma once
// The desktop window: resizable, landscape, high-DPI aware, full screen on request, with an SDL
// renderer that can draw everything the drawing model asks for.
#include <SDL2/SDL.h>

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
    // Whether the window keeps its picture between presents until drawn over, so a frame may
    // repaint only what changed: the software renderer draws into SDL's own copy of the window.
    // Others (OpenGL) may hand back any buffer after a present.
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
