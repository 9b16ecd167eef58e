#pragma once
// The whole program's world without a window: every system, the service stand-ins answering at
// the next frame, the real sprite library (so a missing picture is logged), the sound clips by
// name, the preference store in memory and the save file in a fresh temporary folder. The run's
// static state is cleared first, as at the start of the program.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/device.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/render_system.h"
#include "engine/ui/locate.h"
#include "game/content/content.h"
#include "game/content/gameplay_scene.h"
#include "game/frontend/ManuContoller.h"
#include "game/progress/ChcekObjectLockOrUnlock.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/progress/GameData.h"
#include "game/run/Collectoranddestroyer.h"
#include "game/run/GameController.h"
#include "game/run/Obstical.h"
#include "tests/support/game_statics.h"
#include "tests/support/temp_folder.h"

namespace gameplay_test {

inline const std::string kAssets = std::string(VR_SOURCE_DIR) + "/assets";

class ProgramWorld {
public:
    static constexpr float kDt = 1.0f / 60.0f;

    // dataPath: the application's data folder (its settings/ are read at start).
    explicit ProgramWorld(const std::string& dataPath = kAssets) : device(dataPath, "") {
        test_support::resetGameStatics();
        DataEncriptionDecription::SetPersistentDataPath(folder);

        w.setPrefs(&prefs);
        w.setDevice(&device);
        engine::RenderSystem& render = engine::RenderSystem::of(w);
        render.sprites().scanFolder(kAssets + "/sprites");
        render.fonts().add("Quicksand-Bold", "Quicksand-Bold.ttf");
        render.fonts().add("Quicksand-Regular", "Quicksand-Regular.ttf");
        engine::AudioLibrary& sounds = engine::AudioSystem::of(w).library();
        for (const char* clip : {"music_loop", "click", "coin", "death"}) sounds.add({clip, 0.5f});
        content::install(w);
    }
    ProgramWorld(const ProgramWorld&) = delete;
    ProgramWorld& operator=(const ProgramWorld&) = delete;

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) w.step(kDt);
    }
    void seconds(float s) { frames(int(s / kDt + 0.5f)); }
    template <class F>
    bool framesUntil(F done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) frames();
        return done();
    }
    std::optional<glm::vec2> at(const std::string& name) { return engine::locateOnScreen(w, name); }
    // A finger down and up again on a named object (or, without a name, the middle of the track).
    bool tap(const std::string& name = "") {
        glm::vec2 p{640.0f, 560.0f};
        if (!name.empty()) {
            const std::optional<glm::vec2> found = at(name);
            if (!found) return false;
            p = *found;
        }
        w.input().pointerMove(p);
        w.input().pointerPress(p);
        frames();
        w.input().pointerRelease(p);
        frames();
        return true;
    }
    int savedCoins() {
        const std::optional<GameData> memory = GameData::gameInfo;
        GameData::gameInfo->Coins(-1);  // stays when the file cannot be read
        DataEncriptionDecription reader;
        reader.DataDecription();
        const int coins = GameData::gameInfo->Coins();
        GameData::gameInfo = memory;
        return coins;
    }

    test_support::TempFolder saveFolder{"vr-gameplay"};
    std::string folder = saveFolder.str();
    engine::PrefStore prefs;
    engine::RecordingDevice device;
    engine::World w;
};

}  // namespace gameplay_test
