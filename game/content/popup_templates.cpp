#include "game/content/popup_templates.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/animation.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/ui/pager.h"
#include "engine/ui/rect.h"
#include "game/frontend/CharacterSelectionPopup.h"
#include "game/frontend/PopupType.h"
#include "game/frontend/SettingPopup.h"
#include "game/frontend/SoundManager.h"
#include "game/progress/SelectPlayerOnClick.h"
#include "game/progress/game_data.h"

namespace content {

using engine::Button;
using engine::Color;
using engine::Image;
using engine::Object;
using engine::Text;
using engine::TextAnchor;
using engine::UIRect;
using engine::World;

namespace {

constexpr const char* kRunnerNames[kRunnerCount] = {"Puff",   "Rosy",  "Minty", "Sunny", "Lilac",
                                                    "Toasty", "Cocoa", "Sky",   "Lime",  "Coral"};
constexpr float kReferenceWidth = 1280.0f;
constexpr float kReferenceHeight = 720.0f;
constexpr float kPressDrop = 6.0f;     // a held button's face moves down this far
constexpr float kDisabledFace = 0.8f;  // icons and captions of a disabled button
constexpr const char* kDisc = "transition/reveal_mask";

// Keeps a canvas at min(w / 1280, h / 720): the height decides on screens wider than 16:9.
class FitToScreen : public engine::Behaviour {
protected:
    void awake() override { fit(); }
    void update() override { fit(); }

private:
    void fit() {
        engine::Canvas* c = object().get<engine::Canvas>();
        if (!c) return;
        const engine::Screen& s = engine::RenderSystem::of(world()).screen();
        const bool wide = float(s.width) * kReferenceHeight > float(s.height) * kReferenceWidth;
        c->setMatchWidthOrHeight(wide ? 1.0f : 0.0f);
    }
};

// Sizes its picture to cover the parent's rectangle, keeping the picture's proportions.
class CoverParent : public engine::Behaviour {
public:
    explicit CoverParent(glm::vec2 pixelSize) : pixels_(pixelSize) {}

protected:
    void awake() override { fit(); }
    void update() override { fit(); }

private:
    void fit() {
        UIRect* r = object().get<UIRect>();
        if (!r || pixels_.x <= 0 || pixels_.y <= 0) return;
        const engine::Rect p = r->parentRect();
        const float k = std::max(p.size.x / pixels_.x, p.size.y / pixels_.y);
        const glm::vec2 want = pixels_ * k;
        if (glm::any(glm::greaterThan(glm::abs(want - r->size()), glm::vec2(0.01f)))) r->setSize(want);
    }
    glm::vec2 pixels_;
};

// The feel of a sprite button: the face (icon, caption) follows the pressed sprite down, and is
// dimmed while the button cannot be pressed.
class ButtonFace : public engine::Behaviour {
public:
    engine::Ref<engine::Selectable> button;
    engine::Ref<UIRect> face;

protected:
    void update() override {
        engine::Selectable* b = button.get();
        UIRect* f = face.get();
        if (!b || !f) return;
        const bool interactable = b->isInteractable();
        const glm::vec2 at{0.0f, b->isHeld() && interactable ? -kPressDrop : 0.0f};
        if (f->anchoredPosition() != at) f->setAnchoredPosition(at);
        const float alpha = interactable ? 1.0f : kDisabledFace;
        if (alpha == shownAlpha_) return;
        shownAlpha_ = alpha;
        std::vector<engine::Graphic*> graphics;
        f->object().getAllInChildren(graphics, true);
        for (engine::Graphic* g : graphics) g->setTint(Color::white().withAlpha(alpha));
    }

private:
    float shownAlpha_ = 1.0f;
};

// Keeps a label's shadow copy saying what the label says (captions that code rewrites).
class TextShadow : public engine::Behaviour {
public:
    engine::Ref<Text> source;

protected:
    void update() override {
        const Text* from = source.get();
        Text* own = object().get<Text>();
        if (from && own && own->text() != from->text()) own->setText(from->text());
    }
};

// The price strip of a runner's card: the coin and price while the runner is locked (the coin is
// the runner button's own), "OWNED" or "SELECTED" once it is owned; the chosen runner's card is
// the selected card.
class RunnerCardStatus : public engine::Behaviour {
public:
    int runner = 0;
    engine::Ref<Image> card;
    engine::Ref<Image> coin;
    engine::Ref<Text> price;
    engine::Ref<Text> state;

protected:
    void update() override {
        if (!GameData::gameInfo) return;
        const GameData& record = *GameData::gameInfo;
        const bool locked = coin && coin->enabled();
        const bool chosen = !locked && record.savedSelectedPlayer() == runner;
        if (Text* p = price.get()) {
            if (p->enabled() != locked) p->setEnabled(locked);
            const int cost = record.GetPlayeraAvaterIndexPrice(runner);
            p->setText(cost == 0 ? "FREE" : groupedNumber(cost));
        }
        if (Text* s = state.get()) {
            if (s->enabled() == locked) s->setEnabled(!locked);
            s->setText(chosen ? "SELECTED" : "OWNED");
        }
        if (Image* c = card.get()) {
            const char* want = chosen ? "ui/card_selected" : "ui/card";
            if (c->sprite() != want) c->setSprite(want);
        }
    }
};

// Marks the preview of the pager's current page.
class PreviewMarks : public engine::Behaviour {
public:
    engine::Ref<engine::Pager> pager;
    std::vector<engine::Ref<Image>> dots;

protected:
    void update() override {
        const engine::Pager* p = pager.get();
        if (!p) return;
        for (size_t i = 0; i < dots.size(); ++i)
            if (Image* d = dots[i].get()) {
                const char* want = int(i) + 1 == p->currentPage() ? "ui/dot_on" : "ui/dot_off";
                if (d->sprite() != want) d->setSprite(want);
            }
    }
};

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
    Object& o = look::node(w, name, parent, anchor, offset, size, pivot);
    o.transform().setLocalScale({scale, scale, 1.0f});
    o.add<Image>().setSprite(sprite);
    Button& b = o.add<Button>();
    if (!pressed.empty() || !disabled.empty()) {
        b.setTransition(engine::Transition::SpriteSwap);
        b.spriteState().pressed = pressed;
        b.spriteState().disabled = disabled;
    } else {
        b.setTransition(engine::Transition::None);
    }
    Object& face = look::node(w, "Face", o, pivot, {0, 0}, {0, 0});
    auto& feel = o.add<ButtonFace>();
    feel.button = &b;
    feel.face = face.get<UIRect>();
    look::clickSound(b);
    faceOut = &face;
    return b;
}

// --- the settings popup ---------------------------------------------------------------------

struct SwitchRow {
    const char* name;
    const char* caption;
    const char* icon;
};

Object& buildSettings(World& w) {
    look::PopupFrame f = look::popupFrame(w, "Settings_Popup", "SETTINGS", 0.6f);
    Object& root = *f.root;
    SettingPopup& popup = root.add<SettingPopup>();
    look::bind(*f.close, [p = engine::Ref<SettingPopup>(&popup)] {
        if (SettingPopup* s = p.get()) s->OnClickClose();
    });

    const std::array<SwitchRow, 3> rows{{{"Music", "Music", "ui/icon_music"},
                                         {"Sound", "Sound", "ui/icon_sound"},
                                         {"Vibration", "Vibration", "ui/icon_vibration"}}};
    std::array<engine::Toggle*, 3> toggles{};
    for (size_t i = 0; i < rows.size(); ++i) {
        const float y = 174.0f + 82.0f * float(i);
        Object& row = look::pill(w, std::string(rows[i].name) + "Row", root, look::kCreamShade, {0.5f, 0.5f},
                                 look::frame(410, y), {624, 76});
        look::disc(w, "IconBack", row, look::kGrape, {0.0f, 0.5f}, {42, 0}, 60);
        look::image(w, "Icon", row, rows[i].icon, {0.0f, 0.5f}, {42, 0}, {42, 42}).setRaycastTarget(false);
        look::label(w, "Label", row, rows[i].caption, look::kBold, 34, look::kInk, {0.0f, 0.5f}, {240, 2}, {300, 50},
                    TextAnchor::MiddleLeft);
        Object& t = look::node(w, std::string(rows[i].name) + "Toggle", row, {1.0f, 0.5f}, {-84, 0}, {128, 72});
        Image& picture = t.add<Image>();
        picture.setSprite("ui/toggle_on");
        engine::Toggle& toggle = t.add<engine::Toggle>();
        toggle.setTransition(engine::Transition::None);
        toggle.setTargetGraphic(&picture);
        toggles[i] = &toggle;
    }
    popup.musicToggle = toggles[0];
    popup.soundToggle = toggles[1];
    popup.vibrationToggle = toggles[2];
    popup.musicToggleOnSprite = popup.soundToggleOnSprite = popup.vibrationToggleOnSprite = "ui/toggle_on";
    popup.musicToggleOffSprite = popup.soundToggleOffSprite = popup.vibrationToggleOffSprite = "ui/toggle_off";

    popup.btnFacebook = &look::roundButton(w, "Facebook", root, look::kGrapeButton, "ui/icon_facebook", {0.5f, 0.5f},
                                           look::frame(236, 444), 0.85f);
    popup.btnYoutube = &look::roundButton(w, "YouTube", root, look::kPink, "ui/icon_youtube", {0.5f, 0.5f},
                                          look::frame(352, 444), 0.85f);
    popup.btnLeaderBoard = &look::roundButton(w, "LeaderBoard", root, look::kYellow, "ui/icon_leaderboard",
                                              {0.5f, 0.5f}, look::frame(468, 444), 0.85f);
    popup.btnRateUs =
        &look::roundButton(w, "RateUs", root, look::kMint, "ui/icon_store", {0.5f, 0.5f}, look::frame(584, 444), 0.85f);
    popup.buildVersionTxt = &look::label(w, "Version", root, "Version : ", look::kRegular, 22, look::kInkSoft,
                                         {0.5f, 0.5f}, look::frame(410, 526), {400, 30});
    return root;
}

// --- the character selection popup ----------------------------------------------------------

// One page: the runner's card (its name, the runner, the price strip, the lock) and its button.
engine::UIRect& runnerPage(World& w, Object& pager, int runner) {
    Object& page = w.createObject("Page" + std::to_string(runner + 1), &pager);
    UIRect& r = page.add<UIRect>();
    r.stretch();

    // The card keeps its own pixel coordinates (240 x 300, top-left origin) at a smaller size.
    constexpr float kCardScale = 0.85f;
    Object& cardObject = look::node(w, "Card", page, {0.5f, 1.0f}, {0, -4 - 150 * kCardScale}, {240, 300});
    cardObject.transform().setLocalScale({kCardScale, kCardScale, 1.0f});
    Image& card = cardObject.add<Image>();
    card.setSprite("ui/card");
    card.setRaycastTarget(false);
    auto at = [](float x, float y) { return glm::vec2(x - 120.0f, 150.0f - y); };
    look::label(w, "Name", cardObject, runnerName(runner), look::kBold, 32, look::kInk, {0.5f, 0.5f}, at(120, 34),
                {220, 44});
    look::image(w, "Runner", cardObject, "run/runner_" + std::to_string(runner) + "_idle_0", {0.5f, 0.5f}, at(120, 132),
                {120, 136})
        .setRaycastTarget(false);
    Object& lock = look::node(w, "Lock", cardObject, {0.5f, 0.5f}, at(198, 86), {52, 52});
    look::disc(w, "Back", lock, look::kInk.withAlpha(0.8f), {0.5f, 0.5f}, {0, 0}, 52).setRaycastTarget(false);
    look::image(w, "Icon", lock, "ui/icon_lock", {0.5f, 0.5f}, {0, 1}, {36, 36}).setRaycastTarget(false);
    Image& coin = look::image(w, "Coin", cardObject, "ui/coin", {0.5f, 0.5f}, at(78, 252), {34, 34});
    coin.setRaycastTarget(false);
    Text& price = look::label(w, "Price", cardObject, "", look::kBold, 30, look::kInk, {0.5f, 0.5f}, at(154, 253),
                              {110, 40}, TextAnchor::MiddleLeft);
    Text& state =
        look::label(w, "State", cardObject, "", look::kBold, 26, look::kInk, {0.5f, 0.5f}, at(120, 253), {200, 40});
    auto& status = cardObject.add<RunnerCardStatus>();
    status.runner = runner;
    status.card = &card;
    status.coin = &coin;
    status.price = &price;
    status.state = &state;

    Button& button = look::primaryButton(w, "Button", page, look::kMint, "", "Select", {0.5f, 0.0f}, {0, 34}, 0.55f);
    auto& select = button.object().add<SelectPlayerOnClick>();
    select.buttonID = runner;
    select.money = &coin;
    select.lockIcon = &lock;
    select.selectedPlayerButtonText = look::caption(button);
    select.button = &button;
    return r;
}

Object& buildCharacterSelection(World& w) {
    look::PopupFrame f = look::popupFrame(w, "CharacterSelection_Popup", "CHARACTERS", 0.6f);
    Object& root = *f.root;
    CharacterSelectionPopup& popup = root.add<CharacterSelectionPopup>();
    popup.btnClose = f.close;

    // The showcase: a stage on the left, the model standing on it.
    look::disc(w, "Stage", root, look::kCreamShade, {0.5f, 0.5f}, look::frame(198, 432), 1.0f)
        .object()
        .get<UIRect>()
        ->setSize({230, 46});
    Object& holder = look::node(w, "ShowcaseHolder", root, {0.5f, 0.5f}, look::frame(198.5f, 398.7f), {0, 0});
    popup.characterParent = &holder;
    for (int i = 0; i < kRunnerCount; ++i) popup.showcaseCharacter.push_back(w.findTemplate(showcaseTemplatePath(i)));

    // The pages, one per runner, in a masked viewport on the right.
    Object& viewport = look::node(w, "Pages", root, {0.5f, 0.5f}, look::frame(557, 284), {414, 336});
    viewport.add<Image>().setColor(Color::white());
    viewport.add<engine::Mask>().setShowMaskGraphic(false);
    engine::Pager& pager = viewport.add<engine::Pager>();
    for (int i = 0; i < kRunnerCount; ++i) pager.pages.push_back(&runnerPage(w, viewport, i));
    popup.pagedRect = &pager;

    // Arrows step through the pages; the showcase follows the page however it changed.
    Button& previous = look::roundButton(w, "Previous", root, look::kGrapeButton, "ui/icon_back", {0.5f, 0.5f},
                                         look::frame(384, 252), 0.5f);
    Button& next = look::roundButton(w, "Next", root, look::kGrapeButton, "ui/icon_next", {0.5f, 0.5f},
                                     look::frame(730, 252), 0.5f);
    engine::Ref<engine::Pager> pagerRef(&pager);
    look::bind(previous, [pagerRef] {
        if (engine::Pager* p = pagerRef.get()) p->previousPage();
    });
    look::bind(next, [pagerRef] {
        if (engine::Pager* p = pagerRef.get()) p->nextPage();
    });
    pager.pageChanged().add([p = engine::Ref<CharacterSelectionPopup>(&popup)](int page) {
        if (CharacterSelectionPopup* s = p.get()) s->ShowCaseCharacter(page - 1);
    });

    // The previews: every runner small, the current page's marked with a dot.
    auto& marks = root.add<PreviewMarks>();
    marks.pager = &pager;
    for (int i = 0; i < kRunnerCount; ++i) {
        const float x = 410.0f + (float(i) - 4.5f) * 66.0f;
        Object& preview =
            look::node(w, "Preview" + std::to_string(i + 1), root, {0.5f, 0.5f}, look::frame(x, 490), {60, 60});
        Image& back = preview.add<Image>();
        back.setSprite(kDisc);
        back.setColor(look::kCreamShade);
        Button& b = preview.add<Button>();
        look::clickSound(b);
        look::image(w, "Runner", preview, "run/runner_" + std::to_string(i) + "_idle_0", {0.5f, 0.5f}, {0, 2}, {42, 48})
            .setRaycastTarget(false);
        Image& dot = look::image(w, "Dot", preview, "ui/dot_off", {0.5f, 0.0f}, {0, -12}, {14, 14});
        dot.setRaycastTarget(false);
        marks.dots.push_back(&dot);
        pager.previews.push_back(&b);
    }
    return root;
}

// --- the showcase models --------------------------------------------------------------------

std::shared_ptr<const engine::AnimatorController> idleController() {
    engine::AnimationClip clip;
    clip.name = "Idle";
    clip.loop = true;
    clip.length = 2.0f;
    engine::AnimationTrack body;
    body.path = "Body";
    for (int i = 0; i < 4; ++i)
        body.sprites.push_back({0.5f * float(i), "run/runner_{skin}_idle_" + std::to_string(i % 2)});
    // A slow breath over the two idle frames.
    body.scales = {{0.0f, {1.0f, 1.0f, 1.0f}}, {1.0f, {0.985f, 1.03f, 1.0f}}, {2.0f, {1.0f, 1.0f, 1.0f}}};
    clip.tracks.push_back(std::move(body));
    auto c = std::make_shared<engine::AnimatorController>("Showcase");
    c->addClip(std::move(clip));
    c->addState("Idle", "Idle");
    return c;
}

Object& buildShowcase(World& w, int runner, const std::shared_ptr<const engine::AnimatorController>& idle) {
    // The model's origin is the runner's feet.
    Object& root = w.createObject("Showcase_" + std::to_string(runner));
    look::disc(w, "Shadow", root, look::kInk.withAlpha(0.2f), {0.5f, 0.5f}, {0, 0}, 1.0f)
        .object()
        .get<UIRect>()
        ->setSize({150, 26});
    Object& body = look::node(w, "Body", root, {0.5f, 0.5f}, {0, 0}, {240, 272}, {0.5f, 0.0f});
    Image& picture = body.add<Image>();
    picture.setSprite("run/runner_" + std::to_string(runner) + "_idle_0");
    picture.setRaycastTarget(false);
    auto& animator = root.add<engine::Animator>();
    animator.setController(idle);
    animator.setSkin(std::to_string(runner));
    return root;
}

}  // namespace

std::string showcaseTemplatePath(int runner) { return "Popups/Showcase/Runner_" + std::to_string(runner); }

const char* runnerName(int runner) { return runner >= 0 && runner < kRunnerCount ? kRunnerNames[runner] : "?"; }

std::string groupedNumber(long long value) {
    const bool negative = value < 0;
    std::string digits = std::to_string(negative ? -value : value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

void installPopups(World& world) {
    look::setSpriteBorders(world);
    auto idle = idleController();
    for (int i = 0; i < kRunnerCount; ++i)
        world.registerTemplate(showcaseTemplatePath(i),
                               [i, idle](World& w) -> Object& { return buildShowcase(w, i, idle); });
    world.registerTemplate(popupTemplatePath(PopupType::SETTING), buildSettings);
    world.registerTemplate(popupTemplatePath(PopupType::PLAYER_SELECTION), buildCharacterSelection);
}

// --- building blocks ------------------------------------------------------------------------

namespace look {

engine::Camera& mainCamera(World& w, Color background) {
    Object& o = w.createObject("Main Camera");
    o.setTag("MainCamera");
    o.transform().setPosition({0, 0, -10});
    auto& camera = o.add<engine::Camera>();
    camera.setOrthographicSize(3.6f);
    camera.setBackgroundColor(background);
    return camera;
}

engine::Canvas& screenCanvas(World&, Object& o, int order, engine::Camera* camera) {
    auto& canvas = o.add<engine::Canvas>();
    if (camera) {
        canvas.setRenderMode(engine::RenderMode::ScreenSpaceCamera);
        canvas.setWorldCamera(camera);
    }
    canvas.setScaleMode(engine::ScaleMode::ScaleWithScreenSize);
    canvas.setReferenceResolution({kReferenceWidth, kReferenceHeight});
    canvas.setSortingOrder(order);
    o.add<FitToScreen>();
    return canvas;
}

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

Image& cover(World& w, const std::string& name, Object& parent, const std::string& sprite, glm::vec2 pixelSize) {
    Object& o = node(w, name, parent, {0.5f, 0.5f}, {0, 0}, pixelSize);
    Image& img = o.add<Image>();
    img.setSprite(sprite);
    img.setRaycastTarget(false);
    o.add<CoverParent>(pixelSize);
    return img;
}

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

Text& shadowLabel(World& w, const std::string& name, Object& parent, const std::string& text, float size, Color shadow,
                  float drop, glm::vec2 anchor, glm::vec2 offset, glm::vec2 box) {
    Text& copy = label(w, name + "Shadow", parent, text, kBold, size, shadow, anchor, offset - glm::vec2(0, drop), box);
    Text& main = label(w, name, parent, text, kBold, size, Color::white(), anchor, offset, box);
    copy.object().add<TextShadow>().source = &main;
    return main;
}

Object& pill(World& w, const std::string& name, Object& parent, Color color, glm::vec2 anchor, glm::vec2 offset,
             glm::vec2 size) {
    Object& o = node(w, name, parent, anchor, offset, size);
    const float h = size.y;
    Object& middle = w.createObject("Middle", &o);
    auto& r = middle.add<UIRect>();
    r.stretch();
    r.setSizeDelta({-h, 0});
    Image& fill = middle.add<Image>();
    fill.setColor(color);
    fill.setRaycastTarget(false);
    disc(w, "Left", o, color, {0.0f, 0.5f}, {h / 2, 0}, h).setRaycastTarget(false);
    disc(w, "Right", o, color, {1.0f, 0.5f}, {-h / 2, 0}, h).setRaycastTarget(false);
    return o;
}

Image& disc(World& w, const std::string& name, Object& parent, Color color, glm::vec2 anchor, glm::vec2 offset,
            float diameter) {
    Image& img = image(w, name, parent, kDisc, anchor, offset, {diameter, diameter});
    img.setColor(color);
    return img;
}

Button& roundButton(World& w, const std::string& name, Object& parent, const char* colour, const std::string& icon,
                    glm::vec2 anchor, glm::vec2 offset, float scale) {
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
    const float textX = icon.empty() ? 0.0f : 24.0f;
    if (!icon.empty()) image(w, "Icon", *face, icon, {0.5f, 0.5f}, {-72, 0}, {45, 45}).setRaycastTarget(false);
    shadowLabel(w, "Caption", *face, captionText, 44, kInk.withAlpha(0.35f), 3, {0.5f, 0.5f}, {textX, 2}, {220, 60});
    return b;
}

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

void clickSound(Button& b) { b.onClick().addPersistentListener(playClick); }

void bind(Button& b, std::function<void()> action) { b.onClick().addPersistentListener(std::move(action)); }

PopupFrame popupFrame(World& w, const std::string& name, const std::string& title, float startScale) {
    Object& root = w.createObject(name);
    auto& r = root.add<UIRect>();
    r.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    r.setSize({820, 580});
    root.transform().setLocalScale({startScale, startScale, 1.0f});
    root.add<Image>().setSprite("ui/popup_frame");
    shadowLabel(w, "Title", root, title, 44, kPinkDeep, 3, {0.5f, 0.5f}, frame(410, 42), {560, 60});
    PopupFrame f;
    f.root = &root;
    f.close = &roundButton(w, "Close", root, kPink, "ui/icon_close", {0.5f, 0.5f}, frame(770, 88));
    return f;
}

void setSpriteBorders(World& w) {
    engine::SpriteLibrary& lib = engine::RenderSystem::of(w).sprites();
    if (lib.empty()) return;
    lib.setBorder("ui/panel", {40, 50, 40, 40});
    lib.setBorder("ui/hud_pill", {32, 0, 32, 0});
}

}  // namespace look
}  // namespace content
