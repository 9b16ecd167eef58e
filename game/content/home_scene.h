#pragma once
// Scene 1, the home screen: logo, play button, settings button, the coin purse and the best score,
// the chosen runner idling beside the play button, the bottom menu (spin wheel, character
// selection, home, help, leaderboard) with its highlights, the footer (publisher badge, the
// instructions panel with its tips, back and scene buttons), the how-to-play intro over it all at
// the first start, the popup manager with its overlay and canvas, the runner-unlock component
// that loads the save before the first run, and the ad controller whose banner takes the bottom
// strip, where no control sits.
namespace engine {
class World;
}

namespace content {

// Registers the home screen as scene 1.
void installHome(engine::World& world);

// The height at the bottom of the 1280 x 720 layout that belongs to the banner advertisement.
constexpr float kBannerStrip = 60.0f;

}  // namespace content
