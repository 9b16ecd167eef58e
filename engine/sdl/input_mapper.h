#pragma once
// Turns SDL's mouse, touch and key events into the engine's input model.
//
// The rule for pointers: the mouse is the primary pointer; on a touch screen every finger is one of
// the engine's touches, and the first finger (the one that went down while no other finger was down)
// is also the primary pointer until it lifts. SDL's mouse events made up from touches
// (which == SDL_TOUCH_MOUSEID) and its touches made up from the mouse (SDL_MOUSE_TOUCHID) are
// dropped, so nothing counts twice; while a finger holds the pointer the real mouse's buttons are
// ignored.
//
// Keys: Space, Up and Down are a tap (a virtual press that UI ignores: it never clicks what the mouse
// is over) and are also reported as keys; Escape (and Android's back key) is the Escape key, which
// game code reads to close a popup or go back; F11 asks the window to toggle full screen.
#include <SDL2/SDL.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "engine/core/input.h"

namespace engine::sdl {

enum class InputAction { None, Quit, ToggleFullscreen };

class InputMapper {
public:
    // Mouse coordinates come in window points; the engine works in drawn pixels (they differ on a
    // high-DPI screen). Touch coordinates come normalised to the window.
    void setWindowSize(glm::ivec2 points, glm::ivec2 pixels);

    InputAction handle(const SDL_Event& e, Input& in);

    // Ends everything held (window lost focus, app went to the background): the pointer is released
    // where it was, touches are cancelled, keys and taps let go.
    void releaseAll(Input& in);

    bool fingerHoldsPointer() const { return primaryFinger_.has_value(); }

private:
    glm::vec2 fromPoints(float x, float y) const { return {x * scale_.x, y * scale_.y}; }
    glm::vec2 fromNormalised(float x, float y) const { return {x * float(pixels_.x), y * float(pixels_.y)}; }
    int slotOf(SDL_FingerID id) const;
    void keyEvent(SDL_Keycode key, bool down, bool repeat, Input& in);

    glm::vec2 scale_{1.0f};
    glm::ivec2 pixels_{1280, 720};
    std::vector<std::optional<SDL_FingerID>> fingers_;  // slot = the engine's finger id
    std::optional<SDL_FingerID> primaryFinger_;
    bool mouseHeld_ = false;
    glm::vec2 lastPointer_{0.0f};
    uint32_t tapKeysHeld_ = 0;  // bit per tap key (Space, Up, Down)
    uint32_t keysHeld_ = 0;     // bit per engine::Key
};

}  // namespace engine::sdl
