// The window build's frame loop driven by synthetic events and a made-up clock: pause and resume
// in the background, frame pacing, limits, screenshots.
#include "engine/sdl/frame_loop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/world.h"

namespace {

using engine::FrameDriver;
using engine::sdl::FrameLoop;
using engine::sdl::LoopHooks;

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}
SDL_Event appEvent(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

struct Loop : ::testing::Test {
    engine::World world;
    engine::RunOptions options;
    std::vector<std::string> calls;
    // A driver with hooks that write down what they were asked.
    std::unique_ptr<FrameDriver> driver(engine::World& w, const engine::RunOptions& o) {
        auto d = std::make_unique<FrameDriver>(w, o);
        d->hooks().draw = [this](engine::World&) { calls.push_back("draw"); };
        d->hooks().capture = [this](engine::World&, const std::string& f) {
            calls.push_back("capture " + f);
            return true;
        };
        d->hooks().present = [this] { calls.push_back("present"); };
        return d;
    }
    LoopHooks hooks() {
        LoopHooks h;
        h.pausedChanged = [this](bool p) { calls.push_back(p ? "paused" : "resumed"); };
        h.redraw = [this](engine::World&) { calls.push_back("redraw"); };
        return h;
    }
};

TEST_F(Loop, PausesInTheBackgroundAndGoesOnWhereItWas) {
    struct Case {
        const char* name;
        SDL_Event leave, back;
    };
    const Case cases[] = {
        {"focus", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
        {"minimise", windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_RESTORED)},
        {"phone", appEvent(SDL_APP_DIDENTERBACKGROUND), appEvent(SDL_APP_DIDENTERFOREGROUND)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World w;
        calls.clear();
        auto d = driver(w, options);
        FrameLoop loop(*d, hooks());
        auto& audio = engine::AudioSystem::of(w);
        engine::AudioClip music{"music_loop", 16.0f, ""};
        const engine::VoiceId voice = audio.output().start({music, true, false, 0.6f});

        ASSERT_TRUE(loop.step(100.0));
        ASSERT_TRUE(loop.step(100.0 + 1.0 / 60.0));
        SDL_Event press{};
        press.type = SDL_MOUSEBUTTONDOWN;
        press.button.button = SDL_BUTTON_LEFT;
        loop.handle(press);
        ASSERT_TRUE(loop.step(100.0 + 2.0 / 60.0));
        EXPECT_TRUE(w.input().pointerHeld());
        const double timeBefore = w.time().time;
        const uint64_t framesBefore = w.time().frameCount;
        const size_t drawsBefore = calls.size();

        loop.handle(c.leave);
        EXPECT_TRUE(loop.paused());
        EXPECT_TRUE(audio.nullOutput()->paused());
        EXPECT_TRUE(audio.output().isPlaying(voice));  // paused, not stopped
        for (double t = 101.0; t < 160.0; t += 7.0) EXPECT_TRUE(loop.step(t));
        EXPECT_EQ(w.time().time, timeBefore);
        EXPECT_EQ(w.time().frameCount, framesBefore);
        EXPECT_EQ(calls.size(), drawsBefore + 1);  // only "paused": nothing drawn
        EXPECT_EQ(calls.back(), "paused");
        // Uncovered while paused: the same frame is shown again, and time still stands.
        loop.handle(windowEvent(SDL_WINDOWEVENT_EXPOSED));
        EXPECT_EQ(calls.back(), "redraw");
        EXPECT_EQ(w.time().frameCount, framesBefore);

        loop.handle(c.back);
        EXPECT_FALSE(loop.paused());
        EXPECT_FALSE(audio.nullOutput()->paused());
        EXPECT_EQ(calls.back(), "resumed");
        // The first frame back is one ordinary frame, not the minute spent away.
        ASSERT_TRUE(loop.step(200.0));
        EXPECT_NEAR(w.time().deltaTime, 1.0f / 60.0f, 1e-6);
        EXPECT_NEAR(w.time().time, timeBefore + 1.0 / 60.0, 1e-9);
        // What was held when the window went away was let go.
        EXPECT_TRUE(w.input().pointerUp());
        ASSERT_TRUE(loop.step(200.02));
        EXPECT_NEAR(w.time().deltaTime, 0.02f, 1e-5);
        EXPECT_TRUE(audio.output().isPlaying(voice));
    }
}

TEST_F(Loop, StaysPausedUntilEveryReasonIsGone) {
    auto d = driver(world, options);
    FrameLoop loop(*d, hooks());
    loop.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    loop.handle(appEvent(SDL_APP_WILLENTERBACKGROUND));
    loop.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_TRUE(loop.paused());
    loop.handle(appEvent(SDL_APP_DIDENTERFOREGROUND));
    EXPECT_FALSE(loop.paused());
    // A restore some window managers never send: focus coming back ends the minimised state.
    loop.handle(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    loop.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    EXPECT_FALSE(loop.paused());
}

TEST_F(Loop, AStallNeverJumpsTheGameMoreThanTheCap) {
    auto d = driver(world, options);
    FrameLoop loop(*d, hooks());
    ASSERT_TRUE(loop.step(1.0));
    ASSERT_TRUE(loop.step(6.0));  // five seconds without a frame
    EXPECT_FLOAT_EQ(world.time().deltaTime, world.time().maxDeltaTime);
    ASSERT_TRUE(loop.step(6.0));  // a clock that did not move
    EXPECT_EQ(world.time().deltaTime, 0.0f);
}

TEST_F(Loop, LimitsScreenshotsAndQuit) {
    options.frames = 4;
    options.fixedDt = 0.02f;
    options.fixedDtGiven = true;
    options.screenshot = "shot.png";
    options.screenshotAt = 0.05;
    auto d = driver(world, options);
    FrameLoop loop(*d, hooks());
    EXPECT_TRUE(loop.step(0.0));
    EXPECT_TRUE(loop.step(0.0));
    loop.requestCapture("script.png");
    EXPECT_TRUE(loop.step(0.0));  // t = 0.06: the first frame at or after 0.05
    EXPECT_FALSE(loop.step(0.0));
    const std::vector<std::string> want = {
        "draw",    "present", "draw",   "present", "draw", "capture shot.png", "capture script.png",
        "present", "draw",    "present"};
    EXPECT_EQ(calls, want);
    EXPECT_FALSE(loop.step(0.0));
    EXPECT_EQ(loop.framesRun(), 4);

    engine::World other;
    engine::RunOptions open;
    auto d2 = driver(other, open);
    FrameLoop quitting(*d2, hooks());
    EXPECT_TRUE(quitting.step(0.0));
    quitting.handle(appEvent(SDL_QUIT));
    EXPECT_TRUE(quitting.quitRequested());
    EXPECT_FALSE(quitting.step(0.1));
}

TEST_F(Loop, WhatMaySpoilThePictureOnTheScreenHasTheNextFrameDrawn) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    struct Case {
        const char* name;
        SDL_Event event;
        bool lost;
    };
    const Case cases[] = {
        {"uncovered", windowEvent(SDL_WINDOWEVENT_EXPOSED), true},
        {"resized", windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), true},
        {"shown", windowEvent(SDL_WINDOWEVENT_SHOWN), true},
        {"restored", windowEvent(SDL_WINDOWEVENT_RESTORED), true},
        {"focus gained", windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), true},
        {"textures lost", appEvent(SDL_RENDER_TARGETS_RESET), true},
        {"pointer entered", windowEvent(SDL_WINDOWEVENT_ENTER), false},
        {"moved", windowEvent(SDL_WINDOWEVENT_MOVED), false},
        {"mouse motion", motion, false},
    };
    auto d = driver(world, options);
    d->hooks().fingerprint = [](engine::World&) { return uint64_t{1}; };  // a still screen
    FrameLoop loop(*d, hooks());
    double now = 1.0;
    ASSERT_TRUE(loop.step(now));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::sdl::screenLost(c.event), c.lost);
        ASSERT_TRUE(loop.step(now += 0.02));
        EXPECT_FALSE(d->lastPresented());
        loop.handle(c.event);
        ASSERT_TRUE(loop.step(now += 0.02));
        EXPECT_EQ(d->lastPresented(), c.lost);
    }
}

TEST(FrameClock, KeepsTheRateWithoutMakingUpForLateFrames) {
    const double period = 0.02;
    engine::sdl::FrameClock clock(period);
    EXPECT_NEAR(clock.next(1.0, false), period, 1e-9);
    // Frames that take 5 ms each sleep the rest of their period.
    EXPECT_NEAR(clock.next(1.025, false), 0.015, 1e-9);
    EXPECT_NEAR(clock.next(1.045, false), 0.015, 1e-9);
    // A late frame has the next start at once, still due on the old beat; one over a period late
    // starts the beat afresh.
    EXPECT_NEAR(clock.next(1.085, false), 0.0, 1e-9);
    EXPECT_NEAR(clock.next(1.09, false), 0.01, 1e-9);
    EXPECT_NEAR(clock.next(1.5, false), 0.0, 1e-9);
    EXPECT_NEAR(clock.next(1.505, false), 0.015, 1e-9);
    // A present that waited for the display: the next frame may start at once, and one that then
    // has nothing to present sleeps until a period after the display's.
    EXPECT_NEAR(clock.next(2.0, true), 0.0, 1e-9);
    EXPECT_NEAR(clock.next(2.004, false), 0.016, 1e-9);
    clock.restart();
    EXPECT_NEAR(clock.next(9.0, false), period, 1e-9);
}

}  // namespace
