/*
 * Gives the service tests their shared settings and a base fixture whose scripted clients record
 * requests and give answers chosen by the test. Requests go through the world's dispatch, so tests
 * step frames to see the answers.
 */
#pragma once
// A world with scripted service clients installed, a preference store and a log capture.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "game/services/ServiceClients.h"
#include "game/services/settings.h"
#include "tests/support/game_statics.h"
#include "tests/support/scripted_clients.h"

// Each ad unit has its own id, so a mix-up between them can be told apart.
inline services::ServiceSettings testSettings() {
    services::ServiceSettings s;
    s.ads = {"ca-app-pub-1111111111111111/1111111111", "ca-app-pub-2222222222222222/2222222222",
             "ca-app-pub-3333333333333333/3333333333"};
    s.playService.leaderboard_vantor_run = "CgkIaaaaaaaaEAIQAw";
    return s;
}

class ServicesTest : public ::testing::Test {
protected:
    ServicesTest() {
        test_support::resetGameStatics();
        world.setPrefs(&prefs);
        auto a = std::make_unique<services::ScriptedAdClient>(world.dispatch());
        auto g = std::make_unique<services::ScriptedGamesClient>(world.dispatch());
        // Borrowed pointers, taken before the move gives the clients away.
        ads = a.get();
        games = g.get();
        services::ServiceClients::install(world, testSettings(), std::move(a), std::move(g));
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) world.step(0.1f);
    }
    // Index of the first captured line equal to text, or -1.
    int at(std::string_view text) const { return log.indexOf(text); }
    size_t lines() const { return log.lines().size(); }

    // Log and prefs come before the world, so both outlive it.
    engine::LogCapture log;
    engine::PrefStore prefs;
    engine::World world;
    services::ScriptedAdClient* ads = nullptr;
    services::ScriptedGamesClient* games = nullptr;
};
