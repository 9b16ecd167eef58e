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

// Registers scenes 0-2 and every object template by its resource path.
void install(engine::World& world);

}  // namespace content
