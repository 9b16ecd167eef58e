#pragma once
// The game's scenes and object templates, registered with the engine at start.
namespace engine {
class World;
}

namespace content {

// Build indices of the scene table.
constexpr int kPreloaderScene = 0;
constexpr int kHomeScene = 1;
constexpr int kGamePlayScene = 2;

struct InstallOptions {
    bool headless = true;  // service stand-ins answer at the next frame, without worker threads
};

// Installs the engine systems in frame order and the service clients, then registers scenes 0-2,
// the demo scene and every object template by its resource path.
void install(engine::World& world, const InstallOptions& options = {});

}  // namespace content
