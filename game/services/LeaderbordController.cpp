/*
 * Carries the best score from the preferences to the world's games client and opens the
 * leaderboard. Each post, whether from a scene load, a caller or a fresh sign-in, ends in
 * PostScore(World&), which checks the sign-in, reads the preference and reports it under the
 * identifier from ID(). start() registers the scene handler and onDestroy() removes it.
 */
#include "game/services/LeaderbordController.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "game/services/ServiceClients.h"

using engine::Log;

engine::Ref<LeaderbordController> LeaderbordController::instance;

namespace {
// Changing this key would make getInt() miss scores already stored under it and fall back to 0.
constexpr const char* kBestScoreKey = "Vantor Run";
}

const std::string& LeaderbordController::ID(engine::World& world) {
    return services::ServiceClients::of(world).settings().playService.leaderboard_vantor_run;
}

void LeaderbordController::awake() { engine::keepSingleInstance(instance, *this); }

void LeaderbordController::start() {
    services::ServiceClients::of(world()).games().activate();
    // The handler holds a Ref and checks it on each load, so it does nothing once the controller
    // is gone.
    sceneLoadedHandler_ = world().sceneLoaded().add(
        [self = engine::Ref<LeaderbordController>(this)](const engine::Scene&, engine::LoadSceneMode) {
            if (LeaderbordController* c = self.get()) PostScore(c->world());
        });
}

void LeaderbordController::onDestroy() {
    // The id is still 0 when start() never ran, and then there is nothing to remove.
    if (sceneLoadedHandler_ != 0) world().sceneLoaded().remove(sceneLoadedHandler_);
    sceneLoadedHandler_ = 0;
}

void LeaderbordController::PostScore() {
    if (LeaderbordController* c = instance.get())
        PostScore(c->world());
    else
        Log::error("No leaderboard controller is live; the score is not posted.");
}

void LeaderbordController::PostScore(engine::World& world) {
    services::GamesClient& client = services::ServiceClients::of(world).games();
    if (!client.isSignedIn()) {
        Log::info("User not authenticated. Cannot post score.");
        return;
    }
    int best = 0;
    try {
        best = world.prefs().getInt(kBestScoreKey, 0);
    } catch (const std::exception& e) {
        Log::error(std::string("The best score cannot be read: ") + e.what());
        // A failed read ends here, so a 0 is not posted as if it were the player's best.
        return;
    }
    client.reportScore(static_cast<int64_t>(best), ID(world), [](bool accepted) {
        if (accepted)
            Log::info("Score posted successfully!");
        else
            Log::info("Failed to post score");
    });
}

void LeaderbordController::OpenLeaderBordScore() {
    if (LeaderbordController* c = instance.get())
        OpenLeaderBordScore(c->world());
    else
        Log::error("No leaderboard controller is live; the leaderboard is not shown.");
}

void LeaderbordController::OpenLeaderBordScore(engine::World& world) {
    services::GamesClient& client = services::ServiceClients::of(world).games();
    // Copied, because the sign-in answer may come after the settings that ID() refers into were
    // replaced.
    const std::string id = ID(world);
    if (client.isSignedIn()) {
        client.showLeaderboard(id);
        return;
    }
    // The client and the world outlive its callbacks: it answers them through the world's dispatch
    // or drops them. The stored best goes up first, so the board opens with the player on it.
    client.signIn([&world, &client, id](services::SignInStatus status) {
        if (status == services::SignInStatus::Success) {
            PostScore(world);
            client.showLeaderboard(id);
        } else
            Log::info("Authentication failed: " + std::string(services::statusName(status)));
    });
}
