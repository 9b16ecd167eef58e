#pragma once
// A world for the front end, over scripted service clients, known game settings and version
// "2.7.1", stepping 0.05 s a frame, with the log captured. Two ways to fill it:
//  - Screens::Pieces: empty, for one piece at a time; helpers add a sound manager, a main camera, a
//    popup manager with its overlay, and small stand-ins for the popup templates.
//  - Screens::Program: the preloader, the home screen and the popups installed as the program does,
//    with every system, the real sprite names (a missing picture is logged) and fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/render/animation.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/locate.h"
#include "engine/ui/rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "game/content/content.h"
#include "game/content/home_scene.h"
#include "game/content/popup_templates.h"
#include "game/content/preloader_scene.h"
#include "game/frontend/ApplicationPopupManager.h"
#include "game/frontend/GameSettings.h"
#include "game/frontend/SettingPopup.h"
#include "game/frontend/SoundManager.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/services/ServiceClients.h"
#include "tests/support/game_world.h"
#include "tests/support/scripted_clients.h"

namespace test_support {

class FrontendWorld : public ::testing::Test, public GameWorld {
protected:
    static constexpr float kDt = 0.05f;
    enum class Screens { Pieces, Program };

    explicit FrontendWorld(Screens screens = Screens::Pieces, const char* folderPrefix = "vr-frontend");
    // The program's screens, in a save folder named after folderPrefix.
    explicit FrontendWorld(const char* folderPrefix) : FrontendWorld(Screens::Program, folderPrefix) {}

    // Through the preloader to the home screen, its first frames run (Screens::Program).
    void home();
    // A tap on the named object, which must be on screen.
    void tap(const std::string& name) { ASSERT_TRUE(tapOn(name)) << name << " is not on screen"; }

    // The sound manager as the home screen brings it (its start has not run yet).
    SoundManager& addSoundManager();
    engine::Camera& addCamera(const std::string& name);
    // The popup manager on a canvas object with a full-screen overlay under it, hidden.
    ApplicationPopupManager& addPopupManager(bool withCanvas = true);
    // The settings popup's template: three toggles with images, the version label, four buttons.
    void registerSettingsTemplate();
    // A template that is only an object (the spin wheel's stand-in).
    void registerPlainTemplate(const std::string& path, const std::string& name);

    size_t errors() const;
    size_t count(std::string_view line) const;

    engine::LogCapture log;
};

}  // namespace test_support
