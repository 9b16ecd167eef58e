#include "game/content/gameplay_scene.h"

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/moving_body.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/renderers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "engine/ui/selectable.h"
#include "game/content/content.h"
#include "game/content/look.h"
#include "game/content/run_templates.h"
#include "game/frontend/ManuContoller.h"
#include "game/frontend/SceneTranstion.h"
#include "game/frontend/SoundManager.h"
#include "game/progress/ChcekObjectLockOrUnlock.h"
#include "game/run/BG_Change.h"
#include "game/run/CloudSpawnner.h"
#include "game/run/Collectoranddestroyer.h"
#include "game/run/GameController.h"
#include "game/run/GameOverStory.h"
#include "game/run/Obstical.h"
#include "game/run/RunFraming.h"
#include "game/run/RunPause.h"
#include "game/run/RunSounds.h"
#include "game/run/Score.h"
#include "game/run/SkyFollow.h"
#include "game/run/TrackStrip.h"
#include "game/services/GoogleAdMobController.h"
#include "game/stage/AspectPoses.h"
#include "game/stage/FollowCamera.h"
#include "game/stage/KeyButton.h"
#include "game/stage/PanelPop.h"
#include "game/stage/SizePulse.h"

namespace content {
namespace {

using engine::Camera;
using engine::Color;
using engine::Object;
using engine::Ref;
using engine::Text;
using engine::TextAnchor;
using engine::World;
namespace gp = gameplay;

constexpr float kSettleTime = 0.4f;      // seconds in which a touch (a double click on play) starts nothing
constexpr float kRevealSpeed = 4200.0f;  // canvas units per second: the disc covers the screen in about 0.7 s
constexpr float kMusicVolume = 0.6f;
constexpr int kBackgroundOrder = -100;
constexpr int kHudOrder = 50;
constexpr int kRevealOrder = 60;
constexpr int kTrackTiles = 12;       // enough for screens up to 4:1
constexpr float kCloudMargin = 1.8f;  // beyond the view's edges: half the widest cloud and a little
// Above the coins on the top and below the heads-up display.
constexpr float kCloudHeights[run::kCloudKinds] = {1.42f, 1.68f, 1.45f};

engine::SpriteRenderer& sprite(Object& o, const std::string& name, int order) {
    auto& r = o.add<engine::SpriteRenderer>();
    r.setSprite(name);
    r.setSortingOrder(order);
    return r;
}

// A number on a heads-up pill (icon at (34, 30), the number from x 66); the label is returned.
Text& hudPill(World& w, const std::string& name, Object& parent, glm::vec2 corner, glm::vec2 offset, float width,
              const std::string& icon, Color iconColor) {
    Object& pill = look::node(w, name, parent, corner, offset, {width, 64}, corner);
    engine::Image& back = pill.add<engine::Image>();
    back.setSprite("ui/hud_pill");
    back.setType(engine::ImageType::Sliced);
    back.setRaycastTarget(false);
    engine::Image& i = look::image(w, "Icon", pill, icon, {0.0f, 0.5f}, {34, 2}, {42, 42});
    i.setColor(iconColor);
    i.setRaycastTarget(false);
    const float box = width - 66 - 16;
    return look::label(w, "Count", pill, "0", look::kBold, 34, Color::white(), {0.0f, 0.5f}, {66 + box / 2, 2},
                       {box, 50}, TextAnchor::MiddleLeft);
}

// A label on the panel: panel pixel coordinates (top-left origin, as game_over_panel.svg gives them).
constexpr glm::vec2 onPanel(float x, float y) { return {x - 300.0f, 220.0f - y}; }

void build(World& w) {
    // Loads the save when no runner-unlock component has done it yet (the program started here).
    // A second load would drop what the home screen changed in memory since its last save.
    if (!ChcekObjectLockOrUnlock::instanceData) w.createObject("AvatarUnlock").add<ChcekObjectLockOrUnlock>();

    // Kept by the preloader; this copy removes itself when that one lives.
    {
        Object& o = w.createObject("SoundManager");
        SoundManager& manager = o.add<SoundManager>();
        auto& source = o.add<engine::AudioSource>(engine::AudioClip{"music_loop"}, true);
        source.setVolume(kMusicVolume);
        manager.audioSource = &source;
        manager.soundSFXClips = {engine::AudioClip{"click"}, engine::AudioClip{"coin"}, engine::AudioClip{"death"}};
    }
    w.createObject("AdMobController").add<GoogleAdMobController>();

    Camera& camera = look::mainCamera(w, look::kSkyTop);
    camera.transform().setPosition({gp::kCameraStartX, 0.0f, -10.0f});

    // Behind everything: one of the backgrounds, covering the screen.
    Object& back = w.createObject("BackgroundCanvas");
    look::screenCanvas(w, back, kBackgroundOrder, &camera);
    BG_Change& backgrounds = back.add<BG_Change>();
    for (int i = 0; i < 4; ++i) {
        engine::Image& img =
            look::cover(w, "Background_" + std::to_string(i), back, "run/background_" + std::to_string(i), {1280, 720});
        img.object().setActive(false);
        backgrounds.bgImage.emplace_back(&img.object());
    }

    // The heads-up display.
    Object& hud = w.createObject("HudCanvas");
    look::screenCanvas(w, hud, kHudOrder, &camera);
    Text& coins = hudPill(w, "Coins", hud, {0.0f, 1.0f}, {24, -24}, 220, "ui/coin", Color::white());
    Text& xp = hudPill(w, "Xp", hud, {0.0f, 1.0f}, {24, -100}, 190, "run/mike_pickup", Color::white());
    Text& score = hudPill(w, "Score", hud, {1.0f, 1.0f}, {-24, -24}, 220, "ui/icon_stopwatch", Color::white());
    Object& bestPill = look::node(w, "BestScore", hud, {1.0f, 1.0f}, {-24, -100}, {260, 44}, {1.0f, 1.0f});
    engine::Image& bestBack = bestPill.add<engine::Image>();
    bestBack.setSprite("ui/hud_pill");
    bestBack.setType(engine::ImageType::Sliced);
    bestBack.setRaycastTarget(false);
    Text& best = look::label(w, "Label", bestPill, Score::kBestPrefix + std::string("0"), look::kBold, 24,
                             Color::white(), {0.5f, 0.5f}, {0, 1}, {240, 36});

    // "Tap to start": the object the course hides is the shadow, with the words and the hint on it.
    Text& tapShadow = look::label(w, gp::kTapToStart, hud, "Tap to start", look::kBold, 40, look::kInk.withAlpha(0.35f),
                                  {0.5f, 1.0f}, {0, -128}, {700, 60});
    // On an ink backing: white over the bright sky reads at 2:1 at best.
    look::pill(w, "Backing", tapShadow.object(), look::kInk, {0.5f, 0.5f}, {0, -20}, {680, 116});
    look::label(w, "Words", tapShadow.object(), "Tap to start", look::kBold, 40, Color::white(), {0.5f, 0.5f}, {0, 3},
                {700, 60});
    look::label(w, "Hint", tapShadow.object(), "Tap again to flip between the top and the underside", look::kRegular,
                24, Color::white(), {0.5f, 0.5f}, {0, -44}, {640, 36});

    // The game-over panel: a dimmed screen that catches every touch, the panel, its two buttons.
    Object& over = look::stretched(w, gp::kGameOverPanel, hud);
    over.add<engine::Overlay>().setColor(look::kInk.withAlpha(0.45f));
    Object& panel = look::node(w, "Panel", over, {0.5f, 0.5f}, {0, 20}, {600, 440});
    engine::Image& panelImage = panel.add<engine::Image>();
    panelImage.setSprite("run/game_over_panel");
    look::ribbonTitle(w, "Title", panel, "GAME OVER", {0.5f, 0.5f}, onPanel(300, 43), {420, 60});
    const char* rows[] = {"Score", "Best", "XP"};
    Text* numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        const float y = 166.0f + 80.0f * float(i);
        look::label(w, std::string(rows[i]) + "Label", panel, rows[i], look::kBold, 32, look::kInk, {0.5f, 0.5f},
                    onPanel(150 + 110, y + 2), {220, 50}, TextAnchor::MiddleLeft);
        numbers[i] = &look::label(w, std::string(rows[i]) + "Number", panel, "0", look::kBold, 36, look::kInk,
                                  {0.5f, 0.5f}, onPanel(500 - 110, y + 2), {220, 50}, TextAnchor::MiddleRight);
    }
    // The run's story: the coins of this run under the ribbon, the "new best" badge on its corner.
    look::image(w, "RunCoinsIcon", panel, "ui/coin", {0.5f, 0.5f}, onPanel(196, 118), {34, 34}).setRaycastTarget(false);
    Text& runCoins = look::label(w, gp::kRunCoins, panel, "+0 coins this run", look::kBold, 28, look::kInk,
                                 {0.5f, 0.5f}, onPanel(384, 119), {320, 40}, TextAnchor::MiddleLeft);
    Object& badge = look::pill(w, gp::kNewBestBadge, panel, look::kPinkDeep, {0.5f, 0.5f}, onPanel(560, 92), {190, 56});
    badge.transform().setLocalEulerAngles({0.0f, 0.0f, -12.0f});
    look::label(w, "Words", badge, "NEW BEST!", look::kBold, 28, Color::white(), {0.5f, 0.5f}, {0, 1}, {190, 44});
    badge.add<SizePulse>(glm::vec2(190, 56), glm::vec2(204, 60), 0.9f);
    // Held upright the canvas is 720 wide: the badge comes in off its corner to stay on screen.
    hud.add<AspectPoses>().add(badge, {onPanel(560, 92), 1.0f}, {onPanel(510, 92), 1.0f});

    Object& menuObject = w.createObject("Menu");
    // Only the menu's scene actions serve here; its start would highlight a bottom menu this
    // scene has not.
    ManuContoller& menu = menuObject.add<ManuContoller>();
    menu.setEnabled(false);
    engine::Button& again =
        look::roundButton(w, gp::kPlayAgainButton, panel, look::kMint, "ui/icon_play", {0.5f, 0.5f}, onPanel(220, 440));
    engine::Button& home = look::roundButton(w, gp::kHomeButton, panel, look::kGrapeButton, "ui/icon_home",
                                             {0.5f, 0.5f}, onPanel(380, 440));
    again.object().add<KeyButton>().keys = {engine::Key::Enter, engine::Key::Space};
    look::bind(again, [m = Ref<ManuContoller>(&menu)] {
        if (ManuContoller* c = m.get()) c->Playbuttonfunc();
    });
    look::bind(home, [m = Ref<ManuContoller>(&menu)] {
        if (ManuContoller* c = m.get()) c->HomeBtnFunc();
    });
    over.add<PanelPop>().panel = &panel;
    over.setActive(false);

    // Pause: the button while a run is going, the overlay (resume, home) and the 3-2-1 after it.
    RunPause& pause = w.createObject("RunPause").add<RunPause>();
    engine::Button& pauseButton =
        look::roundButton(w, gp::kPauseButton, hud, look::kGrapeButton, "ui/icon_pause", {0.5f, 1.0f}, {0, -64}, 0.75f);
    look::bind(pauseButton, [p = Ref<RunPause>(&pause)] {
        if (RunPause* r = p.get()) r->Pause();
    });
    pause.pauseButton = &pauseButton.object();
    Object& pausedScreen = look::stretched(w, gp::kPauseOverlay, hud);
    pausedScreen.add<engine::Overlay>().setColor(look::kInk.withAlpha(0.45f));
    Object& pausePanel = look::node(w, "Panel", pausedScreen, {0.5f, 0.5f}, {0, 20}, {520, 300});
    engine::Image& pauseBack = pausePanel.add<engine::Image>();
    pauseBack.setSprite("ui/panel");
    pauseBack.setType(engine::ImageType::Sliced);
    look::label(w, "Title", pausePanel, "PAUSED", look::kBold, 52, look::kPinkDeep, {0.5f, 1.0f}, {0, -70}, {420, 70});
    look::label(w, "Hint", pausePanel, "The run waits for you", look::kBold, 30, look::kInk, {0.5f, 0.5f}, {0, 10},
                {480, 50});
    engine::Button& resume =
        look::roundButton(w, gp::kResumeButton, pausePanel, look::kMint, "ui/icon_play", {0.5f, 0.0f}, {-80, 20});
    engine::Button& pauseHome = look::roundButton(w, gp::kPauseHomeButton, pausePanel, look::kGrapeButton,
                                                  "ui/icon_home", {0.5f, 0.0f}, {80, 20});
    resume.object().add<KeyButton>().keys = {engine::Key::Enter, engine::Key::Space};
    look::bind(resume, [p = Ref<RunPause>(&pause)] {
        if (RunPause* r = p.get()) r->Resume();
    });
    look::bind(pauseHome, [m = Ref<ManuContoller>(&menu)] {
        if (ManuContoller* c = m.get()) c->HomeBtnFunc();
    });
    pause.overlay = &pausedScreen;
    Object& counter = look::node(w, "Countdown", hud, {0.5f, 0.5f}, {0, 60}, {300, 200});
    pause.counter = &counter;
    // The digits fly over sky and track alike: an Ink backing keeps them at 7:1 and more.
    look::disc(w, "Backing", counter, look::kInk.withAlpha(0.85f), {0.5f, 0.5f}, {0, 0}, 200).setRaycastTarget(false);
    pause.countdown = &look::shadowLabel(w, "Number", counter, "3", 150, look::kInk.withAlpha(0.35f), 6, {0.5f, 0.5f},
                                         {0, 0}, {300, 200});
    counter.setActive(false);
    pausedScreen.setActive(false);

    // The opening reveal: a cover in ink with a hole that grows from nothing.
    Object& revealCanvas = w.createObject("RevealCanvas");
    look::screenCanvas(w, revealCanvas, kRevealOrder, &camera);
    Object& hole = look::node(w, "Reveal", revealCanvas, {0.5f, 0.5f}, {0, 0}, {0, 0});
    hole.add<engine::Image>().setSprite("transition/reveal_mask");
    hole.add<engine::Mask>().setShowMaskGraphic(false);
    Object& cover = look::node(w, "Cover", hole, {0.5f, 0.5f}, {0, 0}, {8000, 8000});
    cover.add<SceneTranstion>().setColor(look::kInk);

    // The score board (best line, experience points, the panel's numbers) and the run controller.
    Score& board = w.createObject("ScoreBoard").add<Score>();
    board.xpPontText = &xp;
    board.highScore = &best;
    board.gameOver_score = numbers[0];
    board.gameOver_highScore = numbers[1];
    board.gameOverXpPont = numbers[2];
    board.gameOverPannerl = &over;

    Object& holder = w.createObject("PlayerHolder");
    holder.transform().setPosition({gp::kCameraStartX + gp::kRunnerFromCamera, GameController::kUpperY, 0.0f});
    GameController& controller = w.createObject("GameController").add<GameController>();
    controller.playerParent = &holder;
    controller.scoreTxt = &score;
    controller.coinsTxt = &coins;
    controller.imgShowScene = hole.get<engine::UIRect>();
    controller.transitionSpeed = kRevealSpeed;
    GameOverStory& story = w.createObject("GameOverStory").add<GameOverStory>();
    story.controller = &controller;
    story.board = &board;
    story.panel = &over;
    story.coinsText = &runCoins;
    story.newBest = &badge;

    // The course; what follows the camera comes after it, so it moves after the camera in a frame.
    Obstical& course = w.createObject("Course").add<Obstical>();
    course.mainCamera = &camera;
    course.cameraMoveSpeed = gp::kStartSpeed;
    course.tabToStartText = &tapShadow;
    course.settleTime = kSettleTime;
    for (int k = 0; k < int(run::segmentPlans().size()); ++k)
        course.spikesPrefabs.push_back(w.findTemplate(run::segmentTemplatePath(k)));

    // Made after the course and before the followers: the camera's move, then the framing for
    // this screen and speed, then everything that keeps with the view.
    auto& framing = course.object().add<RunFraming>();
    framing.camera = &camera;
    framing.course = &course;
    framing.baseSize = camera.orthographicSize();
    framing.baseOffset = gp::kRunnerFromCamera;
    auto& followHolder = holder.add<FollowCamera>();
    followHolder.camera = &camera;
    followHolder.offset = gp::kRunnerFromCamera;
    framing.runner = &followHolder;

    Object& catcher = w.createObject("Catcher");
    catcher.transform().setPosition({0.0f, run::kTrackMiddle, 0.0f});
    catcher.add<engine::BoxCollider>(glm::vec2(0.2f, 10.0f));
    catcher.add<engine::MovingBody>();
    catcher.add<Collectoranddestroyer>().myScore = &board;
    auto& followCatcher = catcher.add<FollowCamera>();
    followCatcher.camera = &camera;
    followCatcher.offset = -gp::kCatcherOutside;
    followCatcher.fromLeftEdge = true;

    Object& track = w.createObject("Track");
    auto& strip = track.add<TrackStrip>();
    strip.camera = &camera;
    for (int i = 0; i < kTrackTiles; ++i) {
        Object& tile = w.createObject("Tile", &track);
        tile.transform().setPosition({0.0f, run::kTrackTop, 0.0f});
        sprite(tile, "run/track_segment", run::kTrackOrder);
        strip.tiles.emplace_back(&tile);
    }

    // Three spawners at different heights, one cloud each, the first at once and the others later.
    auto& follow = w.createObject("Sky").add<SkyFollow>();
    follow.camera = &camera;
    follow.margin = kCloudMargin;
    const float firsts[run::kCloudKinds] = {0.2f, 9.0f, 21.0f};
    for (int i = 0; i < run::kCloudKinds; ++i) {
        Object& o = w.createObject("CloudSpawner");
        o.transform().setPosition({gp::kCameraStartX + 8.0f, kCloudHeights[i], 0.0f});
        CloudSpawnner& spawner = o.add<CloudSpawnner>();
        spawner.cloud.push_back(w.findTemplate(run::cloudTemplatePath(i)));
        spawner.timer = firsts[i];
        spawner.rate = 3.0f;
        follow.spawners.emplace_back(&spawner);
    }

    w.createObject("RunSounds").add<RunSounds>().controller = &controller;
}

}  // namespace

void installGameplay(World& world) {
    run::installRunTemplates(world);
    world.addScene(kGamePlayScene, "GamePlay", build);
}

}  // namespace content
