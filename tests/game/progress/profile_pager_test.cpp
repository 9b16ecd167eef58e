/*
 * Drives a three-page swipe pager through a simulated finger and checks where its strip of pages
 * comes to rest. The fixture builds a canvas, a reference window and the pages, and a test then
 * steps the world, whose first frame lays the pages out. Each finger helper feeds the input and
 * steps frames, so the pager sees a gesture as it would in play. Tests read back the page count,
 * the strip offset and the focused page, and give the glide time to end before comparing positions
 * exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "engine/ui/ui_system.h"
#include "game/progress/CreateProfile.h"

namespace {

constexpr float kWide = 600.0f;
// Distance between neighbouring page centres in canvas units: 600 + 30 = 630, so the pages rest at
// 0, 630 and 1260.
constexpr float kPitch = kWide + 30.0f;
constexpr float kDt = 1.0f / 60.0f;

// Three pages on a canvas scaled by `scale` (a 1280 x 720 layout on a screen `scale` times as big).
class PagerTest : public ::testing::Test {
protected:
    void build(float scale) {
        // Only the screen grows with the scale; the reference resolution stays 1280 x 720, so at
        // scale 2 one canvas unit covers two pixels and the page sizes in units are unchanged.
        engine::RenderSystem::of(w).setScreenSize(int(1280 * scale), int(720 * scale));
        engine::BuildScope scope(w);
        engine::Object& canvas = w.createObject("Canvas");
        canvas.add<engine::Canvas>().setReferenceResolution({1280, 720});
        engine::Object& window = w.createObject("Window", &canvas);
        window.add<engine::UIRect>().setSize({kWide, 400});
        pager = &w.createObject("Pager", &canvas).add<CreateProfile>();
        pager->cartoonWindow = &window;
        for (int k = 0; k < 3; ++k) {
            engine::Object& page = w.createObject("Page" + std::to_string(k), &canvas);
            auto& r = page.add<engine::UIRect>();
            r.setSize({kWide, 400});
            page.add<engine::Image>().setColor({0.2f, 0.4f, 0.6f, 1.0f});
            pager->introImages.push_back(&r);
        }
    }
    // The world does not run until this is called, so a test can still change the pager between
    // build and its first frame.
    void frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) w.step(dt);
    }
    // A finger pressed at x, moved by `pixels` (in steps of at most 10) and held there, then lifted.
    void press(float x = 640.0f) {
        x_ = x;
        w.input().pointerMove({x_, 360});
        w.input().pointerPress({x_, 360});
        frames(1);
    }
    void move(float pixels) {
        const float to = x_ + pixels;
        while (x_ != to) {
            // The clamp makes the last step land exactly on the target, which the loop's float
            // comparison needs in order to end. A move of -31 visits -10, -20, -30 and -31, one
            // frame each.
            x_ = pixels > 0 ? std::min(to, x_ + 10.0f) : std::max(to, x_ - 10.0f);
            w.input().pointerMove({x_, 360});
            frames(1);
        }
    }
    void release() {
        w.input().pointerRelease({x_, 360});
        frames(1);
    }
    void swipe(float pixels) {
        press();
        move(pixels);
        release();
    }
    // Horizontal centre of page k in screen pixels, taken as the midpoint of two opposite corners.
    // Unlike anchoredPosition it includes the canvas scale.
    float pageScreenX(int k) {
        const auto c = pager->introImages[std::size_t(k)]->screenCorners();
        return ((*c)[0].x + (*c)[2].x) / 2.0f;
    }

    engine::World w;
    // Null until build has run, so a test calls that first.
    CreateProfile* pager = nullptr;
    // Last finger position in screen pixels. Moves and the release continue from it, so a touch
    // has to begin with press.
    float x_ = 0.0f;
};

TEST_F(PagerTest, SetUpLaysThePagesOutAndFocusesTheFirst) {
    build(1.0f);
    engine::LogCapture log;
    frames(1);
    EXPECT_TRUE(log.has("Anchored Pos = (630.00, 0.00)"));
    EXPECT_TRUE(log.has("Anchored Pos = (1260.00, 0.00)"));
    EXPECT_EQ(pager->focusIndex(), 0);
    // Two seconds, enough for the size and fade of the pages to settle.
    frames(120);
    for (int k = 0; k < 3; ++k) {
        const auto& page = *pager->introImages[std::size_t(k)];
        EXPECT_EQ(page.anchoredPosition(), glm::vec2(kPitch * float(k), 0.0f));
        EXPECT_NEAR(page.transform().localScale().x, k == 0 ? 1.2f : 0.7f, 1e-3f);
        EXPECT_NEAR(page.transform().localScale().z, k == 0 ? 1.2f : 0.7f, 1e-3f);
        const engine::Color c = page.object().get<engine::Image>()->color();
        EXPECT_EQ(c.a, k == 0 ? 1.0f : 0.5f);
        // Fading a page touches its alpha only; the colour set in build must survive.
        EXPECT_EQ(c.b, 0.6f);
    }
}

TEST_F(PagerTest, TheWorkedSequenceOfThreePages) {
    build(1.0f);
    frames(1);
    struct Row {
        float drag;  // pixels; negative is forward
        int pageCount;
        const char* side;
        float target;  // in pitches
        int focus;
    };
    // In these rows pageCount is the focused index plus one after a forward swipe, but the index
    // itself after a backward one: page 1 gives 2 when reached from page 0 and 1 when reached from
    // page 2. Swipes past either end leave target and focus where they were.
    const Row rows[] = {
        {-80, 2, "right", -1, 1}, {-80, 3, "right", -2, 2}, {-80, 3, "right", -2, 2}, {80, 1, "left", -1, 1},
        {80, 0, "left", 0, 0},    {80, 0, "left", 0, 0},    {-80, 2, "right", -1, 1},
    };
    int i = 0;
    for (const Row& r : rows) {
        swipe(r.drag);
        // Half a second, so the glide is over before the exact comparisons below.
        frames(30);
        SCOPED_TRACE("row " + std::to_string(i++));
        EXPECT_EQ(pager->pageCount, r.pageCount);
        EXPECT_EQ(pager->side, r.side);
        EXPECT_EQ(pager->screenPosition, r.target * kPitch);
        EXPECT_EQ(pager->focusIndex(), r.focus);
        // A page sits at its index times the pitch plus the strip offset; for page 2 that is 1260
        // - 1260 = 0.
        EXPECT_EQ(pager->introImages[std::size_t(r.focus)]->anchoredPosition().x, 0.0f);
    }
}

// On a canvas at twice the size: the threshold stays 30 screen pixels and the strip stays under the
// finger.
TEST_F(PagerTest, DragsOf29And30PixelsGlideBackAnd31TurnsThePage) {
    build(2.0f);
    frames(1);
    const float start = pageScreenX(0);

    press();
    move(-29);
    // Measured in pixels: the strip has moved 14.5 canvas units here, since the scale is 2.
    EXPECT_FLOAT_EQ(pageScreenX(0), start - 29.0f);
    release();
    frames(30);
    EXPECT_EQ(pager->screenPosition, 0.0f);
    EXPECT_EQ(pager->pageCount, 1);

    press();
    move(-30);
    EXPECT_FLOAT_EQ(pageScreenX(0), start - 30.0f);
    release();
    frames(30);
    EXPECT_EQ(pager->screenPosition, 0.0f);
    EXPECT_EQ(pager->pageCount, 1);

    press();
    move(-31);
    // The steps at -10, -20 and -30 do not turn the page; the final one to -31 does, as the
    // threshold must be exceeded.
    EXPECT_EQ(pager->pageCount, 2);  // while the finger is still down
    frames(30);
    EXPECT_EQ(pager->screenPosition, -kPitch);
    move(-200);  // the rest of the touch leaves the strip alone
    EXPECT_EQ(pager->screenPosition, -kPitch);
    release();
    frames(30);
    EXPECT_EQ(pager->screenPosition, -kPitch);
    EXPECT_EQ(pager->focusIndex(), 1);
}

// A glide's frames: short ones leave no remainder, one longer than the whole glide still lands.
class PagerGlideTest : public PagerTest, public ::testing::WithParamInterface<float> {};

TEST_P(PagerGlideTest, AGlideLandsExactlyOnItsTarget) {
    const float dt = GetParam();
    build(1.0f);
    frames(1);
    press();
    move(-40);
    // Without a page turn there is no glide to measure, so the test stops here.
    ASSERT_EQ(pager->pageCount, 2);
    // At 0.1 these four frames cover 0.4 s in small steps; at 2.0 the first one alone outlasts the
    // glide. Both must end on the same exact offset.
    frames(4, dt);
    EXPECT_EQ(pager->screenPosition, -kPitch);
    EXPECT_EQ(pager->lastScreenPosition, -kPitch);
    EXPECT_EQ(pager->introImages[1]->anchoredPosition().x, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, PagerGlideTest, ::testing::Values(0.1f, 0.25f, 0.5f, 2.0f));

TEST_F(PagerTest, WithoutItsWindowThePagerStaysStill) {
    build(1.0f);
    // Cleared after build but before the first frame, so the pager already finds it missing when
    // it sets itself up.
    pager->cartoonWindow = nullptr;
    engine::LogCapture log;
    frames(1);
    // 80 pixels is well past the 30-pixel threshold, so an unchanged count shows that the input is
    // ignored.
    swipe(-80);
    EXPECT_TRUE(log.hasError("The intro pager has no reference window; it stays still."));
    EXPECT_EQ(pager->pageCount, 1);
    EXPECT_FALSE(pager->startWelcomeScreen);
}

}  // namespace
