/*
 * Builds a self-contained showcase scene in code, from the camera and the world sprites to the
 * canvas laid over them. Small helpers create an object, place it and return it or its image, so
 * that build() can chain a moving component onto it or hang children under it. Sprite pivots are
 * set before anything is placed, because the positions assume them. After that the motion comes
 * from the attached components, and this code keeps no state of its own.
 */
#include "game/content/demo_scene.h"

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/render/renderers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "game/frontend/SceneTranstion.h"
#include "game/stage/FrameCycle.h"
#include "game/stage/SizePulse.h"
#include "game/stage/SpinAboutY.h"
#include "game/stage/WorldDrift.h"

namespace content {
namespace {

using engine::Color;
using engine::Object;
using engine::World;

// Colour bytes are divided by 255 to give the 0 to 1 range: 0x3B is 59, so the red here is about
// 0.23.
constexpr Color kInk{0x3B / 255.0f, 0x2D / 255.0f, 0x5C / 255.0f, 1.0f};
constexpr Color kPinkDeep{0xA8 / 255.0f, 0x32 / 255.0f, 0x6A / 255.0f, 1.0f};
constexpr Color kSky{0x4F / 255.0f, 0xB4 / 255.0f, 0xF2 / 255.0f, 1.0f};
constexpr float kTrackTop = -1.0f;  // world y of the track's top face
// Puts the underside at -1.0 - 0.84 = -1.84, where the hanging spike and runner are attached.
constexpr float kTrackThickness = 0.84f;

Object& sprite(World& w, const std::string& name, const std::string& sprite, glm::vec3 pos, int order,
               glm::vec3 scale = {1, 1, 1}) {
    Object& o = w.createObject(name);
    o.transform().setPosition(pos);
    o.transform().setLocalScale(scale);
    auto& r = o.add<engine::SpriteRenderer>();
    r.setSprite(sprite);
    r.setSortingOrder(order);
    return o;
}

// The frame names in playing order: skin 3 gives run/runner_3_walk_0 to run/runner_3_walk_3.
std::vector<std::string> walkFrames(int skin) {
    std::vector<std::string> f;
    for (int i = 0; i < 4; ++i) f.push_back("run/runner_" + std::to_string(skin) + "_walk_" + std::to_string(i));
    return f;
}

// A UI object under `parent`: anchored at `anchor` of the parent, its pivot there, moved by `offset`.
Object& uiObject(World& w, const std::string& name, Object& parent, glm::vec2 anchor, glm::vec2 offset,
                 glm::vec2 size) {
    Object& o = w.createObject(name, &parent);
    auto& r = o.add<engine::UIRect>();
    r.setAnchors(anchor, anchor);
    r.setPivot({0.5f, 0.5f});
    r.setAnchoredPosition(offset);
    r.setSize(size);
    return o;
}

// Returns the image and not its object; callers go through object() to parent further pieces to
// it.
engine::Image& uiImage(World& w, const std::string& name, Object& parent, const std::string& sprite, glm::vec2 anchor,
                       glm::vec2 offset, glm::vec2 size) {
    Object& o = uiObject(w, name, parent, anchor, offset, size);
    auto& img = o.add<engine::Image>();
    img.setSprite(sprite);
    return img;
}

// A label with the style's shadow copy drawn first, `drop` pixels below.
void uiLabel(World& w, const std::string& name, Object& parent, const std::string& text, const std::string& font,
             float size, glm::vec2 anchor, glm::vec2 offset, glm::vec2 box, Color color, Color shadow, float drop) {
    // With a drop the loop makes two objects, the shadow and then the label over it; with a drop
    // of 0 it starts at the second copy and makes the label alone.
    for (int copy = drop > 0.0f ? 0 : 1; copy < 2; ++copy) {
        Object& o = uiObject(w, copy == 0 ? name + " Shadow" : name, parent, anchor,
                             offset - glm::vec2(0.0f, copy == 0 ? drop : 0.0f), box);
        auto& t = o.add<engine::Text>();
        t.setText(text);
        t.setFont(font);
        t.setFontSize(size);
        t.setColor(copy == 0 ? shadow : color);
        t.setWrap(false);
    }
}

// Runners and spikes get their pivot at the bottom centre, so their position is the point where
// they touch the track. A y scale of -1 then turns them about that point and they hang from the
// underside without another offset. Pivots are stored by sprite name in the shared library, not
// per object.
void setPivots(engine::RenderSystem& rs) {
    auto& lib = rs.sprites();
    for (int skin = 0; skin < 10; ++skin)
        for (const char* f : {"idle_0", "idle_1", "walk_0", "walk_1", "walk_2", "walk_3", "dead"})
            lib.setPivot("run/runner_" + std::to_string(skin) + "_" + f, {0.5f, 0.0f});
    lib.setPivot("run/spike", {0.5f, 0.0f});
    lib.setPivot("run/track_segment", {0.0f, 1.0f});  // left edge, top face
}

void build(World& w) {
    setPivots(engine::RenderSystem::of(w));

    Object& cam = w.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 0, -10});
    auto& camera = cam.add<engine::Camera>();
    camera.setOrthographicSize(3.6f);  // 100 pixels per unit at 720 pixels high
    camera.setBackgroundColor(kSky);

    // The world: meadow, clouds, the track with both faces in use, spikes, runners, coins.
    sprite(w, "Background", "run/background_0", {0, 0, 5}, -100);
    sprite(w, "Cloud A", "run/cloud_0", {-4.2f, 2.3f, 4}, -50).add<WorldDrift>(0.25f);
    sprite(w, "Cloud B", "run/cloud_1", {3.4f, 2.85f, 4}, -50).add<WorldDrift>(0.4f);
    // The pivot is the left edge, so the six tiles start at x -7.68, -5.12 and so on up to 5.12. A
    // 16:9 view is 12.8 units wide and ends at 6.4 on either side, so the first tile begins
    // outside it.
    for (int i = 0; i < 6; ++i) sprite(w, "Track", "run/track_segment", {-7.68f + 2.56f * float(i), kTrackTop, 0}, 0);
    sprite(w, "Spike", "run/spike", {1.6f, kTrackTop, 0}, 1);
    sprite(w, "Spike Under", "run/spike", {-3.4f, kTrackTop - kTrackThickness, 0}, 1, {1, -1, 1});

    sprite(w, "Runner", "run/runner_3_walk_0", {-4.6f, kTrackTop, 0}, 2).add<FrameCycle>(walkFrames(3), 10.0f);
    sprite(w, "Runner Under", "run/runner_1_walk_0", {-1.6f, kTrackTop - kTrackThickness, 0}, 2, {1, -1, 1})
        .add<FrameCycle>(walkFrames(1), 10.0f);
    // The same runner, mirrored, on the right: it faces left.
    sprite(w, "Runner Mirrored", "run/runner_3_walk_0", {4.6f, kTrackTop, 0}, 2, {-1, 1, 1})
        .add<FrameCycle>(walkFrames(3), 10.0f);

    sprite(w, "Big Coin", "run/coin", {0, 1.0f, 0}, 3, {2, 2, 1}).add<SpinAboutY>(90.0f);
    // Coins stand at x 2.6, 3.2 and 3.8 with spin values of 180, 220 and 260; the different values
    // keep them from turning in step.
    for (int i = 0; i < 3; ++i)
        sprite(w, "Coin", "run/coin", {2.6f + 0.6f * float(i), kTrackTop + 0.45f, 0}, 3)
            .add<SpinAboutY>(180.0f + 40.0f * float(i));
    Object& caption = w.createObject("Coin Caption");
    caption.transform().setPosition({0, 0.15f, 0});
    auto& wt = caption.add<engine::WorldText>();
    wt.setText("a turning coin");
    wt.setFont("Quicksand-Bold");
    wt.setFontSize(28);
    wt.setCharacterSize(0.1f);
    wt.setAnchor(engine::TextAnchor::UpperCenter);
    wt.setColor(kInk);

    // The UI: a coin counter, a title, the inverted mask, the play button.
    Object& canvasObject = w.createObject("Canvas");
    auto& canvas = canvasObject.add<engine::Canvas>();
    canvas.setScaleMode(engine::ScaleMode::ScaleWithScreenSize);
    // The UI sizes and offsets below are laid out for this 1280 by 720 canvas.
    canvas.setReferenceResolution({1280, 720});
    canvas.setMatchWidthOrHeight(0.5f);

    // Pivots are centred, so an offset is the margin plus half the size: 24 + 110 leaves the 220
    // wide pill 24 from the left edge, and -24 - 32 leaves it 24 below the top.
    engine::Image& pill =
        uiImage(w, "Coin Counter", canvasObject, "ui/hud_pill", {0, 1}, {24 + 110, -24 - 32}, {220, 64});
    uiImage(w, "Coin Icon", pill.object(), "ui/coin", {0, 0.5f}, {34, 2}, {40, 40});
    // The box is centred at 66 + 70 and is 140 wide, so the number starts at x 66, to the right of
    // the icon. The empty shadow colour is not used, because the drop is 0.
    uiLabel(w, "Coin Count", pill.object(), "128", "Quicksand-Bold", 34, {0, 0.5f}, {66 + 70, 2}, {140, 50},
            Color::white(), {}, 0.0f);
    // uiLabel returns nothing, so the label is fetched by name; the name here must stay the same
    // as the one given above.
    pill.object().findChild("Coin Count")->get<engine::Text>()->setAlignment(engine::TextAnchor::MiddleLeft);

    uiLabel(w, "Title", canvasObject, "Vantor Run demo", "Quicksand-Bold", 44, {0.5f, 1}, {0, -60}, {700, 60},
            Color::white(), kPinkDeep, 3.0f);

    Object& maskHolder = uiObject(w, "Reveal", canvasObject, {1, 1}, {-24 - 150, -24 - 110}, {300, 220});
    engine::Image& hole =
        uiImage(w, "Reveal Hole", maskHolder, "transition/reveal_mask", {0.5f, 0.5f}, {0, 0}, {170, 170});
    // The mask's own picture is not drawn; it only shapes what its child, the cover, shows.
    hole.object().add<engine::Mask>().setShowMaskGraphic(false);
    hole.object().add<SizePulse>(glm::vec2(94), glm::vec2(170), 4.0f);
    {
        // Has to be a child of the hole to be masked by it. At 300 by 220 it is larger than both
        // pulse sizes, and even at 170 the hole leaves 25 of cover above and below.
        Object& o = uiObject(w, "Reveal Cover", hole.object(), {0.5f, 0.5f}, {0, 0}, {300, 220});
        auto& cover = o.add<SceneTranstion>();
        cover.setColor(kInk.withAlpha(0.85f));
    }
    uiLabel(w, "Reveal Caption", maskHolder, "inverted mask", "Quicksand-Regular", 26, {0.5f, 0}, {0, -24}, {300, 36},
            Color::white(), {}, 0.0f);

    // Only a picture of a button: no Button component is added, so it has no click action. Its
    // centre lies 110 up and it is 108 high, which leaves 56 below it.
    engine::Image& button =
        uiImage(w, "Play Button", canvasObject, "ui/button_primary", {1, 0}, {-24 - 150, 60 + 50}, {300, 108});
    uiImage(w, "Play Icon", button.object(), "ui/icon_play", {0.5f, 0.5f}, {-70, 8}, {45, 45});
    uiLabel(w, "Play Label", button.object(), "PLAY", "Quicksand-Bold", 44, {0.5f, 0.5f}, {25, 8}, {160, 60},
            Color::white(), kInk.withAlpha(0.35f), 3.0f);
}

}  // namespace

void installDemo(World& world) { world.addScene(kDemoScene, "Demo", build); }

}  // namespace content
