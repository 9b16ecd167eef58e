// A world with the preloader, the home screen and the popups installed as the program does, over
// scripted ad and game-services clients, a fresh save folder per test, and the real sprite names.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/device.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/animation.h"
#include "engine/render/render_system.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/locate.h"
#include "engine/ui/ui_system.h"
#include "game/content/content.h"
#include "game/content/home_scene.h"
#include "game/content/popup_templates.h"
#include "game/content/preloader_scene.h"
#include "game/frontend/GameSettings.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/services/ServiceClients.h"
#include "tests/support/game_statics.h"
#include "tests/support/scripted_clients.h"
#include "tests/support/temp_folder.h"

// Builds a complete front end for each test and drives it by stepping the world at a fixed rate.
// The constructor clears the game's static state and sets the save path, then gives the world its
// preferences, device, settings and scripted clients, fills the asset libraries and installs the
// screens. A test then usually calls home() and works the screens through tap(), while ads and
// games give it direct access to the scripted clients.
class FrontendWorld : public ::testing::Test {
protected:
    static constexpr float kDt = 0.05f;

    explicit FrontendWorld(const char* folderPrefix) : folder(folderPrefix), dir(folder.path()) {
        test_support::resetGameStatics();
        DataEncriptionDecription::SetPersistentDataPath(dir.string());
        w.setPrefs(&prefs);
        w.setDevice(&device);
        device.setVersion("2.7.1");
        frontend::GameSettings s;
        s.publisherAddress = "https://publisher.test/";
        s.helpChatAddress = "https://chat.test/";
        s.helpChatNumber = "491701234567";
        s.facebookAddress = "https://facebook.test/maker";
        s.youtubeAddress = "https://youtube.test/@maker";
        s.storeAddress = "https://store.test";
        s.packageId = "com.maker.game";
        frontend::GameSettingsHolder::install(w, s);
        services::ServiceSettings svc;
        svc.playService.leaderboard_vantor_run = "CgkIaaaaaaaaEAIQAw";
        svc.ads.banner = "ca-app-pub-0000000000000000/0000000000";
        auto adClient = std::make_unique<services::ScriptedAdClient>(w.dispatch());
        auto gamesClient = std::make_unique<services::ScriptedGamesClient>(w.dispatch());
        // The plain pointers are taken before the owners are moved into install(), because
        // adClient and gamesClient are null afterwards.
        ads = adClient.get();
        games = gamesClient.get();
        services::ServiceClients::install(w, svc, std::move(adClient), std::move(gamesClient));
        engine::UISystem::of(w);
        engine::TransformTweens::of(w);
        engine::AnimatorSystem::of(w);
        engine::AudioSystem& audio = engine::AudioSystem::of(w);
        audio.library().add({"music_loop", 16.0f});
        audio.library().add({"click", 0.1f});
        // Filled libraries: a name the screens use that is not an asset is logged.
        engine::RenderSystem& render = engine::RenderSystem::of(w);
        render.sprites().scanFolder(std::string(VR_SOURCE_DIR) + "/assets/sprites");
        render.fonts().add("Quicksand-Bold", "Quicksand-Bold.ttf");
        render.fonts().add("Quicksand-Regular", "Quicksand-Regular.ttf");
        content::installPreloader(w);
        content::installHome(w);
        content::installPopups(w);
    }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) w.step(kDt);
    }
    // Through the preloader to the home screen, its first frames run.
    void home() {
        w.loadScene(content::kPreloaderScene);
        // Waits at most 100 frames of 0.05 s, which is 5 s, so a preloader that gets stuck fails
        // the check below instead of looping forever.
        for (int i = 0; i < 100 && w.activeScene().buildIndex != content::kHomeScene; ++i) frames();
        frames(2);
        ASSERT_EQ(w.activeScene().buildIndex, content::kHomeScene);
    }
    std::optional<glm::vec2> at(const std::string& name) { return engine::locateOnScreen(w, name); }
    void tap(const std::string& name) {
        const std::optional<glm::vec2> p = at(name);
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(p) << name << " is not on screen";
        w.input().pointerMove(*p);
        // Press and release fall in separate frames, so the world steps once with the pointer down
        // before it comes up.
        w.input().pointerPress(*p);
        frames();
        w.input().pointerRelease(*p);
        frames();
    }

    // Member order matters here: dir is initialised from folder, and prefs and device come before
    // w because the world is given their addresses. Destruction runs in reverse, so the world goes
    // first while both still exist.
    test_support::TempFolder folder;
    std::filesystem::path dir;
    engine::PrefStore prefs;
    engine::RecordingDevice device{"", ""};
    engine::World w;
    services::ScriptedAdClient* ads = nullptr;
    services::ScriptedGamesClient* games = nullptr;
};
