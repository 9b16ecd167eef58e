/*
 * Builds the world that game fixtures share and moves it on frame by frame. The order of
 * construction matters: statics, folder, device, world, then the save path, preferences and device
 * links, and last the scripted clients, which need the world's dispatch. Time passes only through
 * frames(), so a tap takes two steps.
 */
#include "tests/support/game_world.h"

#include <memory>

#include "engine/ui/locate.h"
#include "game/frontend/FirstStartIntro.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/progress/GameData.h"
#include "game/services/ServiceClients.h"
#include "tests/support/game_statics.h"

namespace test_support {

frontend::GameSettings testGameSettings() {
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

namespace {
// The statics go back before anything of the world is made.
const char* resetFirst(const char* prefix) {
    // Runs while folder, the first member, is being initialized, and so ahead of the other
    // members. Moving folder down in the class would let them be built on old statics.
    resetGameStatics();
    return prefix;
}
}  // namespace

GameWorld::GameWorld(Options options)
    : folder(resetFirst(options.folderPrefix)),
      device(options.appData, options.deviceKeepsSaveFolder ? folder.str() : ""),
      dt_(options.dt) {
    DataEncriptionDecription::SetPersistentDataPath(folder.str());
    // The world is handed pointers to prefs and device, which are declared before it and so are
    // destroyed after it.
    w.setPrefs(&prefs);
    w.setDevice(&device);
    // A player who has seen the first start's intro (the intro's own tests clear it).
    prefs.setInt(FirstStartIntro::kSeenKey, 1);
    if (options.scriptedServices) {
        auto adClient = std::make_unique<services::ScriptedAdClient>(w.dispatch());
        auto gamesClient = std::make_unique<services::ScriptedGamesClient>(w.dispatch());
        // Plain pointers are kept for the tests to script with; ownership moves to the installed
        // services on the next lines.
        ads = adClient.get();
        games = gamesClient.get();
        services::ServiceClients::install(w, *options.scriptedServices, std::move(adClient), std::move(gamesClient));
    }
}

void GameWorld::frames(int n) {
    for (int i = 0; i < n; ++i) w.step(dt_);
}

std::optional<glm::vec2> GameWorld::at(const std::string& name) { return engine::locateOnScreen(w, name); }

void GameWorld::tapAt(glm::vec2 p) {
    // Moved first so that the press lands at p; the frame before the release lets the game see the
    // finger down.
    w.input().pointerMove(p);
    w.input().pointerPress(p);
    frames();
    w.input().pointerRelease(p);
    frames();
}

bool GameWorld::tapOn(const std::string& name) {
    const std::optional<glm::vec2> p = at(name);
    if (!p) return false;
    tapAt(*p);
    return true;
}

int GameWorld::savedCoins() {
    // The reader loads into the same static the game uses, so the record is set aside and put back
    // even after a failed read. With 50 coins in memory and 30 in the file, this returns 30 and
    // memory still holds 50.
    const std::optional<GameData> memory = GameData::gameInfo;
    DataEncriptionDecription reader;
    const int coins = reader.DataDecription() ? GameData::gameInfo->Coins() : -1;
    GameData::gameInfo = memory;
    return coins;
}

}  // namespace test_support
