/*
 * Tracks which fingers, mouse button and keys are held, and passes only real changes on to the
 * engine's input. Mouse and touch positions are first brought to drawn pixels. The mouse and the
 * first finger share one pointer, and whichever holds it shuts the other out until it lets go.
 * Keys run through keyEvent, which adds the shared tap. releaseAll empties the same held state, so
 * late releases that follow it find nothing to end.
 */
#include "engine/sdl/input_mapper.h"

#include <algorithm>

namespace engine::sdl {
namespace {

std::optional<Key> engineKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_F11:
            return Key::F11;
        default:
            return std::nullopt;
    }
}

// One bit per key in a 32-bit mask, so key values must stay below 32.
uint32_t bit(Key k) { return 1u << static_cast<int>(k); }

}  // namespace

void InputMapper::setWindowSize(glm::ivec2 points, glm::ivec2 pixels) {
    pixels_ = pixels;
    // A window of 1280 points drawn at 2560 pixels gives a scale of 2, so a mouse x of 100 becomes
    // 200. A size of zero points keeps 1 rather than dividing by zero.
    scale_ = {points.x > 0 ? float(pixels.x) / float(points.x) : 1.0f,
              points.y > 0 ? float(pixels.y) / float(points.y) : 1.0f};
}

int InputMapper::slotOf(SDL_FingerID id) const {
    for (size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] == id) return static_cast<int>(i);
    return -1;
}

InputAction InputMapper::handle(const SDL_Event& e, Input& in) {
    switch (e.type) {
        case SDL_QUIT:
            return InputAction::Quit;

        case SDL_MOUSEMOTION:
            // Moves are dropped along with buttons while a finger holds the pointer, or it would
            // jump between the two.
            if (e.motion.which == SDL_TOUCH_MOUSEID || primaryFinger_) break;
            lastPointer_ = fromPoints(float(e.motion.x), float(e.motion.y));
            in.pointerMove(lastPointer_);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || primaryFinger_ || e.button.button != SDL_BUTTON_LEFT) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (down == mouseHeld_) break;  // a release without its press (e.g. the focusing click)
            mouseHeld_ = down;
            lastPointer_ = fromPoints(float(e.button.x), float(e.button.y));
            if (down) {
                in.pointerPress(lastPointer_);
            } else {
                in.pointerRelease(lastPointer_);
            }
            break;
        }

        case SDL_FINGERDOWN: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || slotOf(e.tfinger.fingerId) >= 0) break;
            int slot = -1;
            // The lowest free slot is reused and the others never shift, so a finger keeps its
            // number until it lifts. With A in 0 and B in 1, A lifting and C landing puts C in 0
            // while B stays 1.
            for (size_t i = 0; i < fingers_.size() && slot < 0; ++i)
                if (!fingers_[i]) slot = static_cast<int>(i);
            if (slot < 0) {
                slot = static_cast<int>(fingers_.size());
                fingers_.emplace_back();
            }
            // Must be worked out before the slot is filled below, or this finger would count as
            // another one already down. If the primary finger lifts while others stay, none of
            // them inherits the pointer; a new one needs all slots empty.
            const bool first = !primaryFinger_ && !mouseHeld_ &&
                               std::none_of(fingers_.begin(), fingers_.end(), [](auto& f) { return f.has_value(); });
            fingers_[size_t(slot)] = e.tfinger.fingerId;
            const glm::vec2 p = fromNormalised(e.tfinger.x, e.tfinger.y);
            in.touchBegin(slot, p);
            if (first) {
                primaryFinger_ = e.tfinger.fingerId;
                lastPointer_ = p;
                in.pointerPress(p);
            }
            break;
        }
        case SDL_FINGERMOTION: {
            const int slot = slotOf(e.tfinger.fingerId);
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || slot < 0) break;
            const glm::vec2 p = fromNormalised(e.tfinger.x, e.tfinger.y);
            in.touchMove(slot, p);
            if (primaryFinger_ == e.tfinger.fingerId) {
                lastPointer_ = p;
                in.pointerMove(p);
            }
            break;
        }
        case SDL_FINGERUP: {
            const int slot = slotOf(e.tfinger.fingerId);
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || slot < 0) break;
            const glm::vec2 p = fromNormalised(e.tfinger.x, e.tfinger.y);
            in.touchEnd(slot, p);
            // Freed only after touchEnd has used the slot number.
            fingers_[size_t(slot)].reset();
            if (primaryFinger_ == e.tfinger.fingerId) {
                primaryFinger_.reset();
                lastPointer_ = p;
                in.pointerRelease(p);
            }
            break;
        }

        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            // A held F11 toggles once: its repeats take the ordinary path below, where keyEvent
            // drops them.
            if (down && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                keyEvent(e.key.keysym.sym, down, false, in);
                return InputAction::ToggleFullscreen;
            }
            keyEvent(e.key.keysym.sym, down, e.key.repeat != 0, in);
            break;
        }
        default:
            break;
    }
    return InputAction::None;
}

void InputMapper::keyEvent(SDL_Keycode sym, bool down, bool repeat, Input& in) {
    const std::optional<Key> k = engineKey(sym);
    if (!k || repeat) return;
    const bool held = keysHeld_ & bit(*k);
    // Drops a second press of a held key and a release with no press, such as one arriving after
    // releaseAll. Return and keypad Enter share a bit, so pressing one while the other is held
    // adds nothing.
    if (down == held) return;
    if (down) {
        keysHeld_ |= bit(*k);
        in.keyPress(*k);
    } else {
        keysHeld_ &= ~bit(*k);
        in.keyRelease(*k);
    }
    if (!isTapKey(*k)) return;
    // One tap however many tap keys are down together: pressed with the first, released with the last.
    const uint32_t before = tapKeysHeld_;
    // Space down presses the tap, Up down as well changes nothing, Space up leaves Up's bit set,
    // and Up up clears the last bit and releases the tap.
    tapKeysHeld_ = down ? tapKeysHeld_ | bit(*k) : tapKeysHeld_ & ~bit(*k);
    if (before == 0 && tapKeysHeld_ != 0) in.virtualPress();
    if (before != 0 && tapKeysHeld_ == 0) in.virtualRelease();
}

void InputMapper::releaseAll(Input& in) {
    for (size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i]) {
            in.touchCancel(static_cast<int>(i));
            fingers_[i].reset();
        }
    // Finger and mouse cannot both hold the pointer, so one release is enough. No event supplies a
    // position here, hence the remembered one.
    if (primaryFinger_ || mouseHeld_) in.pointerRelease(lastPointer_);
    primaryFinger_.reset();
    mouseHeld_ = false;
    for (int k = 0; k < static_cast<int>(Key::Count); ++k)
        if (keysHeld_ & (1u << k)) in.keyRelease(static_cast<Key>(k));
    keysHeld_ = 0;
    // One release covers all tap keys, after their own key releases, in the order keyEvent uses.
    if (tapKeysHeld_) in.virtualRelease();
    tapKeysHeld_ = 0;
}

}  // namespace engine::sdl
