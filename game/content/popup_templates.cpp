/*
 * Registers the builders of the settings popup, the character selection popup, the runners'
 * showcase models and the burst coin. Each builder assembles an object tree, mostly from look's
 * blocks, and returns its root; the popup builders also add the game components and fill their
 * public fields with pointers into that tree. The character selection looks up the showcase models
 * and the coin by path while it is being built, so installPopups registers those before the popup.
 * Runner numbers count from 0 throughout, while the pager's page numbers count from 1.
 */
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
#include "game/frontend/PreviewMarks.h"
#include "game/frontend/PurchaseCelebration.h"
#include "game/frontend/RunnerCardStatus.h"
#include "game/frontend/SettingPopup.h"
#include "game/frontend/SoundManager.h"
#include "game/kit/CoinProcAnim.h"
#include "game/progress/GameData.h"
#include "game/progress/SelectPlayerOnClick.h"
#include "game/stage/AspectPoses.h"
#include "game/stage/KeyButton.h"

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
// Used both to register the coin and to look it up for the burst, so the two paths can't drift
// apart.
constexpr const char* kBurstCoinTemplate = "Popups/CoinBurst/Coin";
}  // namespace

namespace {

// Indexed by runner number. With fewer names than kRunnerCount the rest would be null pointers,
// which runnerName would hand on to callers that make strings of them; with more, the array
// doesn't compile.
constexpr const char* kRunnerNames[kRunnerCount] = {"Puff",   "Rosy",  "Minty", "Sunny", "Lilac",
                                                    "Toasty", "Cocoa", "Sky",   "Lime",  "Coral"};

// --- the settings popup ---------------------------------------------------------------------

struct SwitchRow {
    // Prefix of the object names, as in "MusicRow" and "MusicToggle"; the text on screen comes
    // from caption.
    const char* name;
    const char* caption;
    const char* icon;
};

// Builds the frame first, then one pill per switch, the row of round buttons and the version
// label, storing the controls in SettingPopup's fields as it goes. The close button is bound here;
// the other buttons and the toggles are only handed to the component.
Object& buildSettings(World& w) {
    look::PopupFrame f = look::popupFrame(w, "Settings_Popup", "SETTINGS", 0.6f);
    Object& root = *f.root;
    SettingPopup& popup = root.add<SettingPopup>();
    // The handler keeps a Ref and asks it again at each click, so a click that finds no popup does
    // nothing.
    look::bind(*f.close, [p = engine::Ref<SettingPopup>(&popup)] {
        if (SettingPopup* s = p.get()) s->OnClickClose();
    });

    // The order matters: the toggles are handed to the popup by position below, so moving a row
    // here means moving its index there too.
    const std::array<SwitchRow, 3> rows{{{"Music", "Music", "ui/icon_music"},
                                         {"Sound", "Sound", "ui/icon_sound"},
                                         {"Vibration", "Vibration", "ui/icon_vibration"}}};
    std::array<engine::Toggle*, 3> toggles{};
    for (size_t i = 0; i < rows.size(); ++i) {
        // Row centres in frame pixels: 174, 256 and 338. With rows 76 high, a step of 82 leaves a
        // gap of 6.
        const float y = 174.0f + 82.0f * float(i);
        Object& row = look::pill(w, std::string(rows[i].name) + "Row", root, look::kCreamShade, {0.5f, 0.5f},
                                 look::frame(410, y), {624, 76});
        look::disc(w, "IconBack", row, look::kGrape, {0.0f, 0.5f}, {42, 0}, 60);
        look::image(w, "Icon", row, rows[i].icon, {0.0f, 0.5f}, {42, 0}, {42, 42}).setRaycastTarget(false);
        look::label(w, "Label", row, rows[i].caption, look::kBold, 34, look::kInk, {0.0f, 0.5f}, {240, 2}, {300, 50},
                    TextAnchor::MiddleLeft);
        // Anchored to the row's right end: 128 wide and centred 84 in, the toggle ends 20 units
        // short of the edge.
        Object& t = look::node(w, std::string(rows[i].name) + "Toggle", row, {1.0f, 0.5f}, {-84, 0}, {128, 72});
        Image& picture = t.add<Image>();
        picture.setSprite("ui/toggle_on");
        engine::Toggle& toggle = t.add<engine::Toggle>();
        // The toggle has no transition of its own; the on and off pictures are given to the popup
        // as sprite names below.
        toggle.setTransition(engine::Transition::None);
        toggle.setTargetGraphic(&picture);
        toggles[i] = &toggle;
    }
    // The indices follow the order of rows: music, sound, vibration.
    popup.musicToggle = toggles[0];
    popup.soundToggle = toggles[1];
    popup.vibrationToggle = toggles[2];
    popup.musicToggleOnSprite = popup.soundToggleOnSprite = popup.vibrationToggleOnSprite = "ui/toggle_on";
    popup.musicToggleOffSprite = popup.soundToggleOffSprite = popup.vibrationToggleOffSprite = "ui/toggle_off";

    // The four buttons stand 116 pixels apart, from 236 to 584, which centres the row on the
    // frame's middle at 410.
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
engine::UIRect& runnerPage(World& w, Object& pager, int runner, AspectPoses& poses) {
    // Object names count from 1 while runner counts from 0, so runner 2 gets "Page3".
    Object& page = w.createObject("Page" + std::to_string(runner + 1), &pager);
    UIRect& r = page.add<UIRect>();
    r.stretch();

    // The card keeps its own pixel coordinates (240 x 300, top-left origin) at a smaller size.
    constexpr float kCardScale = 0.85f;
    // The pivot is the card's centre, so half its scaled height (150 * 0.85 = 127.5) plus a margin
    // of 4 puts it 131.5 below the page's top. Changing the scale keeps the top margin.
    Object& cardObject = look::node(w, "Card", page, {0.5f, 1.0f}, {0, -4 - 150 * kCardScale}, {240, 300});
    cardObject.transform().setLocalScale({kCardScale, kCardScale, 1.0f});
    Image& card = cardObject.add<Image>();
    card.setSprite("ui/card");
    card.setRaycastTarget(false);
    // Turns card pixels into offsets from the card's centre, flipping y: at(120, 150) is (0, 0)
    // and at(198, 86) is (78, 64).
    auto at = [](float x, float y) { return glm::vec2(x - 120.0f, 150.0f - y); };
    look::label(w, "Name", cardObject, runnerName(runner), look::kBold, 32, look::kInk, {0.5f, 0.5f}, at(120, 34),
                {220, 44});
    look::image(w, "Runner", cardObject, "run/runner_" + std::to_string(runner) + "_idle_0", {0.5f, 0.5f}, at(120, 132),
                {120, 136})
        .setRaycastTarget(false);
    // An object of its own, so that the backing disc and the icon can be switched together through
    // one pointer.
    Object& lock = look::node(w, "Lock", cardObject, {0.5f, 0.5f}, at(198, 86), {52, 52});
    look::disc(w, "Back", lock, look::kInk.withAlpha(0.8f), {0.5f, 0.5f}, {0, 0}, 52).setRaycastTarget(false);
    look::image(w, "Icon", lock, "ui/icon_lock", {0.5f, 0.5f}, {0, 1}, {36, 36}).setRaycastTarget(false);
    Image& coin = look::image(w, "Coin", cardObject, "ui/coin", {0.5f, 0.5f}, at(78, 252), {34, 34});
    coin.setRaycastTarget(false);
    Text& price = look::label(w, "Price", cardObject, "", look::kBold, 30, look::kInk, {0.5f, 0.5f}, at(154, 253),
                              {110, 40}, TextAnchor::MiddleLeft);
    // Lies over the same strip as the coin and the price. Both texts start empty, and
    // RunnerCardStatus below receives all three.
    Text& state =
        look::label(w, "State", cardObject, "", look::kBold, 26, look::kInk, {0.5f, 0.5f}, at(120, 253), {200, 40});
    auto& status = cardObject.add<RunnerCardStatus>();
    status.runner = runner;
    status.card = &card;
    status.coin = &coin;
    status.price = &price;
    status.state = &state;

    Button& button = look::primaryButton(w, "Button", page, look::kMint, "", "Select", {0.5f, 0.0f}, {0, 34}, 0.55f);
    // Room for the longest caption, "Need 1,500 more".
    for (const char* part : {"Face/Caption", "Face/CaptionShadow"})
        if (Object* o = button.object().findChild(part)) {
            // The caption and its shadow copy get the same font size and box; changing just one
            // would pull the two apart.
            o->get<engine::Text>()->setFontSize(32);
            o->get<UIRect>()->setSize({290, 60});
        }
    // Held upright the popup is drawn smaller: the button grows into the room under the card.
    poses.add(button.object(), {{0, 34}, 1.0f}, {{0, 44}, 1.2f});
    // Takes the same coin and lock objects that the card shows, and the runner number as its ID.
    auto& select = button.object().add<SelectPlayerOnClick>();
    select.buttonID = runner;
    select.money = &coin;
    select.lockIcon = &lock;
    select.selectedPlayerButtonText = look::caption(button);
    select.button = &button;
    return r;
}

// Ties three views of one choice together: the pages with their cards, the showcase model on the
// left and the row of previews. The pager is the common source: arrows and previews act on it, and
// its pageChanged event brings the showcase along. The lists filled here are all in runner order
// and must stay so.
Object& buildCharacterSelection(World& w) {
    look::PopupFrame f = look::popupFrame(w, "CharacterSelection_Popup", "CHARACTERS", 0.6f);
    Object& root = *f.root;
    CharacterSelectionPopup& popup = root.add<CharacterSelectionPopup>();
    // Not bound here as in the settings popup; the component is given the button instead.
    popup.btnClose = f.close;

    // The showcase: a stage on the left, the model standing on it.
    look::disc(w, "Stage", root, look::kCreamShade, {0.5f, 0.5f}, look::frame(198, 432), 1.0f)
        .object()
        .get<UIRect>()
        ->setSize({230, 46});
    Object& holder = look::node(w, "ShowcaseHolder", root, {0.5f, 0.5f}, look::frame(198.5f, 398.7f), {0, 0});
    popup.characterParent = &holder;
    // Filled in runner order, so index i is runner i. The showcase templates must already be
    // registered when this runs.
    for (int i = 0; i < kRunnerCount; ++i) popup.showcaseCharacter.push_back(w.findTemplate(showcaseTemplatePath(i)));

    // One component on the root collects the poses of all the pages' buttons; runnerPage adds one
    // for each.
    auto& poses = root.add<AspectPoses>();
    // The pages, one per runner, in a masked viewport on the right.
    Object& viewport = look::node(w, "Pages", root, {0.5f, 0.5f}, look::frame(557, 284), {414, 336});
    viewport.add<Image>().setColor(Color::white());
    viewport.add<engine::Mask>().setShowMaskGraphic(false);
    engine::Pager& pager = viewport.add<engine::Pager>();
    // The order of pushing sets the page order, so runner i is page i + 1. The pages are children
    // of the viewport, which is what lets the mask crop them.
    for (int i = 0; i < kRunnerCount; ++i) pager.pages.push_back(&runnerPage(w, viewport, i, poses));
    popup.pagedRect = &pager;

    // Arrows step through the pages; the showcase follows the page however it changed.
    Button& previous = look::roundButton(w, "Previous", root, look::kGrapeButton, "ui/icon_back", {0.5f, 0.5f},
                                         look::frame(384, 252), 0.5f);
    Button& next = look::roundButton(w, "Next", root, look::kGrapeButton, "ui/icon_next", {0.5f, 0.5f},
                                     look::frame(730, 252), 0.5f);
    previous.object().add<KeyButton>().keys = {engine::Key::Left};
    next.object().add<KeyButton>().keys = {engine::Key::Right};
    engine::Ref<engine::Pager> pagerRef(&pager);
    // The arrows go round: past the last runner comes the first again.
    look::bind(previous, [pagerRef] {
        // Pages count from 1: with ten runners, stepping back from page 1 goes to page 10.
        if (engine::Pager* p = pagerRef.get()) p->currentPage() <= 1 ? p->goToPage(p->pageCount()) : p->previousPage();
    });
    look::bind(next, [pagerRef] {
        // The mirror case: from page 10 it goes to page 1.
        if (engine::Pager* p = pagerRef.get()) p->currentPage() >= p->pageCount() ? p->goToPage(1) : p->nextPage();
    });
    // Turns the page number into a runner index: page 1 shows entry 0 of showcaseCharacter.
    pager.pageChanged().add([p = engine::Ref<CharacterSelectionPopup>(&popup)](int page) {
        if (CharacterSelectionPopup* s = p.get()) s->ShowCaseCharacter(page - 1);
    });

    // The previews: every runner small, the current page's marked with a dot.
    auto& marks = root.add<PreviewMarks>();
    marks.pager = &pager;
    marks.chosenColor = look::rgb(0x4FD1A5);
    marks.otherColor = look::kCreamShade;
    for (int i = 0; i < kRunnerCount; ++i) {
        // 4.5 is the middle of the indices 0 to 9, so the row is centred on 410 and runs from 113
        // to 707. It is tied to ten runners: another count needs a new middle and perhaps a
        // smaller step.
        const float x = 410.0f + (float(i) - 4.5f) * 66.0f;
        Object& preview =
            look::node(w, "Preview" + std::to_string(i + 1), root, {0.5f, 0.5f}, look::frame(x, 490), {60, 60});
        Image& back = preview.add<Image>();
        back.setSprite(look::kDisc);
        back.setColor(look::kCreamShade);
        Button& b = preview.add<Button>();
        look::clickSound(b);
        look::image(w, "Runner", preview, "run/runner_" + std::to_string(i) + "_idle_0", {0.5f, 0.5f}, {0, 2}, {42, 48})
            .setRaycastTarget(false);
        Image& dot = look::image(w, "Dot", preview, "ui/dot_off", {0.5f, 0.0f}, {0, -12}, {14, 14});
        dot.setRaycastTarget(false);
        // dots, chosen, locks and the pager's previews are parallel lists. Each pass adds one
        // entry to each, so index i means the same runner in all four.
        marks.dots.push_back(&dot);
        // Locked runners carry a small lock; the chosen one's backing is in the selected card's mint.
        Image& lock = look::disc(w, "Lock", preview, look::kInk, {1.0f, 1.0f}, {-6, -6}, 26);
        lock.setRaycastTarget(false);
        look::image(w, "Icon", lock.object(), "ui/icon_lock", {0.5f, 0.5f}, {0, 0}, {18, 18}).setRaycastTarget(false);
        marks.chosen.push_back(&back);
        // The object is stored rather than the image, since the lock icon is its child and should
        // come and go with it.
        marks.locks.push_back(&lock.object());
        pager.previews.push_back(&b);
    }

    // A runner bought: coins burst from the card.
    Object& burstAt = look::node(w, "CoinBurst", root, {0.5f, 0.5f}, look::frame(556, 300), {0, 0});
    auto& burst = burstAt.add<Zemko::CoinProcAnim>();
    burst.coinPrefab = {w.findTemplate(kBurstCoinTemplate)};
    burst.coinsCount = 14;
    burst.radius = 24.0f;
    burst.gravity = 2400.0f;
    burst.V01 = {-380.0f, 700.0f, 0.0f};
    burst.V02 = {380.0f, 1100.0f, 0.0f};
    burst.lifeTime = 0.9f;
    burst.maxDelay = 0.2f;
    root.add<PurchaseCelebration>().burst = &burst;
    return root;
}

// --- the showcase models --------------------------------------------------------------------

std::shared_ptr<const engine::AnimatorController> idleController() {
    // Makes the one idle animation that all the showcase models share. Its sprite names hold
    // "{skin}" in place of a runner number, and buildShowcase sets that number on each animator.
    engine::AnimationClip clip;
    clip.name = "Idle";
    clip.loop = true;
    // The sprites change at 0, 0.5, 1 and 1.5 seconds, alternating frames 0 and 1. The scale keys
    // end at 2 seconds on the value they start with, so the loop restarts without a jump.
    clip.length = 2.0f;
    engine::AnimationTrack body;
    // Must match the name of the child that buildShowcase creates.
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
    // The pivot at the bottom centre sets the feet on the model's origin, so the breathing scale
    // stretches the picture upwards from the ground.
    Object& body = look::node(w, "Body", root, {0.5f, 0.5f}, {0, 0}, {240, 272}, {0.5f, 0.0f});
    Image& picture = body.add<Image>();
    // The same picture as the clip's first key, so the right runner is there before the animation
    // has run.
    picture.setSprite("run/runner_" + std::to_string(runner) + "_idle_0");
    picture.setRaycastTarget(false);
    auto& animator = root.add<engine::Animator>();
    animator.setController(idle);
    // For runner 3 the skin is "3", giving "run/runner_3_idle_0" and "run/runner_3_idle_1".
    animator.setSkin(std::to_string(runner));
    return root;
}

}  // namespace

std::string showcaseTemplatePath(int runner) { return "Popups/Showcase/Runner_" + std::to_string(runner); }

// A number outside 0 to 9, such as -1 or 10, gives "?" rather than reading past the table.
const char* runnerName(int runner) { return runner >= 0 && runner < kRunnerCount ? kRunnerNames[runner] : "?"; }

// Call it once the sprite library is filled, because it sets the sprite borders first.
void installPopups(World& world) {
    look::setSpriteBorders(world);
    world.registerTemplate(kBurstCoinTemplate, [](World& w) -> Object& {
        Object& coin = w.createObject("BurstCoin");
        coin.add<UIRect>().setSize({44, 44});
        Image& picture = coin.add<Image>();
        picture.setSprite("ui/coin");
        picture.setRaycastTarget(false);
        return coin;
    });
    // Each builder below captures this shared pointer by value, so the controller outlives this
    // function and all ten models use the same one.
    auto idle = idleController();
    for (int i = 0; i < kRunnerCount; ++i)
        world.registerTemplate(showcaseTemplatePath(i),
                               [i, idle](World& w) -> Object& { return buildShowcase(w, i, idle); });
    world.registerTemplate(popupTemplatePath(PopupType::SETTING), buildSettings);
    world.registerTemplate(popupTemplatePath(PopupType::PLAYER_SELECTION), buildCharacterSelection);
}

}  // namespace content
