#pragma once
// A scene that shows the look of the game on its own, before the real scenes exist: the shared art
// (background, clouds, track, spikes, runners, coins, HUD pill, button), texts in the world and on
// the UI, a turning coin, a runner mirrored on the right, one hanging from the underside, and an
// inverted mask (a cover with a pulsing round hole, as the scene transitions use).
namespace engine {
class World;
}

namespace content {

constexpr int kDemoScene = 90;

// Registers the demo as scene kDemoScene ("Demo"); start it with --scene 90.
void installDemo(engine::World& world);

}  // namespace content
