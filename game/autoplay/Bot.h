#pragma once
// A player made of code, for headless play: long runs, benchmarks, and the proof that the course
// can be run at every speed of the schedule. It plays from the start of the program through the
// engine's input, as a finger would: it waits out the preloader, presses play on the home screen,
// waits for the game-play scene's reveal, taps to start, reads the course and taps to flip away
// from the spike ahead, and after a game over presses play again. Screens the service stand-ins
// put over the game (an interstitial, the sign-in prompt, the leaderboard) it closes.
//
// Call beforeFrame() before every frame (the program does with --autoplay). Everything it does
// follows from the world's state, so the same run gives the same taps.
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/handle.h"
#include "game/content/run_templates.h"

class GameController;
class Obstical;

namespace engine {
class World;
class Collider;
}  // namespace engine

namespace autoplay {

class Bot {
public:
    struct Stats {
        int runs = 0;  // runs started (taps that started the game play)
        int deaths = 0;
        int flips = 0;
        float longestRun = 0.0f;  // seconds of running of the longest run so far (the course's timer)
    };

    void beforeFrame(engine::World& world);

    const Stats& stats() const { return stats_; }
    // Seconds of running of the run going on now (0 outside a run).
    float runTime() const { return runTime_; }

private:
    void playRun(engine::World& world);
    void learnCourse(Obstical& course);
    bool pressButton(engine::World& world, const char* name);
    void press(engine::World& world, glm::vec2 at);

    Stats stats_;
    // The course's spikes, hidden ones too (the recycling shows them), learnt once per run.
    struct Spike {
        engine::Ref<engine::Collider> collider;
        content::run::Side side;
    };
    std::vector<Spike> spikes_;
    engine::Ref<Obstical> learnt_;
    int lookAround_ = 0;    // frames until the next look for screens to close
    bool pressed_ = false;  // released at the next frame
    glm::vec2 pressedAt_{0.0f};
    double quietUntil_ = 0.0;  // after pressing a button: time for it to act
    int scene_ = -1;
    engine::Ref<GameController> controller_;  // of the scene the bot is in
    double sceneSince_ = 0.0;
    double overSince_ = 0.0;
    bool runStarted_ = false;
    bool deathCounted_ = false;
    float runTime_ = 0.0f;
};

}  // namespace autoplay
