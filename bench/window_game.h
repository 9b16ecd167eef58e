#pragma once
// The game's run scene in a benchmark's window, set up as vantor-run sets it up.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/render_system.h"
#include "engine/sdl/desktop.h"
#include "game/content/content.h"
#include "game/progress/DataEncriptionDecription.h"

namespace bench {

// The assets folder beside the build folder the benchmark runs from.
inline std::string assetsDir() {
    std::error_code ec;
    return (std::filesystem::canonical("/proc/self/exe", ec).parent_path().parent_path() / "assets").string();
}

// Gives `world` its preferences, device (saving into `folder`), sprites, fonts and content, loads the
// run scene and attaches it to the window. The device returned must outlive the world's use of it.
inline std::unique_ptr<engine::Device> setUpGameWorld(engine::sdl::Desktop& desktop, engine::World& world,
                                                      engine::PrefStore& prefs, const std::string& assets,
                                                      const std::string& folder) {
    auto device = desktop.makeDevice(assets, folder);
    world.setPrefs(&prefs);
    world.setDevice(device.get());
    DataEncriptionDecription::SetPersistentDataPath(device->persistentDataPath());
    engine::RenderSystem& render = engine::RenderSystem::of(world);
    render.sprites().scanFolder(assets + "/sprites");
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(assets + "/fonts", ec))
        if (e.path().extension() == ".ttf") render.fonts().add(e.path().stem().string(), e.path().string());
    render.fonts().setDefault("Quicksand-Regular");
    content::install(world);
    world.loadScene(content::kGamePlayScene);
    desktop.attach(world, *device, assets);
    return device;
}

}  // namespace bench
