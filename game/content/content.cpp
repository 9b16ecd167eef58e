#include "game/content/content.h"

#include "engine/core/world.h"

namespace content {

void install(engine::World& world) {
    world.addScene(kPreloaderScene, "Preloader", [](engine::World&) {});
    world.addScene(kHomeScene, "Home", [](engine::World&) {});
    world.addScene(kGamePlayScene, "GamePlay", [](engine::World&) {});
}

}  // namespace content
