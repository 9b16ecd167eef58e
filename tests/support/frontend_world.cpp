/*
 * Fills the GameWorld base with front-end content and gives tests ways to drive and check it. The
 * base has already reset the statics and set the save path when this constructor body runs. The
 * pieces setup stops after two sound clips and leaves the objects to the add and register helpers;
 * the program setup goes on to the systems, libraries and scenes, and home() then steps frames
 * until the home screen is active. The log checks read the capture held by the fixture, which is
 * built before the constructor body.
 */
#include "tests/support/frontend_world.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/render/animation.h"
#include "engine/render/render_system.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/content/content.h"
#include "game/content/home_scene.h"
#include "game/content/popup_templates.h"
#include "game/content/preloader_scene.h"
#include "game/frontend/GameSettings.h"
#include "game/frontend/SettingPopup.h"

namespace test_support {

namespace {
services::ServiceSettings serviceSettings(bool program) {
    services::ServiceSettings s;
    s.playService.leaderboard_vantor_run = kLeaderboardId;
    // Without this the banner id stays at its default, so the pieces setup has a leaderboard but
    // no banner set here.
    if (program) s.ads.banner = "ca-app-pub-0000000000000000/0000000000";
    return s;
}
}  // namespace

// The screens choice is used twice: here, where the program setup also makes the device report the
// save folder as its own data path, and in the body, where it selects the content.
FrontendWorld::FrontendWorld(Screens screens, const char* folderPrefix)
    : GameWorld({.dt = kDt,
                 .folderPrefix = folderPrefix,
                 .deviceKeepsSaveFolder = screens == Screens::Program,
                 .scriptedServices = serviceSettings(screens == Screens::Program)}) {
    device.setVersion("2.7.1");
    frontend::GameSettingsHolder::install(w, testGameSettings());
    engine::AudioLibrary& lib = engine::AudioSystem::of(w).library();
    if (screens == Screens::Pieces) {
        // These two names match the clips that addSoundManager() assigns. The program setup names
        // its music "music_loop" instead.
        lib.add({"music", 60.0f});
        lib.add({"click", 0.1f});
        return;
    }
    // The returned references are dropped; the calls are there to have the systems in the world
    // before the scenes are installed.
    engine::UISystem::of(w);
    engine::TransformTweens::of(w);
    engine::AnimatorSystem::of(w);
    lib.add({"music_loop", 16.0f});
    lib.add({"click", 0.1f});
    // Filled libraries: a name the screens use that is not an asset is logged.
    engine::RenderSystem& render = engine::RenderSystem::of(w);
    render.sprites().scanFolder(kAssets + "/sprites");
    render.fonts().add("Quicksand-Bold", "Quicksand-Bold.ttf");
    render.fonts().add("Quicksand-Regular", "Quicksand-Regular.ttf");
    content::installPreloader(w);
    content::installHome(w);
    content::installPopups(w);
}

void FrontendWorld::home() {
    w.loadScene(content::kPreloaderScene);
    // Stops at the first frame on which the home scene is active, or after 100 frames, which is 5
    // s at 0.05 s each.
    for (int i = 0; i < 100 && w.activeScene().buildIndex != content::kHomeScene; ++i) frames();
    frames(2);
    // A failed ASSERT returns from this helper only; the calling test runs on unless it checks for
    // a fatal failure itself.
    ASSERT_EQ(w.activeScene().buildIndex, content::kHomeScene);
}

SoundManager& FrontendWorld::addSoundManager() {
    // Declared first, so the scope closes after the source and the clips have been set.
    engine::BuildScope scope(w);
    engine::Object& o = w.createObject("SoundManager");
    SoundManager& s = o.add<SoundManager>();
    s.audioSource = &o.add<engine::AudioSource>(engine::AudioClip{"music"}, true);
    s.soundSFXClips = {engine::AudioClip{"click"}};
    return s;
}

engine::Camera& FrontendWorld::addCamera(const std::string& name) {
    engine::Object& o = w.createObject(name);
    // The tag is the same whatever the name, so two cameras added under different names both count
    // as main.
    o.setTag("MainCamera");
    return o.add<engine::Camera>();
}

ApplicationPopupManager& FrontendWorld::addPopupManager(bool withCanvas) {
    engine::BuildScope scope(w);
    engine::Object& o = w.createObject("PopupCanvas");
    // Passing false leaves the manager on an object without a canvas, for tests of that case.
    if (withCanvas) o.add<engine::Canvas>();
    ApplicationPopupManager& m = o.add<ApplicationPopupManager>();
    engine::Object& overlay = w.createObject("Overlay", &o);
    overlay.add<engine::UIRect>().stretch();
    overlay.add<engine::Overlay>();
    // Hidden after its components are in place; the manager still reaches it through img_Overlay.
    overlay.setActive(false);
    m.img_Overlay = &overlay;
    return m;
}
void FrontendWorld::registerSettingsTemplate() {
    // The factory captures nothing and builds from the world it is given, so it can run after this
    // function has returned. Its two inner helpers hold references to root and world, which is
    // fine because they are used only during that one call.
    w.registerTemplate("Popups/Settings_Popup", [](engine::World& world) -> engine::Object& {
        engine::Object& root = world.createObject("Settings_Popup");
        root.add<engine::UIRect>();
        root.transform().setLocalScale(glm::vec3(0.2f));
        SettingPopup& p = root.add<SettingPopup>();
        auto toggle = [&](const char* name) {
            engine::Object& t = world.createObject(name, &root);
            t.add<engine::UIRect>();
            t.add<engine::Image>();
            return &t.add<engine::Toggle>();
        };
        auto button = [&](const char* name) {
            engine::Object& b = world.createObject(name, &root);
            b.add<engine::UIRect>();
            b.add<engine::Image>();
            return &b.add<engine::Button>();
        };
        p.musicToggle = toggle("Music");
        p.soundToggle = toggle("Sound");
        p.vibrationToggle = toggle("Vibration");
        p.musicToggleOnSprite = "music_on";
        p.musicToggleOffSprite = "music_off";
        p.soundToggleOnSprite = "sound_on";
        p.soundToggleOffSprite = "sound_off";
        p.vibrationToggleOnSprite = "vibration_on";
        p.vibrationToggleOffSprite = "vibration_off";
        engine::Object& version = world.createObject("Version", &root);
        version.add<engine::UIRect>();
        p.buildVersionTxt = &version.add<engine::Text>();
        p.btnYoutube = button("Youtube");
        p.btnFacebook = button("Facebook");
        p.btnLeaderBoard = button("LeaderBoard");
        p.btnRateUs = button("RateUs");
        return root;
    });
}

void FrontendWorld::registerPlainTemplate(const std::string& path, const std::string& name) {
    // The name is captured by value because the factory runs later, when the caller's string may
    // be gone.
    w.registerTemplate(path, [name](engine::World& world) -> engine::Object& { return world.createObject(name); });
}

size_t FrontendWorld::errors() const {
    size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise; warnings and other levels are not
    // counted.
    for (const auto& l : log.lines()) n += l.level == engine::LogLevel::Error;
    return n;
}

size_t FrontendWorld::count(std::string_view line) const {
    size_t n = 0;
    // The whole text must be equal: a longer line that merely contains the wanted text is not
    // counted.
    for (const auto& l : log.lines()) n += l.text == line;
    return n;
}

}  // namespace test_support
