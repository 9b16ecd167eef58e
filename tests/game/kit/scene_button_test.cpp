/*
 * Drives one sprite button with presses, drags and releases in a simulated touch scene, then reads
 * back its click counts, pressed flag and shown sprite. The fixture hooks both click callbacks to
 * counters, so a click that reaches one path but not the other shows up. Each test starts from a
 * fresh fixture with zero counts, and the counts only grow within a test, so later expectations
 * include the earlier clicks.
 */
#include "game/kit/SceneButton.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/game/kit/touch_scene.h"

namespace {

using Zemko::SceneButton;

// One sprite button at the world origin; `clicks` counts clickEvent, `actions` clickEventAction.
struct SceneButtonTest : ::testing::Test, vrtest::TouchScene {
    SceneButton* button = nullptr;
    engine::SpriteRenderer* sprite = nullptr;
    int clicks = 0, actions = 0;

    SceneButtonTest() {
        engine::BuildScope scope(w);
        engine::Object& o = box("Spin", {0.0f, 0.0f, 0.0f});
        sprite = &o.add<engine::SpriteRenderer>();
        sprite->setSprite("spin_normal");
        button = &o.add<SceneButton>();
        button->normalSprite = "spin_normal";
        button->pressedSprite = "spin_pressed";
        button->clickEvent.addPersistentListener([this] { ++clicks; });
        button->clickEventAction = [this](SceneButton& b) {
            EXPECT_EQ(&b, button);
            ++actions;
        };
    }
    // World points for the touch helpers: `on` is the button's centre, and `off` lies three units
    // above it, clear of the button.
    static constexpr glm::vec2 on{0.0f, 0.0f}, off{0.0f, 3.0f};
};

TEST_F(SceneButtonTest, ClicksOncePerPressAtTheRelease) {
    press(on);
    EXPECT_EQ(sprite->sprite(), "spin_pressed");
    frame();
    // Holding for a frame must not click; the count may change only at the release.
    EXPECT_EQ(clicks, 0);
    release(on);  // the pad reports this release twice
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(sprite->sprite(), "spin_normal");
    EXPECT_FALSE(button->Pressed());
    tap(on);
    EXPECT_EQ(clicks, 2);
}

TEST_F(SceneButtonTest, DraggedOffAndReleasedElsewhereDoesNotClick) {
    press(on);
    moveTo(off);
    release(off);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(sprite->sprite(), "spin_pressed");  // until its next release
    // The count reaches 1, not 2: the abandoned press leaves no pending click behind.
    tap(on);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sprite->sprite(), "spin_normal");
}

TEST_F(SceneButtonTest, ToggleModeFlipsPressedAtEveryPress) {
    button->canFixed = true;
    tap(on);
    EXPECT_TRUE(button->Pressed());
    EXPECT_EQ(sprite->sprite(), "spin_pressed");
    // The first tap flipped the flag to true and this press flips it back to false at once. The
    // normal sprite has to wait for the release.
    press(on);
    EXPECT_FALSE(button->Pressed());
    EXPECT_EQ(sprite->sprite(), "spin_pressed");  // shown while held
    release(on);
    EXPECT_EQ(sprite->sprite(), "spin_normal");
    EXPECT_EQ(clicks, 2);

    // Without any touch, these two calls set the flag and the sprite together.
    button->SetPressed();
    EXPECT_TRUE(button->Pressed());
    EXPECT_EQ(sprite->sprite(), "spin_pressed");
    button->Release();
    EXPECT_FALSE(button->Pressed());
    EXPECT_EQ(sprite->sprite(), "spin_normal");
}

TEST_F(SceneButtonTest, NonInteractableButtonNeitherChangesNorClicks) {
    button->interactable = false;
    press(on);
    EXPECT_EQ(sprite->sprite(), "spin_normal");
    release(on);
    EXPECT_EQ(clicks, 0);

    // Switched off while held: the release does not click.
    button->interactable = true;
    // The button accepts this press, so only the check at the release can hold the click back.
    press(on);
    button->interactable = false;
    release(on);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(actions, 0);
}

TEST_F(SceneButtonTest, WithoutSpritesOrRendererItStillClicks) {
    // `sprite` is not read after this, because its component is destroyed; only the counts and the
    // flag are.
    sprite->destroy();
    button->normalSprite.clear();
    frame();
    tap(on);
    EXPECT_EQ(clicks, 1);
    button->SetPressed();
    EXPECT_TRUE(button->Pressed());
}

}  // namespace
