/*
 * Tests small components that size, place or tint objects as the world steps: filling a parent,
 * scaling a canvas, following a camera, drifting with a return to the left, and dimming a button.
 * Each test sets up objects and inputs, steps the world so that the components act, then reads the
 * result. GoogleTest builds a new fixture for each test, so no object carries over from one to the
 * next.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "engine/ui/selectable.h"
#include "game/stage/ButtonFace.h"
#include "game/stage/CanvasDrift.h"
#include "game/stage/CoverParent.h"
#include "game/stage/FitToScreen.h"
#include "game/stage/FollowCamera.h"
#include "game/stage/WorldDrift.h"

namespace {

using engine::Object;
using engine::UIRect;

struct StageTest : ::testing::Test {
    engine::World w;

    // A UI rectangle of `size` with no canvas above it: its children lay out in it.
    UIRect& box(const char* name, glm::vec2 size, Object* parent = nullptr) {
        UIRect& r = w.createObject(name, parent).add<UIRect>();
        r.setSize(size);
        return r;
    }
};

TEST_F(StageTest, CoverParentFillsTheParentKeepingThePicturesProportions) {
    struct Case {
        glm::vec2 parent, picture, want;
    };
    // The picture is scaled by the larger of the two ratios of parent to picture. For the first
    // case these are 400/100 = 4 and 200/100 = 2, so 4 applies and the height overflows to 400.
    const Case cases[] = {
        {{400, 200}, {100, 100}, {400, 400}},  // wider parent: the width decides
        {{200, 400}, {200, 100}, {800, 400}},  // taller parent: the height decides
        {{1280, 720}, {1280, 720}, {1280, 720}},
    };
    for (const Case& c : cases) {
        UIRect& parent = box("Parent", c.parent);
        // The starting size of 10 by 10 matches no wanted result, so a component that did nothing
        // would fail.
        UIRect& child = box("Picture", {10, 10}, &parent.object());
        child.object().add<CoverParent>(c.picture);
        w.step(0.02f);
        EXPECT_NEAR(child.size().x, c.want.x, 0.01f) << c.parent.x << "x" << c.parent.y;
        EXPECT_NEAR(child.size().y, c.want.y, 0.01f) << c.parent.x << "x" << c.parent.y;
        parent.object().destroy();
        w.step(0.02f);
    }
    // It follows the parent when the parent changes size.
    UIRect& parent = box("Parent", {100, 100});
    UIRect& child = box("Picture", {10, 10}, &parent.object());
    child.object().add<CoverParent>(glm::vec2(50, 25));
    w.step(0.02f);
    // A 50 by 25 picture in a 100 by 100 parent has ratios 2 and 4, so the width becomes 200. At
    // 300 by 100 they are 6 and 4, which gives 300 by 150.
    EXPECT_NEAR(child.width(), 200.0f, 0.01f);
    parent.setSize({300, 100});
    w.step(0.02f);
    EXPECT_NEAR(child.width(), 300.0f, 0.01f);
    EXPECT_NEAR(child.height(), 150.0f, 0.01f);
}

TEST_F(StageTest, FitToScreenFitsTheLandscapeReferenceOrHeldUprightTheUprightOne) {
    struct Case {
        int width, height;
        float match, scale;
    };
    // The reference is 1280 by 720, or 720 by 1280 when upright. Match 0 divides the screen's
    // width by the reference width, match 1 does so with the heights: 2400x1080 gives 1080/720 =
    // 1.5, and 768x1024 gives 1024/1280 = 0.8. At exactly 16:9 both give 1, and match 0 is
    // expected.
    const Case cases[] = {
        {2400, 1080, 1.0f, 1.5f},        // wider than 16:9: the height decides
        {1280, 720, 0.0f, 1.0f},         //
        {1024, 768, 0.0f, 0.8f},         // 4:3: the width decides
        {390, 844, 0.0f, 390.0f / 720},  // an upright phone: 720 units across, not 1280
        {1080, 2340, 0.0f, 1.5f},        //
        {768, 1024, 1.0f, 0.8f},         // an upright tablet: 1280 units high
    };
    engine::Canvas& canvas = w.createObject("Canvas").add<engine::Canvas>();
    canvas.object().add<FitToScreen>();
    for (const Case& c : cases) {
        engine::RenderSystem::of(w).setScreenSize(c.width, c.height);
        w.step(0.02f);
        EXPECT_EQ(canvas.matchWidthOrHeight(), c.match) << c.width << "x" << c.height;
        EXPECT_NEAR(canvas.scaleFactor(engine::RenderSystem::of(w).screen()), c.scale, 1e-4f)
            << c.width << "x" << c.height;
    }
}

TEST_F(StageTest, FollowCameraKeepsItsDistanceFromTheCameraOrFromTheViewsLeftEdge) {
    engine::RenderSystem::of(w).setScreenSize(1280, 720);
    Object& camObject = w.createObject("Camera");
    engine::Camera& camera = camObject.add<engine::Camera>();
    camera.setOrthographicSize(3.6f);  // 6.4 units either side on 16:9
    auto& holder = w.createObject("Holder").add<FollowCamera>();
    holder.camera = &camera;
    holder.offset = -3.0f;
    auto& catcher = w.createObject("Catcher").add<FollowCamera>();
    catcher.camera = &camera;
    catcher.offset = -0.5f;
    catcher.fromLeftEdge = true;
    for (float x : {0.0f, 2.0f, 41.5f}) {
        camObject.transform().setPositionX(x);
        w.step(0.02f);
        EXPECT_NEAR(holder.transform().position().x, x - 3.0f, 1e-4f);
        // The left edge lies 6.4 units left of the camera: with the camera at 2, the catcher
        // stands at 2 - 6.4 - 0.5 = -4.9, while the holder is at -1.
        EXPECT_NEAR(catcher.transform().position().x, x - 6.4f - 0.5f, 1e-4f);
    }
    // Without its camera it stays where it is.
    camObject.destroy();
    // This step updates the followers after their camera is gone; the holder must keep 38.5, its
    // place from the last camera position.
    w.step(0.02f);
    EXPECT_NEAR(holder.transform().position().x, 41.5f - 3.0f, 1e-4f);
}

TEST_F(StageTest, DriftsComeBackInFromTheLeftOnceTheyLeaveOnTheRight) {
    // On a canvas: past the parent's half width plus its own width, back to minus that.
    UIRect& parent = box("Canvas", {1000, 500});
    UIRect& cloud = box("Cloud", {100, 50}, &parent.object());
    // The limit is 1000/2 + 100 = 600, so the first step, to 595, must not yet wrap.
    cloud.setAnchoredPosition({590, 0});
    cloud.object().add<CanvasDrift>(100.0f);
    w.step(0.05f);
    EXPECT_NEAR(cloud.anchoredPosition().x, 595.0f, 1e-3f);
    w.step(0.1f);  // 605 > 600
    // The cloud is put at exactly -600, and the 5 units by which it passed the limit are dropped.
    EXPECT_NEAR(cloud.anchoredPosition().x, -600.0f, 1e-3f);

    // In the world: past x 8.5, back by 17 units.
    Object& o = w.createObject("WorldCloud");
    o.transform().setLocalPosition({8.4f, 2.0f, 4.0f});
    o.add<WorldDrift>(2.0f);
    w.step(0.1f);
    // Here the overshoot is kept, since 17 is subtracted: 8.4 + 2 * 0.1 = 8.6 becomes -8.4.
    EXPECT_NEAR(o.transform().localPosition().x, 8.6f - 17.0f, 1e-4f);
    EXPECT_EQ(o.transform().localPosition().y, 2.0f);
}

TEST_F(StageTest, ButtonFaceDimsTheFaceOfAButtonThatCannotBePressedAndBrightensItAgain) {
    UIRect& button = box("Button", {300, 100});
    engine::Button& b = button.object().add<engine::Button>();
    UIRect& face = box("Face", {0, 0}, &button.object());
    // The icon sits below the face, not directly on the button, so the dimming has to reach the
    // images under the face.
    engine::Image& icon = w.createObject("Icon", &face.object()).add<engine::Image>();
    auto& feel = button.object().add<ButtonFace>();
    feel.button = &b;
    feel.face = &face;
    w.step(0.02f);
    EXPECT_EQ(icon.tint().a, 1.0f);
    b.setInteractable(false);
    w.step(0.02f);
    EXPECT_FLOAT_EQ(icon.tint().a, ButtonFace::kDisabledFace);
    // A disabled button only dims; its face must not be shifted.
    EXPECT_EQ(face.anchoredPosition(), glm::vec2(0.0f));
    b.setInteractable(true);
    w.step(0.02f);
    // The alpha must return to exactly 1, so dimming may not leave a lasting factor on the tint.
    EXPECT_EQ(icon.tint().a, 1.0f);
}

}  // namespace
