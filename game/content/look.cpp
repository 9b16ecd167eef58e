/*
 * Makes the building blocks of the screens: camera, canvases, rectangles, pictures, labels,
 * buttons and popup frames. Nearly everything rests on node(), which creates a child with a
 * fixed-size rectangle; image, label and the buttons add their components to it. The sprite
 * buttons also share spriteButton(), which gives them a "Face" child for icon and caption and a
 * click sound. Objects are created in the World, and callers get references or pointers to adjust
 * them further. Some child names are looked up again later, so they are part of the contract
 * between these functions.
 */
#include "game/content/look.h"

#include <string>
#include <string_view>

#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/rect.h"
#include "game/frontend/SoundManager.h"
#include "game/stage/ButtonFace.h"
#include "game/stage/CoverParent.h"
#include "game/stage/FitToScreen.h"
#include "game/stage/TextShadow.h"

namespace content::look {

using engine::Button;
using engine::Color;
using engine::Image;
using engine::Object;
using engine::Text;
using engine::TextAnchor;
using engine::UIRect;
using engine::World;

namespace {

// Upright canvases use this same 1280 as their height.
constexpr float kReferenceWidth = 1280.0f;
constexpr float kReferenceHeight = 720.0f;

// Looks the manager up at each click, so a button may be built before one exists; without one the
// click is silent.
void playClick() {
    SoundManager* s = SoundManager::instance.get();
    if (!s) return;
    // Auto-loaded: plays the click when sound is on, writes nothing.
    s->CheckSoundOnOff(0, s->prefs().getInt("IsSoundOn"), true);
}

// The parts every sprite button shares: picture, press and disabled sprites, face, click.
Button& spriteButton(World& w, const std::string& name, Object& parent, const std::string& sprite,
                     const std::string& pressed, const std::string& disabled, glm::vec2 anchor, glm::vec2 offset,
                     glm::vec2 size, glm::vec2 pivot, float scale, Object*& faceOut) {
    // The pivot is the centre of the button's face, not of the whole sprite. Offsets therefore
    // place the face, and scaling leaves that point where it is.
    Object& o = node(w, name, parent, anchor, offset, size, pivot);
    o.transform().setLocalScale({scale, scale, 1.0f});
    o.add<Image>().setSprite(sprite);
    Button& b = o.add<Button>();
    // One of the two names is enough for sprite swapping. With both empty, as pictureButton passes
    // them, the button has no transition.
    if (!pressed.empty() || !disabled.empty()) {
        b.setTransition(engine::Transition::SpriteSwap);
        b.spriteState().pressed = pressed;
        b.spriteState().disabled = disabled;
    } else {
        b.setTransition(engine::Transition::None);
    }
    // A rectangle of no size, anchored at the parent's pivot, so children anchored at its middle
    // are centred on the visible face. ButtonFace gets this rectangle apart from the button's own,
    // which stays the hit area.
    Object& face = node(w, "Face", o, pivot, {0, 0}, {0, 0});
    auto& feel = o.add<ButtonFace>();
    feel.button = &b;
    feel.face = face.get<UIRect>();
    clickSound(b);
    faceOut = &face;
    return b;
}

}  // namespace

// With an orthographic size of 3.6 the view is 7.2 world units high, so 720 canvas units across
// that height make 100 to a world unit.
engine::Camera& mainCamera(World& w, Color background) {
    Object& o = w.createObject("Main Camera");
    o.setTag("MainCamera");
    o.transform().setPosition({0, 0, -10});
    auto& camera = o.add<engine::Camera>();
    camera.setOrthographicSize(3.6f);
    camera.setBackgroundColor(background);
    return camera;
}

// A null camera leaves the render mode at the canvas's default. The portrait width sets only the
// upright reference: the popups' 900 gives 900 x 1280 and does not touch the landscape one.
engine::Canvas& screenCanvas(World&, Object& o, int order, engine::Camera* camera, float portraitWidth) {
    auto& canvas = o.add<engine::Canvas>();
    if (camera) {
        canvas.setRenderMode(engine::RenderMode::ScreenSpaceCamera);
        canvas.setWorldCamera(camera);
    }
    canvas.setScaleMode(engine::ScaleMode::ScaleWithScreenSize);
    canvas.setReferenceResolution({kReferenceWidth, kReferenceHeight});
    canvas.setSortingOrder(order);
    auto& fit = o.add<FitToScreen>();
    fit.reference = {kReferenceWidth, kReferenceHeight};
    fit.portraitReference = {portraitWidth, kReferenceWidth};
    return canvas;
}

// Both anchors are the same point, so the size does not follow the parent's. The offset runs from
// that point to the pivot, y up: anchor {1, 1} with {-120, -64} is 120 left of and 64 below the
// parent's top-right corner.
Object& node(World& w, const std::string& name, Object& parent, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size,
             glm::vec2 pivot) {
    Object& o = w.createObject(name, &parent);
    auto& r = o.add<UIRect>();
    r.setAnchors(anchor, anchor);
    r.setPivot(pivot);
    r.setSize(size);
    r.setAnchoredPosition(offset);
    return o;
}

Object& stretched(World& w, const std::string& name, Object& parent) {
    Object& o = w.createObject(name, &parent);
    o.add<UIRect>().stretch();
    return o;
}

Image& image(World& w, const std::string& name, Object& parent, const std::string& sprite, glm::vec2 anchor,
             glm::vec2 offset, glm::vec2 size) {
    Image& img = node(w, name, parent, anchor, offset, size).add<Image>();
    img.setSprite(sprite);
    return img;
}

// The size is given twice, to the rectangle and to CoverParent, and should be the sprite's own so
// that its proportions hold.
Image& cover(World& w, const std::string& name, Object& parent, const std::string& sprite, glm::vec2 pixelSize) {
    Object& o = node(w, name, parent, {0.5f, 0.5f}, {0, 0}, pixelSize);
    Image& img = o.add<Image>();
    img.setSprite(sprite);
    img.setRaycastTarget(false);
    o.add<CoverParent>(pixelSize);
    return img;
}

// Wrapping is off here; callers with running text turn it on for their label.
Text& label(World& w, const std::string& name, Object& parent, const std::string& text, const char* font, float size,
            Color color, glm::vec2 anchor, glm::vec2 offset, glm::vec2 box, TextAnchor align) {
    Text& t = node(w, name, parent, anchor, offset, box).add<Text>();
    t.setText(text);
    t.setFont(font);
    t.setFontSize(size);
    t.setColor(color);
    t.setAlignment(align);
    t.setWrap(false);
    return t;
}

// The shadow is created first, so it comes before the main text among the siblings, and sits
// `drop` units lower. TextShadow is given the main text as its source. The "Shadow" suffix
// matters: primaryButton finds the copy by it.
Text& shadowLabel(World& w, const std::string& name, Object& parent, const std::string& text, float size, Color shadow,
                  float drop, glm::vec2 anchor, glm::vec2 offset, glm::vec2 box) {
    Text& copy = label(w, name + "Shadow", parent, text, kBold, size, shadow, anchor, offset - glm::vec2(0, drop), box);
    Text& main = label(w, name, parent, text, kBold, size, Color::white(), anchor, offset, box);
    copy.object().add<TextShadow>().source = &main;
    return main;
}

Text& ribbonTitle(World& w, const std::string& name, Object& parent, const std::string& text, glm::vec2 anchor,
                  glm::vec2 offset, glm::vec2 box) {
    Text& main = shadowLabel(w, name, parent, text, 44, Color::white().withAlpha(0.45f), 3, anchor, offset, box);
    // shadowLabel makes its main text white, so the ink is set afterwards; here the pale copy is
    // the shadow.
    main.setColor(kInk);
    return main;
}

// A bar between two discs, without a sliced sprite. For 200 x 40 the middle runs from 20 to 180
// and the discs, 40 across, are centred on its ends. The width must be at least the height, or the
// middle's width turns negative. The discs' inner halves overlap the bar, which an opaque colour
// hides.
Object& pill(World& w, const std::string& name, Object& parent, Color color, glm::vec2 anchor, glm::vec2 offset,
             glm::vec2 size) {
    Object& o = node(w, name, parent, anchor, offset, size);
    const float h = size.y;
    Object& middle = w.createObject("Middle", &o);
    auto& r = middle.add<UIRect>();
    r.stretch();
    // On a stretched rectangle this is a difference from the parent's size: h less in width, the
    // same height.
    r.setSizeDelta({-h, 0});
    Image& fill = middle.add<Image>();
    fill.setColor(color);
    fill.setRaycastTarget(false);
    disc(w, "Left", o, color, {0.0f, 0.5f}, {h / 2, 0}, h).setRaycastTarget(false);
    disc(w, "Right", o, color, {1.0f, 0.5f}, {-h / 2, 0}, h).setRaycastTarget(false);
    return o;
}

// Leaves the raycast setting alone, so callers that want mere decoration turn it off themselves.
Image& disc(World& w, const std::string& name, Object& parent, Color color, glm::vec2 anchor, glm::vec2 offset,
            float diameter) {
    Image& img = image(w, name, parent, kDisc, anchor, offset, {diameter, diameter});
    img.setColor(color);
    return img;
}

Button& roundButton(World& w, const std::string& name, Object& parent, const char* colour, const std::string& icon,
                    glm::vec2 anchor, glm::vec2 offset, float scale) {
    // The colour is a name suffix: the normal and pressed sprites follow from it, while all
    // colours share one disabled sprite. The pivot counts from below, hence 120 - 52 = 68.
    const std::string base = std::string("ui/button_round") + colour;
    Object* face = nullptr;
    // 104 x 120; the face's centre is (52, 52) from the top-left corner.
    Button& b = spriteButton(w, name, parent, base, base + "_pressed", "ui/button_round_disabled", anchor, offset,
                             {104, 120}, {0.5f, 68.0f / 120.0f}, scale, face);
    if (!icon.empty()) image(w, "Icon", *face, icon, {0.5f, 0.5f}, {0, 0}, {51, 51}).setRaycastTarget(false);
    return b;
}

Button& primaryButton(World& w, const std::string& name, Object& parent, const char* colour, const std::string& icon,
                      const std::string& captionText, glm::vec2 anchor, glm::vec2 offset, float scale) {
    const std::string base = std::string("ui/button_primary") + colour;
    Object* face = nullptr;
    // 300 x 108; the face's centre is (150, 46) from the top-left corner.
    Button& b = spriteButton(w, name, parent, base, base + "_pressed", "ui/button_primary_disabled", anchor, offset,
                             {300, 108}, {0.5f, 62.0f / 108.0f}, scale, face);
    // With an icon at -72 the caption moves 24 to the right, so that the pair looks centred.
    const float textX = icon.empty() ? 0.0f : 24.0f;
    if (!icon.empty()) image(w, "Icon", *face, icon, {0.5f, 0.5f}, {-72, 0}, {45, 45}).setRaycastTarget(false);
    Text& caption = shadowLabel(w, "Caption", *face, captionText, 44, kInk.withAlpha(0.35f), 3, {0.5f, 0.5f},
                                {textX, 2}, {220, 60});
    // White reads on grape only (5.2:1); the light faces (mint, pink, yellow) carry ink, 4.7:1 and more.
    if (std::string_view(colour) != kGrapeButton) {
        // Text and shadow change together: ink letters get a pale shadow in place of the dark one.
        caption.setColor(kInk);
        if (Object* shadow = face->findChild("CaptionShadow"))
            shadow->get<Text>()->setColor(Color::white().withAlpha(0.4f));
    }
    return b;
}

// Relies on the names "Face" and "Caption" given above. Round and picture buttons have no caption,
// so the result is null for them and must be checked.
Text* caption(Button& b) {
    Object* c = b.object().findChild("Face/Caption");
    return c ? c->get<Text>() : nullptr;
}

Button& pictureButton(World& w, const std::string& name, Object& parent, const std::string& sprite, glm::vec2 anchor,
                      glm::vec2 offset, glm::vec2 size) {
    Object* face = nullptr;
    Button& b = spriteButton(w, name, parent, "", "", "", anchor, offset, size, {0.5f, 0.5f}, 1.0f, face);
    b.object().get<Image>()->setColor(Color::clear());  // the hit area; the picture moves on the face
    image(w, "Picture", *face, sprite, {0.5f, 0.5f}, {0, 0}, size).setRaycastTarget(false);
    return b;
}

// Buttons from this file already have the click; call this only for one assembled by hand, or the
// sound gets a second listener.
void clickSound(Button& b) { b.onClick().addPersistentListener(playClick); }

// Adds to the listeners and replaces none, so binding twice runs both actions. The action outlives
// the building function, so it must not capture that function's locals by reference.
void bind(Button& b, std::function<void()> action) { b.onClick().addPersistentListener(std::move(action)); }

// The root has no parent yet and the close button has only its click sound; placing the one and
// binding the other is left to the caller.
PopupFrame popupFrame(World& w, const std::string& name, const std::string& title, float startScale) {
    Object& root = w.createObject(name);
    auto& r = root.add<UIRect>();
    r.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    r.setSize({820, 580});
    // Set on the root, so title and close button scale along with the frame.
    root.transform().setLocalScale({startScale, startScale, 1.0f});
    root.add<Image>().setSprite("ui/popup_frame");
    ribbonTitle(w, "Title", root, title, {0.5f, 0.5f}, frame(410, 42), {560, 60});
    PopupFrame f;
    f.root = &root;
    f.close = &roundButton(w, "Close", root, kPink, "ui/icon_close", {0.5f, 0.5f}, frame(770, 88));
    return f;
}

void setSpriteBorders(World& w) {
    engine::SpriteLibrary& lib = engine::RenderSystem::of(w).sprites();
    // An empty library ends the call with no borders set and no later retry, so the sprites must
    // be there first.
    if (lib.empty()) return;
    lib.setBorder("ui/panel", {40, 50, 40, 40});
    // Half of the 64-unit height of the home counters, so each rounded end stays whole while the
    // middle stretches.
    lib.setBorder("ui/hud_pill", {32, 0, 32, 0});
}

}  // namespace content::look
