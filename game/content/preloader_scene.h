#pragma once
// Scene 0, the preloader: the game's logo on the sky, a fade cover over it that clears, holds and
// darkens again before the home screen loads (at t = 3 s), and the objects that live for the whole
// run of the program: the sound manager with the music and the click, and the leaderboard
// controller. Loading the scene again later brings copies that remove themselves.
namespace engine {
class World;
}

namespace content {

// Registers the preloader as scene 0.
void installPreloader(engine::World& world);

}  // namespace content
