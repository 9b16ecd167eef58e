#pragma once
// The whole program's world without a window, installed as the program does: every system, the
// service stand-ins answering at the next frame, the real sprite library (so a missing picture is
// logged), the sound clips by name, the preference store in memory and the save file in a fresh
// temporary folder, stepping 1/60 s a frame. Not a test itself: a test may hold several.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/audio/audio_system.h"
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
#include "tests/support/game_world.h"

namespace test_support {

class ProgramWorld : public GameWorld {
public:
    static constexpr float kDt = 1.0f / 60.0f;

    // appData: the application's data folder (its settings/ are read at start).
    explicit ProgramWorld(const std::string& appData = kAssets)
        : GameWorld({.dt = kDt, .folderPrefix = "vr-gameplay", .appData = appData}) {
        engine::RenderSystem& render = engine::RenderSystem::of(w);
        render.sprites().scanFolder(kAssets + "/sprites");
        render.fonts().add("Quicksand-Bold", "Quicksand-Bold.ttf");
        render.fonts().add("Quicksand-Regular", "Quicksand-Regular.ttf");
        engine::AudioLibrary& sounds = engine::AudioSystem::of(w).library();
        for (const char* clip : {"music_loop", "click", "coin", "death", "flip", "win"}) sounds.add({clip, 0.5f});
        content::install(w);
    }

    // A finger down and up again on a named object (or, without a name, the middle of the track).
    bool tap(const std::string& name = "") {
        if (!name.empty()) return tapOn(name);
        tapAt({640.0f, 560.0f});
        return true;
    }
};

}  // namespace test_support
