// One player's way through the whole program, headless, with the program's own installation: the
// preloader, the home screen, the character selection, buying a runner with enough coins, a run
// with that runner up to the game over, and home again with the purse and best score shown.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/locate.h"
#include "game/content/content.h"
#include "game/content/gameplay_scene.h"
#include "game/frontend/ApplicationPopupManager.h"
#include "game/frontend/ManuContoller.h"
#include "game/frontend/SoundManager.h"
#include "game/progress/ChcekObjectLockOrUnlock.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/progress/GameData.h"
#include "game/run/Collectoranddestroyer.h"
#include "game/run/GameController.h"
#include "game/run/Obstical.h"
#include "game/services/LeaderbordController.h"
#include "tests/support/game_world.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class FrontendEndToEnd : public ::testing::Test, public test_support::GameWorld {
protected:
    FrontendEndToEnd()
        : GameWorld(
              {.dt = kDt, .folderPrefix = "vr-e2e", .appData = test_support::kAssets, .deviceKeepsSaveFolder = true}) {
        content::install(w, {.headless = true});
        content::installGameplay(w);
        // The program fills the library from its sound folder.
        for (const char* clip : {"music_loop", "click", "coin", "death", "flip", "win"})
            engine::AudioSystem::of(w).library().add({clip, 1.0f});
    }
    template <class Done>
    bool until(Done done, float limit) {
        for (int i = 0; i < int(limit / kDt) && !done(); ++i) w.step(kDt);
        return done();
    }
    void tap(const std::string& name) { ASSERT_TRUE(tapOn(name)) << name << " is not on screen"; }
    std::string label(const std::string& path) {
        const engine::Object* o = w.find(path.substr(0, path.find('/')));
        o = o ? o->findChild(path.substr(path.find('/') + 1)) : nullptr;
        const engine::Text* t = o ? o->get<engine::Text>() : nullptr;
        return t ? t->text() : "<none>";
    }
};

TEST_F(FrontendEndToEnd, PreloaderHomeBuyARunnerRunItToGameOverAndHomeAgain) {
    engine::LogCapture cap;
    ASSERT_TRUE(w.loadScene(content::kPreloaderScene));
    ASSERT_TRUE(until([&] { return w.activeScene().buildIndex == content::kHomeScene; }, 3.2f));
    EXPECT_GE(w.time().time, 3.0 - 1e-4);
    seconds(0.2f);
    SoundManager* sound = SoundManager::instance.get();
    LeaderbordController* board = LeaderbordController::instance.get();
    ASSERT_TRUE(sound && board);

    // A fresh save; the purse has earned enough for Lilac (650).
    ASSERT_TRUE(GameData::gameInfo);
    EXPECT_EQ(GameData::gameInfo->savedSelectedPlayer(), 0);
    GameData::gameInfo->Coins(700);
    ChcekObjectLockOrUnlock::instance->data->DataEncription(*GameData::gameInfo);
    seconds(0.1f);
    EXPECT_EQ(label("Coins/Count"), "700");

    tap("Characters");
    seconds(0.4f);
    tap("Preview5");
    seconds(0.4f);
    tap("Page5/Button");
    EXPECT_EQ(GameData::gameInfo->savedSelectedPlayer(), 4);
    EXPECT_EQ(GameData::gameInfo->Coins(), 50);
    tap("CharacterSelection_Popup/Close");
    seconds(0.1f);
    EXPECT_EQ(label("Coins/Count"), "50");

    const int plays = ManuContoller::intertialAdsCounter;
    tap("Play");
    ASSERT_TRUE(until([&] { return w.activeScene().buildIndex == content::kGamePlayScene; }, 0.5f));
    seconds(0.5f);
    GameController* run = GameController::instance.get();
    ASSERT_TRUE(run);
    ASSERT_TRUE(run->currentPlayer);
    EXPECT_EQ(run->currentPlayer->name(), "Marshmallo_4");  // the runner just bought
    EXPECT_EQ(ManuContoller::intertialAdsCounter, plays + 1);

    // A key tap starts the run; without a flip the runner meets a spike.
    w.input().virtualPress();
    w.step(kDt);
    w.input().virtualRelease();
    w.step(kDt);
    EXPECT_TRUE(Obstical::tabToStart);
    ASSERT_TRUE(until([&] { return Collectoranddestroyer::isGameOver; }, 60.0f));
    ASSERT_TRUE(until([&] { return engine::locateOnScreen(w, content::gameplay::kHomeButton).has_value(); }, 3.0f));
    seconds(0.5f);
    const int best = prefs.getInt("Vantor Run");
    const int purse = GameData::gameInfo->Coins();
    EXPECT_GE(purse, 50);

    tap(content::gameplay::kHomeButton);
    ASSERT_TRUE(until([&] { return w.activeScene().buildIndex == content::kHomeScene; }, 0.5f));
    seconds(0.3f);
    EXPECT_EQ(SoundManager::instance.get(), sound);
    EXPECT_EQ(LeaderbordController::instance.get(), board);
    EXPECT_EQ(w.findAll<ApplicationPopupManager>().size(), 1u);
    EXPECT_EQ(GameData::gameInfo->savedSelectedPlayer(), 4);
    EXPECT_EQ(GameData::gameInfo->Coins(), purse);  // read back from the save file
    EXPECT_EQ(label("Coins/Count"), std::to_string(purse));
    EXPECT_EQ(label("BestScore/Count"), "BEST " + std::to_string(best));
    EXPECT_TRUE(w.find("Showcase_4"));
    EXPECT_FALSE(Obstical::tabToStart);
    EXPECT_FALSE(Collectoranddestroyer::isGameOver);

    // The stand-in advertising service may leave a banner unfilled; nothing else goes wrong.
    for (const engine::LogLine& l : cap.lines())
        if (l.level == engine::LogLevel::Error && l.text.rfind("Banner view failed to load an ad", 0) != 0)
            ADD_FAILURE() << l.text;
}

}  // namespace

namespace {
// Escape in a run leaves it for the home screen, with the purse kept.
TEST_F(FrontendEndToEnd, EscapeInARunGoesHome) {
    ASSERT_TRUE(w.loadScene(content::kPreloaderScene));
    ASSERT_TRUE(until([&] { return w.activeScene().buildIndex == content::kHomeScene; }, 3.2f));
    seconds(0.2f);
    tap("Play");
    ASSERT_TRUE(until([&] { return w.activeScene().buildIndex == content::kGamePlayScene; }, 0.5f));
    seconds(0.5f);
    w.input().keyPress(engine::Key::Escape);
    w.step(kDt);
    w.input().keyRelease(engine::Key::Escape);
    ASSERT_TRUE(until([&] { return w.activeScene().buildIndex == content::kHomeScene; }, 0.5f));
    EXPECT_FALSE(Obstical::tabToStart);
    EXPECT_FALSE(Collectoranddestroyer::isGameOver);
}
}  // namespace
