// SDL events to the engine's input model: mouse, touch, keys, and nothing counted twice.
#include "engine/sdl/input_mapper.h"

#include <gtest/gtest.h>

namespace {

using engine::Input;
using engine::Key;
using engine::TouchPhase;
using engine::sdl::InputAction;
using engine::sdl::InputMapper;

SDL_Event mouseButton(bool down, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event mouseMove(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event key(bool down, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

struct Mapping : ::testing::Test {
    InputMapper mapper;
    Input in;
    void SetUp() override { mapper.setWindowSize({640, 360}, {1280, 720}); }  // a 2x high-DPI window
    InputAction feed(const SDL_Event& e) { return mapper.handle(e, in); }
    void frame() { in.beginFrame(); }
};

TEST_F(Mapping, MouseIsThePrimaryPointerInDrawnPixels) {
    feed(mouseMove(100, 50));
    frame();
    EXPECT_EQ(in.pointerPosition(), glm::vec2(200, 100));
    EXPECT_FALSE(in.pointerHeld());

    feed(mouseButton(true, 110, 60));
    frame();
    EXPECT_TRUE(in.pointerDown());
    EXPECT_FALSE(in.pointerVirtual());
    EXPECT_EQ(in.pointerPosition(), glm::vec2(220, 120));

    feed(mouseButton(false, 120, 70, 0, SDL_BUTTON_RIGHT));  // other buttons are not the pointer
    frame();
    EXPECT_TRUE(in.pointerHeld());

    feed(mouseButton(false, 120, 70));
    frame();
    EXPECT_TRUE(in.pointerUp());
    EXPECT_EQ(in.pointerPosition(), glm::vec2(240, 140));

    // A release without its press (the click that focused the window) is not a second release.
    feed(mouseButton(false, 10, 10));
    frame();
    EXPECT_FALSE(in.pointerUp());
}

TEST_F(Mapping, TouchesAreTouchesAndTheFirstFingerIsThePointer) {
    // SDL makes up mouse events for each touch, sent before the touch's own; they must not count.
    feed(mouseMove(160, 180, SDL_TOUCH_MOUSEID));
    feed(mouseButton(true, 160, 180, SDL_TOUCH_MOUSEID));
    feed(finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f));
    frame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).fingerId, 0);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.touch(0).position, glm::vec2(320, 360));
    EXPECT_TRUE(in.pointerDown());
    EXPECT_EQ(in.pointerPosition(), glm::vec2(320, 360));

    // A second finger is a touch only; the real mouse is ignored while a finger holds the pointer.
    feed(finger(SDL_FINGERDOWN, 91, 0.75f, 0.5f));
    feed(mouseButton(true, 10, 10));
    feed(finger(SDL_FINGERMOTION, 77, 0.3f, 0.5f));
    feed(mouseMove(160, 180, SDL_TOUCH_MOUSEID));
    frame();
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.touch(1).fingerId, 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    EXPECT_FALSE(in.pointerDown());
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_EQ(in.pointerPosition(), glm::vec2(384, 360));

    // The second finger lifting leaves the pointer held; the first lifting releases it.
    feed(finger(SDL_FINGERUP, 91, 0.75f, 0.5f));
    frame();
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_EQ(in.touch(1).phase, TouchPhase::Ended);
    feed(mouseButton(false, 192, 180, SDL_TOUCH_MOUSEID));
    feed(finger(SDL_FINGERUP, 77, 0.3f, 0.5f));
    feed(mouseMove(400, 300, SDL_TOUCH_MOUSEID));
    frame();
    EXPECT_TRUE(in.pointerUp());
    EXPECT_EQ(in.pointerPosition(), glm::vec2(384, 360));
    frame();
    EXPECT_EQ(in.touchCount(), 0);

    // A finger that goes down while another one is down never becomes the pointer, even after the
    // first lifts; finger slots are reused from the lowest.
    feed(finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f));
    feed(finger(SDL_FINGERDOWN, 6, 0.9f, 0.9f));
    feed(finger(SDL_FINGERUP, 5, 0.1f, 0.1f));
    frame();
    EXPECT_TRUE(in.pointerDown());
    frame();
    EXPECT_TRUE(in.pointerUp());
    feed(finger(SDL_FINGERMOTION, 6, 0.8f, 0.8f));
    frame();
    EXPECT_FALSE(in.pointerHeld());
    EXPECT_NE(in.pointerPosition(), glm::vec2(1024, 576));
    feed(finger(SDL_FINGERDOWN, 8, 0.5f, 0.5f));
    frame();
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.touch(1).fingerId, 0);
}

TEST_F(Mapping, TouchesMadeUpFromTheMouseAreDropped) {
    feed(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
    feed(mouseButton(true, 320, 180));
    frame();
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_TRUE(in.pointerDown());
    EXPECT_EQ(in.pointerPosition(), glm::vec2(640, 360));
}

TEST_F(Mapping, KeysMapToEngineKeysAndTapKeysToAVirtualTap) {
    struct Case {
        SDL_Keycode sym;
        Key key;
        bool tap;
    };
    const Case cases[] = {
        {SDLK_SPACE, Key::Space, true},    {SDLK_UP, Key::Up, true},           {SDLK_DOWN, Key::Down, true},
        {SDLK_ESCAPE, Key::Escape, false}, {SDLK_AC_BACK, Key::Escape, false}, {SDLK_RETURN, Key::Enter, false},
        {SDLK_LEFT, Key::Left, false},     {SDLK_RIGHT, Key::Right, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        Input input;
        InputMapper m;
        m.handle(mouseMove(300, 200), input);
        m.handle(key(true, c.sym), input);
        m.handle(key(true, c.sym, true), input);  // auto-repeat is not another press
        input.beginFrame();
        EXPECT_TRUE(input.keyDown(c.key));
        EXPECT_EQ(input.pointerDown(), c.tap);
        EXPECT_EQ(input.pointerVirtual(), c.tap);
        m.handle(key(false, c.sym), input);
        input.beginFrame();
        EXPECT_FALSE(input.keyHeld(c.key));
        EXPECT_EQ(input.pointerUp(), c.tap);
        input.beginFrame();
        EXPECT_FALSE(input.pointerDown());
    }
    EXPECT_EQ(feed(key(true, SDLK_F11)), InputAction::ToggleFullscreen);
    EXPECT_EQ(feed(key(true, SDLK_F11, true)), InputAction::None);
    EXPECT_EQ(feed(key(true, SDLK_a)), InputAction::None);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(feed(quit), InputAction::Quit);
}

TEST_F(Mapping, AKeyPressedAndReleasedWithinOneFrameCountsItsPress) {
    const std::pair<SDL_Keycode, Key> keys[] = {
        {SDLK_ESCAPE, Key::Escape}, {SDLK_RETURN, Key::Enter}, {SDLK_LEFT, Key::Left}, {SDLK_SPACE, Key::Space}};
    for (auto [sym, k] : keys) {
        SCOPED_TRACE(SDL_GetKeyName(sym));
        Input input;
        InputMapper m;
        m.handle(key(true, sym), input);
        m.handle(key(false, sym), input);
        input.beginFrame();
        EXPECT_TRUE(input.keyDown(k));
        input.beginFrame();
        EXPECT_FALSE(input.keyDown(k));
        EXPECT_FALSE(input.keyHeld(k));
        // Two quick taps in two frames are two presses; a press let go and pressed again before
        // the frame stays held.
        m.handle(key(true, sym), input);
        m.handle(key(false, sym), input);
        m.handle(key(true, sym), input);
        input.beginFrame();
        EXPECT_TRUE(input.keyDown(k));
        input.beginFrame();
        EXPECT_TRUE(input.keyHeld(k));
    }
}

TEST_F(Mapping, TapKeysHeldTogetherAreOneTap) {
    feed(key(true, SDLK_SPACE));
    feed(key(true, SDLK_UP));
    frame();
    EXPECT_TRUE(in.pointerDown());
    feed(key(false, SDLK_SPACE));
    frame();
    frame();
    EXPECT_TRUE(in.pointerHeld());
    feed(key(false, SDLK_UP));
    frame();
    EXPECT_TRUE(in.pointerUp());
    // The mouse does not end a key's tap, and the tap leaves the mouse position alone.
    feed(mouseMove(50, 50));
    feed(key(true, SDLK_DOWN));
    feed(mouseButton(true, 60, 60));
    frame();
    EXPECT_TRUE(in.pointerVirtual());
    feed(mouseButton(false, 60, 60));
    frame();
    EXPECT_TRUE(in.pointerHeld());
}

TEST_F(Mapping, ReleaseAllLetsGoOfEverythingHeld) {
    feed(mouseButton(true, 100, 100));
    feed(key(true, SDLK_ESCAPE));
    feed(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    frame();
    mapper.releaseAll(in);
    frame();
    EXPECT_TRUE(in.pointerUp());
    EXPECT_FALSE(in.keyHeld(Key::Escape));
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Canceled);
    // After it, a new press is a press again (nothing stays stuck).
    feed(mouseButton(true, 100, 100));
    frame();
    EXPECT_TRUE(in.pointerDown());
    EXPECT_FALSE(mapper.fingerHoldsPointer());
}

}  // namespace
