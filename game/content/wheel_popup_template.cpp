#include "game/content/wheel_popup_template.h"

#include <cmath>
#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/animation.h"
#include "engine/render/render_system.h"
#include "engine/render/renderers.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "game/content/look.h"
#include "game/kit/SceneButton.h"
#include "game/stage/AspectPoses.h"
#include "game/wheel/ArrowBeviour.h"
#include "game/wheel/LampsController.h"
#include "game/wheel/LampsPositions.h"
#include "game/wheel/PointerBehavior.h"
#include "game/wheel/Sector.h"
#include "game/wheel/SetTextPosition.h"
#include "game/wheel/SpinButtonLook.h"
#include "game/wheel/WheelBackKey.h"
#include "game/wheel/WheelController.h"
#include "game/wheel/WinLightSector.h"
#include "game/wheel/WinText.h"

namespace content {
namespace {

using engine::Color;
using engine::Object;
using engine::World;

constexpr const char* kWinEffect = "Popups/SpinWheel_WinEffect";

// Layout, in canvas units from the screen centre (y up), at the 1280 x 720 reference.
constexpr glm::vec2 kWheelCentre{-200, -12};
constexpr float kWheelSize = 0.8f;    // the wheel's pictures at 80 %: a 576-pixel rim
constexpr float kOuterScale = 0.15f;  // the wheel frame's scale once the open animation is over
constexpr glm::vec2 kPanelCentre{330, -10};
constexpr glm::vec2 kPanelSize{460, 540};
// On a screen higher than wide (the popup canvas is then 900 units wide) the wheel goes above the
// panel, both larger.
constexpr glm::vec2 kPortraitWheelCentre{0, 253};
constexpr float kPortraitWheelScale = 1.125f;
constexpr glm::vec2 kPortraitPanelCentre{0, -366};
constexpr float kPortraitPanelScale = 1.055f;
constexpr int kLampCount = 16;

// Drawing order above the popup canvas (order 100), back to front.
enum Order : int {
    kWedges = 110,
    kGlow,
    kSectorShadow,
    kSectorText,
    kRim,
    kLampOff,
    kLampOn,  // the lit copies: one above the unlit lamp
    kHub,
    kPointer,
    kButtons = 120,
    kFaceShadow,
    kFace,
    kArrow,
};

// Wedge pictures, and the wheel pictures' pivots (their centres as STYLE.md gives them).
std::string wedgeSprite(int colour) { return "wheel/wheel_sector_" + std::to_string(colour); }

void setPivots(World& w) {
    auto& lib = engine::RenderSystem::of(w).sprites();
    for (int c = 0; c < 4; ++c) lib.setPivot(wedgeSprite(c), {0.5f, 0.0f});
    lib.setPivot("wheel/wheel_sector", {0.5f, 0.0f});
    lib.setPivot("wheel/wheel_rim", {0.5f, 370.0f / 730.0f});
    lib.setPivot("wheel/pointer", {0.5f, 84.0f / 116.0f});
    lib.setPivot("wheel/wheel_center", {0.5f, 81.0f / 156.0f});
}

Object& child(World& w, const std::string& name, Object& parent, glm::vec2 at, glm::vec3 scale = glm::vec3(1.0f)) {
    Object& o = w.createObject(name, &parent);
    o.transform().setLocalPosition({at, 0.0f});
    o.transform().setLocalScale(scale);
    return o;
}

engine::SpriteRenderer& sprite(Object& o, const std::string& name, int order, Color color = Color::white()) {
    auto& r = o.add<engine::SpriteRenderer>();
    r.setSprite(name);
    r.setSortingOrder(order);
    r.setColor(color);
    return r;
}

// A world text; its line is `pixels` high where its object is drawn at 100 pixels a unit.
engine::WorldText& text(Object& o, const std::string& s, float pixels, Color color, int order,
                        const char* font = look::kBold) {
    auto& t = o.add<engine::WorldText>();
    t.setText(s);
    t.setFont(font);
    t.setFontSize(int(pixels));
    t.setColor(color);
    o.add<engine::MeshRenderer>().setSortingOrder(order);
    return t;
}

// A caption on a button face, a faint copy 3 pixels below: white on grape; Ink on the light
// faces (white reads at 1.5:1 on yellow, Ink at 8:1).
void caption(World& w, Object& face, const std::string& s, glm::vec2 at, float pixels, bool lightFace) {
    text(child(w, "Shadow", face, at - glm::vec2(0.0f, 0.03f)), s, pixels,
         lightFace ? Color::white().withAlpha(0.45f) : look::kInk.withAlpha(0.35f), kFaceShadow);
    text(child(w, "Caption", face, at), s, pixels, lightFace ? look::kInk : Color::white(), kFace);
}

struct SpriteButton {
    Zemko::SceneButton* button;
    Object* face;
};

// A scene button in the style's sprites: `sprite` 100 pixels a unit once its parent and its own
// end scale are applied; the face (icon, caption) sits `faceLift` units above the picture's centre.
SpriteButton sceneButton(World& w, const std::string& name, Object& parent, glm::vec2 at, const std::string& sprite_,
                         const std::string& disabled, glm::vec2 faceSize, float faceLift) {
    Object& o = child(w, name, parent, at, glm::vec3(0.0f));  // grown in by the open animation
    sprite(o, sprite_, kButtons);
    auto& collider = o.add<engine::BoxCollider>(faceSize);
    collider.setOffset({0.0f, faceLift});
    auto& b = o.add<Zemko::SceneButton>();
    b.normalSprite = sprite_;
    b.pressedSprite = sprite_ + "_pressed";
    Object& face = child(w, "Face", o, {0.0f, faceLift});
    auto& look = o.add<ZemkoFW::SpinButtonLook>();
    look.button = &b;
    look.disabledSprite = disabled;
    look.face = &face;
    return {&b, &face};
}

// The pointer's flap: pushed aside by each peg and back, one tick per sector passing at 60 frames
// a second (the wheel plays it at its turning speed in degrees a frame).
std::shared_ptr<const engine::AnimatorController> flapController() {
    engine::AnimationClip clip;
    clip.name = "Flap";
    clip.length = 0.75f;
    engine::AnimationTrack track;
    track.rotations = {{0.0f, {0, 0, 0}}, {0.12f, {0, 0, -18}}, {0.75f, {0, 0, 0}}};
    clip.tracks.push_back(track);
    clip.events.push_back({0.0f, "Hithandler"});
    auto c = std::make_shared<engine::AnimatorController>("Pointer");
    c->addClip(std::move(clip));
    c->addState("Flap", "Flap");
    return c;
}

Object& buildWinEffect(World& w) {
    // Over the sector under the pointer: a white glow on the wedge and the sector's text pulsing.
    Object& root = w.createObject("WinEffect");
    sprite(root, "wheel/wheel_sector", kGlow, Color::white().withAlpha(0.6f));
    root.add<WinLightSector>();
    WinText& t = w.createObject("WinText", &root).add<WinText>();
    t.winFont = look::kBold;
    return root;
}

Object& buildPopup(World& w) {
    const bool soundOn = w.prefs().getInt("IsSoundOn") == 1;
    Object& root = w.createObject("SpinWheel_Popup");
    auto& rect = root.add<engine::UIRect>();
    rect.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.setSize({1280, 720});
    auto& wheel = root.add<ZemkoFW::WheelController>();
    root.add<engine::AudioSource>().setMute(!soundOn);
    root.add<ZemkoFW::WheelBackKey>().wheel = &wheel;
    engine::Ref<ZemkoFW::WheelController> wheelRef(&wheel);

    // The panel on the right: title, hint, and behind the countdown and the buttons.
    Object& panel = look::node(w, "Panel", root, {0.5f, 0.5f}, kPanelCentre, kPanelSize);
    engine::Image& panelImage = panel.add<engine::Image>();
    panelImage.setSprite("ui/panel");
    panelImage.setType(engine::ImageType::Sliced);
    // No ribbon here: on the cream panel the title is Pink Deep (5.9:1) over a Candy Pink copy.
    look::shadowLabel(w, "Title", panel, "DAILY SPIN", 44, look::kCandyPink.withAlpha(0.6f), 3, {0.5f, 1.0f}, {0, -58},
                      {380, 60})
        .setColor(look::kPinkDeep);
    engine::Text& hint = look::label(w, "Hint", panel, "One free spin every day,\ntwo more for watching a video.",
                                     look::kRegular, 24, look::kInkSoft, {0.5f, 0.0f}, {0, 62}, {400, 70});
    hint.setWrap(true);

    // The wheel: frame (grown in by the open animation), body at 100 pixels a unit times kWheelSize.
    const std::vector<WheelPrize>& prizes = wheelPrizes();
    const int n = int(prizes.size());
    auto& poses = root.add<AspectPoses>();
    Object& wheelHolder = child(w, "WheelHolder", root, kWheelCentre);
    poses.add(wheelHolder, {kWheelCentre, 1.0f}, {kPortraitWheelCentre, kPortraitWheelScale});
    // Things on the panel keep their place on it in both layouts.
    auto onPanel = [&](Object& o, glm::vec2 offset) {
        poses.add(o, {kPanelCentre + offset, 1.0f},
                  {kPortraitPanelCentre + offset * kPortraitPanelScale, kPortraitPanelScale});
    };
    onPanel(panel, {0, 0});
    Object& outer = child(w, "Wheel", wheelHolder, {0, 0}, glm::vec3(kOuterScale));
    Object& body = child(w, "Body", outer, {0, 0}, glm::vec3(100.0f * kWheelSize / kOuterScale));
    Object& reel = child(w, "Reel", body, {0, 0});
    // The 45-degree wedge picture, narrowed or widened to the sector angle.
    const float wedgeWidth = std::tan(3.14159265f / float(n)) / std::tan(3.14159265f / 8.0f);
    for (int i = 0; i < n; ++i) {
        Object& wedge = child(w, "Wedge" + std::to_string(i), reel, {0, 0}, {wedgeWidth, 1.0f, 1.0f});
        wedge.transform().setLocalEulerAngles({0, 0, -360.0f / float(n) * float(i)});
        sprite(wedge, wedgeSprite(wheelSectorColour(i)), kWedges);
    }
    for (int i = 0; i < n; ++i) {
        Object& s = child(w, "Sector" + std::to_string(i), reel, {0, 0});
        const std::string coins = ZemkoFW::Sector::Grouped(prizes[size_t(i)].coins);
        text(s, coins, 40, Color::white(), kSectorText);
        // An Ink outline, copies all round: white alone reads at 1.8 to 3.6:1 on the wedges.
        for (int k = 0; k < 8; ++k) {
            const float a = 3.14159265f / 4.0f * float(k);
            text(child(w, "Outline", s, 0.03f * glm::vec2(std::cos(a), std::sin(a))), coins, 40, look::kInk,
                 kSectorShadow);
        }
        auto& sector = s.add<ZemkoFW::Sector>();
        sector.Coins(prizes[size_t(i)].coins);
        sector.bigWin = prizes[size_t(i)].bigWin;
        sector.hitSound = {prizes[size_t(i)].bigWin ? "big_win" : "win"};
    }
    Object& effects = child(w, "WinEffects", body, {0, 0});
    sprite(child(w, "Rim", body, {0, 0}), "wheel/wheel_rim", kRim);
    Object& lampRing = child(w, "Lamps", body, {0, 0});
    auto& lamps = lampRing.add<ZemkoFW::LampsController>();
    lamps.lampOn = "wheel/lamp_on";
    for (int i = 0; i < kLampCount; ++i)
        sprite(child(w, "Lamp" + std::to_string(i), lampRing, {0, 0}), "wheel/lamp_off", kLampOff);
    sprite(child(w, "Hub", body, {0, 0}), "wheel/wheel_center", kHub);
    Object& pointer = child(w, "Pointer", body, {0.0f, 3.62f});
    sprite(pointer, "wheel/pointer", kPointer);
    pointer.add<engine::AudioSource>().setMute(!soundOn);
    auto& tick = pointer.add<ZemkoFW::PointerBehavior>();
    tick.pointerHit = {"spin_tick"};
    auto& flap = pointer.add<engine::Animator>();
    flap.setController(flapController());
    flap.setEnabled(false);  // flaps only while the reel turns
    flap.onEvent("Hithandler", [t = engine::Ref<ZemkoFW::PointerBehavior>(&tick)] {
        if (ZemkoFW::PointerBehavior* p = t.get()) p->Hithandler();
    });
    // Texts and lamps on their circles, laid out while the frame has its end scale (world units
    // are canvas units here: the copy is not yet on the canvas).
    auto& texts = reel.add<ZemkoFW::SetTextPosition>();
    texts.dist = 188.0f * kWheelSize;
    texts.SetPostion();
    auto& lampLayout = lampRing.add<ZemkoFW::LampsPositions>();
    lampLayout.dist = 323.0f * kWheelSize;
    lampLayout.SetPostion();
    outer.transform().setLocalScale(glm::vec3(0.0f));

    // The buttons: at their end scales (0.4, 0.36) they are drawn at 100 pixels a unit.
    Object& buttons = child(w, "Buttons", root, kPanelCentre + glm::vec2(0, 4), {250.0f, 250.0f / 0.9f, 1.0f});
    onPanel(buttons, {0, 4});
    SpriteButton freeSpin = sceneButton(w, "FreeSpin", buttons, {0, 0}, "ui/button_primary_yellow",
                                        "ui/button_primary_disabled", {3.0f, 0.92f}, 0.08f);
    caption(w, *freeSpin.face, "FREE SPIN", {0, 0}, 42, true);
    SpriteButton adSpin = sceneButton(w, "AdSpin", buttons, {0, -122.0f / (250.0f / 0.9f)}, "ui/button_primary_grape",
                                      "ui/button_primary_disabled", {3.0f, 0.92f}, 0.08f);
    sprite(child(w, "Icon", *adSpin.face, {-0.78f, 0.0f}, glm::vec3(0.7f)), "ui/icon_video", kFace);
    caption(w, *adSpin.face, "+1 SPIN", {0.3f, 0}, 40, false);
    const glm::vec2 closeAt(kPanelSize.x / 2 - 30, kPanelSize.y / 2 - 30);
    Object& closeHolder = child(w, "CloseHolder", root, kPanelCentre + closeAt, glm::vec3(250.0f));
    onPanel(closeHolder, closeAt);
    SpriteButton close =
        sceneButton(w, "Close", closeHolder, {0, 0}, "ui/button_round_pink", "", {1.04f, 1.04f}, 0.08f);
    sprite(child(w, "Icon", *close.face, {0, 0}, glm::vec3(0.8f)), "ui/icon_close", kFace);
    freeSpin.button->clickEvent.addPersistentListener([wheelRef] {
        if (auto* c = wheelRef.get()) c->StartSpin();
    });
    adSpin.button->clickEvent.addPersistentListener([wheelRef] {
        if (auto* c = wheelRef.get()) c->ShowVideoAds();
    });
    close.button->clickEvent.addPersistentListener([wheelRef] {
        if (auto* c = wheelRef.get()) c->OnClickClose();
    });

    // The countdown to the next free spin, hidden until the free spin is used.
    Object& countdownHolder =
        child(w, "CountdownHolder", root, kPanelCentre + glm::vec2(0, 104), glm::vec3(100.0f / 1.6f));
    onPanel(countdownHolder, {0, 104});
    Object& countdown = child(w, "Countdown", countdownHolder, {0, 0}, glm::vec3(0.0f));
    engine::WorldText& countdownText = text(countdown, "00:00:00", 46, look::kInk, kFace);
    text(child(w, "Caption", countdown, {0.0f, 0.44f}), "NEXT FREE SPIN IN", 22, look::kInkSoft, kFace, look::kRegular);
    countdown.setActive(false);

    // The blinking arrow points at the free spin.
    Object& arrowHolder = child(w, "ArrowHolder", root, kPanelCentre + glm::vec2(128, 86), glm::vec3(100.0f));
    onPanel(arrowHolder, {128, 86});
    Object& arrow = child(w, "Arrow", arrowHolder, {0, 0}, glm::vec3(0.6f));
    sprite(arrow, "wheel/arrow", kArrow, Color::clear());
    auto& arrowBlink = arrow.add<ZemkoFW::ArrowBeviour>();

    wheel.Reel = &reel;
    wheel.pointerAnimator = &flap;
    wheel.lampsController = &lamps;
    wheel.spinButton = freeSpin.button;
    wheel.adsButton = adSpin.button;
    wheel.closeButton = close.button;
    wheel.arrowBeviour = &arrowBlink;
    wheel.winSectorPrefab = w.findTemplate(kWinEffect);
    wheel.winSectorParent = &effects;
    wheel.outer = &outer;
    wheel.countdownText = &countdownText;
    wheel.spinSound = {"spin_loop"};
    wheel.inRotTime = 0.3f;
    wheel.inRotAngle = 8.0f;
    wheel.mainRotTime = 4.2f;
    wheel.mainRotEase = Zemko::EaseAnim::EaseOutQuart;
    wheel.outRotTime = 0.35f;
    wheel.outRotAngle = 4.0f;
    wheel.spinSpeedMultiplier = 4;
    return root;
}

}  // namespace

const std::vector<WheelPrize>& wheelPrizes() {
    static const std::vector<WheelPrize> prizes{
        {50}, {100}, {25}, {250}, {75}, {500, true}, {150}, {1000, true},
    };
    return prizes;
}

int wheelSectorColour(int i) { return i % 4; }

std::vector<std::string> wheelPrizeFaults(const std::vector<WheelPrize>& prizes) {
    std::vector<std::string> faults;
    const int n = int(prizes.size());
    if (n < 8 || n > 12) faults.push_back("The wheel has " + std::to_string(n) + " sectors; it takes 8 to 12.");
    int big = 0, topSmall = 0, lowBig = -1;
    for (int i = 0; i < n; ++i) {
        const WheelPrize& p = prizes[size_t(i)];
        if (p.coins <= 0) faults.push_back("Sector " + std::to_string(i) + " is worth nothing.");
        if (p.bigWin) {
            ++big;
            lowBig = lowBig < 0 ? p.coins : std::min(lowBig, p.coins);
            if (prizes[size_t((i + 1) % n)].bigWin && n > 1)
                faults.push_back("The big wins of sectors " + std::to_string(i) + " and " +
                                 std::to_string((i + 1) % n) + " sit side by side.");
        } else {
            topSmall = std::max(topSmall, p.coins);
        }
    }
    if (big < 1 || big > 2)
        faults.push_back("The wheel has " + std::to_string(big) + " big wins; it takes one or two.");
    if (big > 0 && lowBig <= topSmall)
        faults.push_back("A big win of " + std::to_string(lowBig) + " coins is worth no more than a plain sector (" +
                         std::to_string(topSmall) + ").");
    for (int i = 0; i < n && n > 1; ++i)
        if (wheelSectorColour(i) == wheelSectorColour((i + 1) % n))
            faults.push_back("Sectors " + std::to_string(i) + " and " + std::to_string((i + 1) % n) +
                             " have the same colour.");
    return faults;
}

void installWheelPopup(World& world) {
    setPivots(world);
    world.registerTemplate(kWinEffect, buildWinEffect);
    world.registerTemplate(kSpinWheelPopup, buildPopup);
}

}  // namespace content
