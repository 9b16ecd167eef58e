#pragma once
// A world for the home screen's pieces: preference store, recording device, scripted service
// clients, known game settings, a sound manager, a main camera and a popup manager with its
// overlay, plus small stand-ins for the popup templates.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"
#include "engine/ui/selectable.h"
#include "game/frontend/ApplicationPopupManager.h"
#include "game/frontend/GameSettings.h"
#include "game/frontend/SettingPopup.h"
#include "game/frontend/SoundManager.h"
#include "game/services/ServiceClients.h"
#include "tests/support/game_statics.h"
#include "tests/support/scripted_clients.h"

// These values go straight into the world without passing the parser. The chat address ends in a
// slash, the form the parser demands, while the store address has none.
inline frontend::GameSettings testGameSettings() {
    frontend::GameSettings s;
    s.publisherAddress = "https://publisher.test/";
    s.facebookAddress = "https://facebook.test/maker";
    s.youtubeAddress = "https://youtube.test/@maker";
    s.storeAddress = "https://store.test";
    s.helpChatAddress = "https://chat.test/";
    s.helpChatNumber = "491701234567";
    s.packageId = "com.maker.game";
    return s;
}

class FrontendTest : public ::testing::Test {
protected:
    // Seconds per step: six frames make 0.3 s.
    static constexpr float kDt = 0.05f;

    FrontendTest() {
        // Statics outlive a single test, so they are cleared before this test's world is filled.
        test_support::resetGameStatics();
        w.setPrefs(&prefs);
        w.setDevice(&device);
        device.setVersion("2.7.1");
        // Installed directly, so links in the tests are built from testGameSettings() and not from
        // a settings file.
        frontend::GameSettingsHolder::install(w, testGameSettings());
        services::ServiceSettings services;
        services.playService.leaderboard_vantor_run = "CgkIaaaaaaaaEAIQAw";
        auto games = std::make_unique<services::ScriptedGamesClient>(w.dispatch());
        // The plain pointer is taken before ownership moves into the world's clients, because the
        // local is null after the move. The member needs this-> as the local hides it.
        this->games = games.get();
        services::ServiceClients::install(w, services, std::make_unique<services::ScriptedAdClient>(w.dispatch()),
                                          std::move(games));
        engine::AudioLibrary& lib = engine::AudioSystem::of(w).library();
        // The clip names must match the ones addSoundManager() uses.
        lib.add({"music", 60.0f});
        lib.add({"click", 0.1f});
    }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) w.step(kDt);
    }

    // The sound manager as the home screen brings it (its start has not run yet).
    SoundManager& addSoundManager() {
        // The scope stays open until the return, so the source and clips are assigned within it.
        engine::BuildScope scope(w);
        engine::Object& o = w.createObject("SoundManager");
        SoundManager& s = o.add<SoundManager>();
        s.audioSource = &o.add<engine::AudioSource>(engine::AudioClip{"music"}, true);
        s.soundSFXClips = {engine::AudioClip{"click"}};
        return s;
    }

    engine::Camera& addCamera(const std::string& name) {
        engine::Object& o = w.createObject(name);
        // The tag marks the main camera, which leaves tests free to name it as they like.
        o.setTag("MainCamera");
        return o.add<engine::Camera>();
    }

    // The popup manager on a canvas object with a full-screen overlay under it, hidden.
    ApplicationPopupManager& addPopupManager(bool withCanvas = true) {
        engine::BuildScope scope(w);
        engine::Object& o = w.createObject("PopupCanvas");
        // Leaving the canvas out lets a test reach the manager's error for a missing one.
        if (withCanvas) o.add<engine::Canvas>();
        ApplicationPopupManager& m = o.add<ApplicationPopupManager>();
        engine::Object& overlay = w.createObject("Overlay", &o);
        overlay.add<engine::UIRect>().stretch();
        overlay.add<engine::Overlay>();
        // Starting hidden means that an overlay found showing was turned on by ShowPopup.
        overlay.setActive(false);
        m.img_Overlay = &overlay;
        return m;
    }

    // The settings popup's template: three toggles with images, the version label, four buttons.
    void registerSettingsTemplate() {
        w.registerTemplate("Popups/Settings_Popup", [](engine::World& world) -> engine::Object& {
            engine::Object& root = world.createObject("Settings_Popup");
            root.add<engine::UIRect>();
            root.transform().setLocalScale(glm::vec3(0.2f));
            SettingPopup& p = root.add<SettingPopup>();
            // Both helpers capture by reference, which is fine because they are used only while
            // the template runs. The pointers they return belong to objects in the world.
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
            // Each toggle has its own pair of names, so the sprite shown tells both which toggle
            // it is and its state.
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

    // A template that is only an object (the spin wheel's stand-in).
    void registerPlainTemplate(const std::string& path, const std::string& name) {
        // The name is copied into the lambda because the world keeps the template after this call
        // has returned.
        w.registerTemplate(path, [name](engine::World& world) -> engine::Object& { return world.createObject(name); });
    }

    size_t errors() const {
        size_t n = 0;
        for (const auto& l : log.lines()) n += l.level == engine::LogLevel::Error;
        return n;
    }
    // Counts lines whose whole text equals the given one; a line that merely contains it is not
    // counted.
    size_t count(std::string_view line) const {
        size_t n = 0;
        for (const auto& l : log.lines()) n += l.text == line;
        return n;
    }

    // Members are destroyed in reverse order, so the world goes first, while the log, preferences
    // and device it was given still exist. Keep w declared after them.
    engine::LogCapture log;
    engine::PrefStore prefs;
    engine::RecordingDevice device{"", ""};
    engine::World w;
    // Not owned: the client belongs to the services installed in w and must not be used once the
    // world is gone.
    services::ScriptedGamesClient* games = nullptr;
};
