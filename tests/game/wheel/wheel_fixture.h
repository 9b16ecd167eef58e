#pragma once
// A wheel as the popup carries it, built in code: a controller with a reel of sectors (each a
// world text), the three scene buttons and the countdown text, in a world with a manual wall
// clock, an in-memory preference store, the scripted ad client behind a live ad controller and the
// avatar-unlock component whose saver writes a save file in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/renderers.h"
#include "game/kit/SceneButton.h"
#include "game/kit/SimpleTween.h"
#include "game/progress/ChcekObjectLockOrUnlock.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/progress/GameData.h"
#include "game/services/GoogleAdMobController.h"
#include "game/services/ServiceClients.h"
#include "game/wheel/ArrowBeviour.h"
#include "game/wheel/Sector.h"
#include "game/wheel/WheelController.h"
#include "tests/support/game_statics.h"
#include "tests/support/scripted_clients.h"
#include "tests/support/temp_folder.h"

namespace vrtest {

namespace fs = std::filesystem;

class WheelTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;
    static inline const engine::DateTime kStart{2026, 3, 1, 12, 0, 0};

    WheelTest() {
        test_support::resetGameStatics();
        DataEncriptionDecription::SetPersistentDataPath(dir.str());
        w.setPrefs(&prefs);
        auto c = std::make_unique<engine::ManualClock>(kStart);
        clock = c.get();
        w.setClock(std::move(c));
        services::ServiceSettings settings;
        settings.ads = {"ca-app-pub-1111111111111111/1111111111", "ca-app-pub-2222222222222222/2222222222",
                        "ca-app-pub-3333333333333333/3333333333"};
        auto a = std::make_unique<services::ScriptedAdClient>(w.dispatch());
        ads = a.get();
        services::ServiceClients::install(w, settings, std::move(a),
                                          std::make_unique<services::ScriptedGamesClient>(w.dispatch()));
        {
            engine::BuildScope scope(w);
            w.createObject("AvatarUnlock").add<ChcekObjectLockOrUnlock>();
            w.createObject("AdMobController").add<GoogleAdMobController>();
        }
        frames(2);
    }
    ~WheelTest() override { test_support::resetGameStatics(); }

    // A wheel of coins.size() sectors; its start runs at the next frame.
    ZemkoFW::WheelController& build(const std::vector<int>& coins, bool withButtons = true) {
        engine::BuildScope scope(w);
        root = &w.createObject("SpinWheel_Popup");
        wheel = &root->add<ZemkoFW::WheelController>();
        engine::Object& reel = w.createObject("Reel", root);
        wheel->Reel = &reel;
        sectors.clear();
        for (size_t i = 0; i < coins.size(); ++i) {
            engine::Object& s = w.createObject("Sector" + std::to_string(i), &reel);
            s.add<engine::WorldText>();
            s.add<engine::MeshRenderer>();
            ZemkoFW::Sector& sector = s.add<ZemkoFW::Sector>();
            sector.Coins(coins[i]);
            sectors.push_back(&sector);
        }
        if (withButtons) {
            wheel->spinButton = &w.createObject("FreeSpin", root).add<Zemko::SceneButton>();
            wheel->adsButton = &w.createObject("AdSpin", root).add<Zemko::SceneButton>();
        }
        wheel->closeButton = &w.createObject("Close", root).add<Zemko::SceneButton>();
        engine::Object& arrowObject = w.createObject("Arrow", root);
        arrowObject.add<engine::SpriteRenderer>();
        arrow = &arrowObject.add<ZemkoFW::ArrowBeviour>();
        wheel->arrowBeviour = arrow;
        engine::Object& countdown = w.createObject("Countdown", root);
        wheel->countdownText = &countdown.add<engine::WorldText>();
        countdown.setActive(false);
        return *wheel;
    }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) w.step(kDt);
    }
    // Frames until the running spin is over (a spin takes well under ten seconds).
    void finishSpin() {
        for (int i = 0; i < 600 && wheel->Spinning(); ++i) frames();
        ASSERT_FALSE(wheel->Spinning());
    }
    // The wheel draws its result every frame: make the next spin land on `sector`.
    void aimAt(int sector) {
        wheel->simulate = true;
        wheel->simPos = sector;
    }

    float reelAngle() const { return wheel->Reel->transform().localEulerAngles().z; }
    int purse() const { return GameData::gameInfo ? GameData::gameInfo->Coins() : -1; }
    // The purse as the save file holds it.
    int savedPurse() {
        const int inMemory = purse();
        DataEncriptionDecription reader;
        EXPECT_TRUE(reader.DataDecription());
        const int saved = purse();
        GameData::gameInfo->Coins(inMemory);
        return saved;
    }
    int errorsStartingWith(std::string_view prefix) const {
        int n = 0;
        for (const engine::LogLine& l : log.lines())
            n += l.level == engine::LogLevel::Error && std::string_view(l.text).starts_with(prefix);
        return n;
    }
    bool spinOn() const { return wheel->spinButton->interactable; }
    bool adsOn() const { return wheel->adsButton->interactable; }
    std::string countdown() const { return wheel->countdownText->text(); }
    bool countdownShown() const { return wheel->countdownText->object().activeSelf(); }

    engine::LogCapture log;
    test_support::TempFolder dir{"vr-wheel"};
    engine::PrefStore prefs;
    engine::World w;
    engine::ManualClock* clock = nullptr;
    services::ScriptedAdClient* ads = nullptr;
    engine::Object* root = nullptr;
    ZemkoFW::WheelController* wheel = nullptr;
    ZemkoFW::ArrowBeviour* arrow = nullptr;
    std::vector<ZemkoFW::Sector*> sectors;
};

}  // namespace vrtest
