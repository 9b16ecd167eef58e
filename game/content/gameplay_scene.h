#pragma once
// Scene 2, the game play. The camera scrolls right over a track that never ends; the runner's
// holder moves with it a little left of the middle, and the catcher moves with the view's left
// edge, where it meets each segment's box once the segment has left the view and hands it to the
// course to be moved ahead. The runner and the catcher are moving bodies; segments, spikes,
// coins and pickups are still, so they meet only those two.
//
// On the screen: a background drawn at random, drifting clouds, the heads-up display (coins and
// experience points top left, the score and the best-score line top right), "Tap to start", the
// opening reveal through a growing disc, and the game-over panel (score, best, experience points,
// play again and home). Music and effects go through the sound manager; a scene started without
// the preloader brings its own, and one that starts before any runner-unlock component loads the
// save itself.
namespace engine {
class World;
}

namespace content {

// Registers the game-play scene as scene 2 and the templates it uses (run_templates.h).
void installGameplay(engine::World& world);

namespace gameplay {

constexpr float kCameraStartX = 2.0f;
constexpr float kRunnerFromCamera = -3.0f;  // the holder's x against the camera's
constexpr float kCatcherOutside = 0.5f;     // the catcher's distance left of the view's edge
constexpr float kStartSpeed = 1.0f;         // the course's speed before the schedule's first step

// Names of the objects a player (or the bot, or a script's "tap NAME") presses or reads.
inline constexpr const char* kPlayAgainButton = "PlayAgain";
inline constexpr const char* kHomeButton = "HomeButton";
inline constexpr const char* kGameOverPanel = "GameOverPanel";
inline constexpr const char* kTapToStart = "TapToStart";
inline constexpr const char* kPauseButton = "Pause";
inline constexpr const char* kRunCoins = "RunCoins";
inline constexpr const char* kNewBestBadge = "NewBest";
inline constexpr const char* kPauseOverlay = "PauseOverlay";
inline constexpr const char* kResumeButton = "Resume";
inline constexpr const char* kPauseHomeButton = "PauseHome";

}  // namespace gameplay
}  // namespace content
