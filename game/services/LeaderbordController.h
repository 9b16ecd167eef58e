#pragma once
// The game's one door to the game-services leaderboard. One controller lives for the whole run of
// the program: it activates the client before its first frame and posts the stored best score
// after every later scene load; a copy that a reloaded scene brings destroys itself at creation.
//
// PostScore() and OpenLeaderBordScore() may be called from anywhere on the frame thread. They read
// everything they need themselves; the forms without a world reach it through the live controller
// (and only log an error when there is none), the forms with a world need no controller at all.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"

namespace engine {
class World;
}

class LeaderbordController : public engine::Behaviour {
public:
    static engine::Ref<LeaderbordController> instance;

    // Posts the best score stored under "Vantor Run" (0 when none is stored), when signed in.
    static void PostScore();
    static void PostScore(engine::World& world);
    // Shows the leaderboard, signing in first when needed; right after a sign-in the stored best is
    // posted before the board opens.
    static void OpenLeaderBordScore();
    static void OpenLeaderBordScore(engine::World& world);

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    // The leaderboard's identifier: Google_Play_Service::leaderboard_vantor_run of the settings.
    static const std::string& ID(engine::World& world);

    engine::Event<>::Id sceneLoadedHandler_ = 0;
};
