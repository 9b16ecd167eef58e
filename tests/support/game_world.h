#pragma once
// The world every game fixture starts from: the game's process-wide state reset as at program
// start, the save file in a fresh temporary folder, the preference store in memory (the first
// start's intro marked as seen), a recording device and, when asked for, scripted ad and
// game-services clients. It steps at a fixed frame
// time and taps through the engine's input, as a player would.
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/device.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "game/frontend/GameSettings.h"
#include "game/services/settings.h"
#include "tests/support/scripted_clients.h"
#include "tests/support/temp_folder.h"

namespace test_support {

inline const std::string kAssets = std::string(VR_SOURCE_DIR) + "/assets";
inline constexpr const char* kLeaderboardId = "CgkIaaaaaaaaEAIQAw";

// Known addresses and package for the front end's links.
frontend::GameSettings testGameSettings();

class GameWorld {
public:
    struct Options {
        float dt = 1.0f / 60.0f;
        const char* folderPrefix = "vr-game";  // of the save folder's name
        std::string appData;                   // the device's application data (its settings/ are read)
        bool deviceKeepsSaveFolder = false;    // the device's persistent data path is the save folder
        std::optional<services::ServiceSettings> scriptedServices;  // installs the scripted clients
    };
    explicit GameWorld(Options options);
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    void frames(int n = 1);
    void seconds(float s) { frames(int(s / dt_ + 0.5f)); }
    // Frames until done() holds, at most limit of them; whether it held.
    template <class F>
    bool framesUntil(F done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) frames();
        return done();
    }
    std::optional<glm::vec2> at(const std::string& name);
    // A finger down and up again at p, a frame each.
    void tapAt(glm::vec2 p);
    // The same on the centre of the named object; false when it is not on screen.
    bool tapOn(const std::string& name);
    // What the save file holds now, read by a saver of its own (the record in memory is kept); -1
    // when it cannot be read.
    int savedCoins();

    TempFolder folder;
    engine::PrefStore prefs;
    engine::RecordingDevice device;
    engine::World w;
    services::ScriptedAdClient* ads = nullptr;
    services::ScriptedGamesClient* games = nullptr;

private:
    float dt_;
};

}  // namespace test_support
